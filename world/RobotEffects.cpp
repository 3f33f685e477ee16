#include "world/RobotEffects.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/TemplateRegistry.h"
#include "engine/effects/ParticleSystem.h"

namespace zimbly::RobotEffects {

namespace {

ParticleSystem& Burst(GameObject& object, Color from, Color to, int count, float speed, float lifetime) {
    auto& system = object.AddComponent<ParticleSystem>();
    system.startColor = from;
    system.endColor = to;
    system.burstCount = count;
    system.startSpeed = speed;
    system.startLifetime = lifetime;
    return system;
}

void RegisterOne(TemplateRegistry& templates, const char* name, TemplateFactory factory) {
    if (!templates.Contains(name)) templates.Register(name, std::move(factory));
}

}  // namespace

void Register(TemplateRegistry& templates) {
    RegisterOne(templates, teleport, [](Scene& scene, GameObject* parent) {
        GameObject* root = scene.CreateObject("Teleport Effect", parent);
        auto& sparks = Burst(*root, Color::FromBytes(120, 220, 255), Color::FromBytes(40, 80, 255, 0), 40, 1.5f, 1.0f);
        sparks.radius = 0.4f;
        sparks.spreadDegrees = 20;
        sparks.gravity = {0, 1, 0};
        sparks.duration = 0.6f;
        sparks.emissionRate = 40;
        return root;
    });
    RegisterOne(templates, levelComplete, [](Scene& scene, GameObject* parent) {
        GameObject* root = scene.CreateObject("Level Complete Effect", parent);
        auto& confetti = Burst(*root, Color::FromBytes(255, 90, 160), Color::FromBytes(120, 200, 255, 0), 60, 4, 1.6f);
        confetti.spreadDegrees = 35;
        confetti.gravity = {0, -4, 0};
        confetti.startSize = 0.1f;
        GameObject* fountain = scene.CreateObject("Gold Fountain", root);
        auto& gold = Burst(*fountain, Color::FromBytes(255, 215, 80), Color::FromBytes(255, 160, 40, 0), 20, 3, 1.2f);
        gold.spreadDegrees = 15;
        gold.duration = 1.5f;
        gold.emissionRate = 30;
        return root;
    });
    RegisterOne(templates, collectCoin, [](Scene& scene, GameObject* parent) {
        GameObject* root = scene.CreateObject("Collect Coin Effect", parent);
        Burst(*root, Color::FromBytes(255, 220, 60), Color::FromBytes(255, 240, 160, 0), 24, 2, 0.6f).spreadDegrees = 70;
        return root;
    });
    RegisterOne(templates, collectDiamond, [](Scene& scene, GameObject* parent) {
        GameObject* root = scene.CreateObject("Collect Diamond Effect", parent);
        auto& glints = Burst(*root, Color::FromBytes(200, 240, 255), Color::FromBytes(120, 180, 255, 0), 30, 2.5f, 0.8f);
        glints.spreadDegrees = 80;
        glints.startSize = 0.06f;
        return root;
    });
    RegisterOne(templates, splash, [](Scene& scene, GameObject* parent) {
        GameObject* root = scene.CreateObject("Splash Effect", parent);
        auto& drops = Burst(*root, Color::FromBytes(235, 248, 255), Color::FromBytes(90, 160, 230, 0), 50, 3.5f, 0.9f);
        drops.spreadDegrees = 30;
        drops.gravity = {0, -9, 0};
        drops.startSize = 0.09f;
        drops.radius = 0.25f;
        return root;
    });
    RegisterOne(templates, bump, [](Scene& scene, GameObject* parent) {
        GameObject* root = scene.CreateObject("Bump Effect", parent);
        auto& stars = Burst(*root, Color::FromBytes(255, 230, 80), Color::FromBytes(255, 255, 200, 0), 14, 1.2f, 0.6f);
        stars.spreadDegrees = 90;
        stars.startSize = 0.08f;
        return root;
    });
    RegisterOne(templates, rightGuess, [](Scene& scene, GameObject* parent) {
        GameObject* root = scene.CreateObject("Right Guess Effect", parent);
        auto& gold = Burst(*root, Color::FromBytes(255, 215, 60), Color::FromBytes(255, 250, 200, 0), 36, 2.2f, 1.4f);
        gold.radius = 0.35f;
        gold.spreadDegrees = 25;
        gold.gravity = {0, 0.8f, 0};
        gold.startSize = 0.09f;
        GameObject* green = scene.CreateObject("Green Stars", root);
        auto& leaves = Burst(*green, Color::FromBytes(110, 220, 120), Color::FromBytes(200, 255, 200, 0), 20, 1.6f, 1.2f);
        leaves.radius = 0.3f;
        leaves.spreadDegrees = 40;
        leaves.startSize = 0.07f;
        return root;
    });
}

}  // namespace zimbly::RobotEffects
