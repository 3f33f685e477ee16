#pragma once

// A level scene for the world's tests: a Loader first (the game state and the sound player), a
// main camera, then the world of a level file's text, driven at 1/60 s per frame.

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "game_state/Loader.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sound/SoundPlayer.h"
#include "world/LevelFileParser.h"
#include "world/LevelWorldBuilder.h"
#include "world/MoveRobotScript.h"
#include "tests/support/GameStart.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zimbly::testing {

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A first scene makes the game state, so a test can set it up before the level opens.
        ASSERT_TRUE(BootGame(platform));
    }

    // Opens a level scene built from `text` and runs its first frame (every Start).
    void OpenLevel(const std::string& text) {
        std::string name = "Level " + std::to_string(++levelsOpened);
        engine().Scenes().Register(name, [this, text](Scene& scene) {
            scene.CreateObject("Loader")->AddComponent<Loader>();
            GameObject* camera = scene.CreateObject("Main Camera");
            camera->tag = std::string(Tags::MainCamera);
            camera->AddComponent<Camera>();
            Result<LevelWorld> world = ParseLevelFile(text, "test.level");
            ASSERT_TRUE(world.ok()) << world.error();
            objects = BuildLevelWorld(scene, *world);
        });
        engine().LoadScene(name);
        platform.Step();
        ASSERT_NE(objects.robotScript, nullptr);
    }

    Engine& engine() { return platform.engine(); }
    GameManager& manager() { return *GameManager::instance; }
    MoveRobotScript& robot() { return *objects.robotScript; }
    Vector3 RobotPosition() { return objects.robot->transform.Position(); }

    // Frames until the robot stands still again (at most `maxSeconds`); -1 if it never does.
    int FramesUntilStationary(float maxSeconds = 20) {
        for (int frame = 1; frame <= static_cast<int>(maxSeconds * 60); ++frame) {
            platform.Step();
            if (robot().IsStationary()) return frame;
        }
        return -1;
    }
    // Steps until `done`, for at most `maxSeconds`; the frames it took, or -1.
    int FramesUntil(const std::function<bool()>& done, float maxSeconds = 20) {
        for (int frame = 1; frame <= static_cast<int>(maxSeconds * 60); ++frame) {
            platform.Step();
            if (done()) return frame;
        }
        return -1;
    }
    // Like the interpreter: runs a command, then waits for the robot to stand still.
    int Run(const std::function<void(MoveRobotScript&)>& command, float maxSeconds = 20) {
        command(robot());
        return FramesUntilStationary(maxSeconds);
    }

    HeadlessPlatform platform;
    LevelWorldObjects objects;
    int levelsOpened = 0;
};

}  // namespace zimbly::testing
