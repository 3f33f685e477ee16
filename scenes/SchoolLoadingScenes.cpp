#include "scenes/SchoolLoadingScenes.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Scene.h"
#include "engine/TemplateRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/Popup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_state/GameTags.h"
#include "game_state/Loader.h"
#include "menus/ConnectionErrorPopupOpener.h"
#include "menus/ContinueToScene.h"
#include "menus/DisconnectPopupOpener.h"
#include "menus/LoadingAnimation.h"
#include "menus/MenuButton.h"
#include "menus/NextSceneLoader.h"
#include "menus/RetryConnection.h"
#include "menus/ReturnToLogin.h"
#include "menus/SetBackgroundColour.h"
#include "menus/WhoseTurnPopupOpener.h"
#include "scenes/ScreenWidgets.h"
#include "server/Keystile_Manager.h"

namespace zimbly {

using namespace ScreenWidgets;

namespace {

const Color kStarYellow = Color::FromBytes(254, 207, 88);

void BuildLoadingScene(Scene& scene, NextSceneLoader::SceneType type, std::string_view caption) {
    RegisterDisconnectPopup(scene.GetEngine().Templates());
    RegisterTurnPopups(scene.GetEngine().Templates());
    scene.CreateObject("Loader")->AddComponent<Loader>();
    scene.CreateObject("Keystile")->AddComponent<KeystileAsset::Keystile_Manager>();
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = Tags::MainCamera;
    camera->AddComponent<Camera>();
    camera->AddComponent<SetBackgroundColour>();
    AddEventSystem(scene);

    GameObject* canvas = AddCanvas(scene, "Canvas");
    // A round white plate with a big star turning on it: something moves, so the child waits.
    GameObject* plate = AddPanel(scene, canvas, "Spinner Plate", {0, 50}, {170, 170}, Color::FromBytes(255, 255, 255, 200));
    GameObject* spinner = AddPanel(scene, plate, "Spinner", {0, 0}, {130, 130}, kStarYellow, "star");
    spinner->AddComponent<LoadingAnimation>();

    Text& text = AddText(scene, canvas, "LoadingText", {0, -90}, {900, 70}, caption, 44);
    GameObject& loadingText = text.gameObject();
    auto& opener = loadingText.AddComponent<DisconnectPopupOpener>();
    opener.popupTemplate = disconnectPopupTemplate;
    opener.canvas = canvas;
    auto& whoseTurn = loadingText.AddComponent<WhoseTurnPopupOpener>();
    whoseTurn.popupTemplate = whoseTurnPopupTemplate;
    whoseTurn.canvas = canvas;
    auto& connectionError = loadingText.AddComponent<ConnectionErrorPopupOpener>();
    connectionError.popupTemplate = connectionErrorPopupTemplate;
    connectionError.canvas = canvas;
    loadingText.AddComponent<NextSceneLoader>().sceneType = type;
}

}  // namespace

void RegisterDisconnectPopup(TemplateRegistry& templates) {
    if (templates.Contains(disconnectPopupTemplate)) return;
    templates.Register(disconnectPopupTemplate, [](Scene& scene, GameObject* parent) {
        GameObject* root = AddPanel(scene, parent, "Disconnect Popup", {0, 0}, {700, 380}, paper);
        root->AddComponent<Popup>();
        AddText(scene, root, "Heading", {0, 120}, {640, 70}, Tr("Oops!"), 56, hardOrange);
        AddText(scene, root, "Message", {0, 25}, {640, 110}, Tr("You have been logged out.\nPlease log in again."), 36);
        GameObject* button = AddButton(scene, root, "Log In Again Button", {0, -110}, {300, 90}, easyGreen, Tr("Log in"), 44);
        auto& login = button->AddComponent<ReturnToLogin>();
        button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(login, &ReturnToLogin::GoToLogin);
        return root;
    });
}

void RegisterTurnPopups(TemplateRegistry& templates) {
    if (!templates.Contains(whoseTurnPopupTemplate)) {
        templates.Register(whoseTurnPopupTemplate, [](Scene& scene, GameObject* parent) {
            GameObject* root = AddPanel(scene, parent, "Whose Turn Popup", {0, 0}, {820, 440}, paper);
            root->AddComponent<Popup>();
            AddPanel(scene, root, "Cat", {-300, 120}, {150, 150}, Color::White(), "cat-face");
            AddPanel(scene, root, "Cat 2", {300, 120}, {150, 150}, Color::White(), "cat-face");
            AddText(scene, root, "Heading", {0, 130}, {440, 80}, Tr("Swap!"), 64, easyGreen);
            // The loader writes the child's name in.
            AddText(scene, root, "Message", {0, -10}, {780, 130}, "", 40);
            GameObject* button = AddButton(scene, root, "Ready Button", {0, -140}, {340, 100}, easyGreen, Tr("I'm ready!"), 46);
            auto& go = button->AddComponent<ContinueToScene>();
            button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(go, &ContinueToScene::LoadScene);
            return root;
        });
    }
    if (!templates.Contains(connectionErrorPopupTemplate)) {
        templates.Register(connectionErrorPopupTemplate, [](Scene& scene, GameObject* parent) {
            GameObject* root = AddPanel(scene, parent, "Connection Error Popup", {0, 0}, {760, 400}, paper);
            root->AddComponent<Popup>();
            AddText(scene, root, "Heading", {0, 130}, {700, 70}, Tr("Oops!"), 56, hardOrange);
            AddText(scene, root, "Message", {0, 20}, {700, 130},
                    "The game cannot reach the school server.\nAsk your teacher, then try again.", 34);
            GameObject* button = AddButton(scene, root, "Retry Button", {0, -125}, {320, 96}, buttonBlue, Tr("Try again"), 44);
            auto& retry = button->AddComponent<RetryConnection>();
            button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(retry, &RetryConnection::Retry);
            return root;
        });
    }
}

void BuildLoadingGame(Scene& scene) { BuildLoadingScene(scene, NextSceneLoader::SceneType::Game, Tr("Loading...")); }

void BuildLoadingLevelSelect(Scene& scene) {
    BuildLoadingScene(scene, NextSceneLoader::SceneType::LevelSelect, Tr("Loading..."));
}

}  // namespace zimbly
