#include "menus/NextSceneLoader.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "menus/DisconnectPopupOpener.h"
#include "server/Keystile.h"
#include "server/Keystile_Manager.h"

#include <algorithm>

namespace zimbly {

using KeystileAsset::CallbackOn;
using KeystileAsset::Keystile;
using KeystileAsset::Keystile_Manager;

void NextSceneLoader::Start() {
    GameManager* manager = GameManager::instance.Get();
    if (sceneType == SceneType::LevelSelect) {
        if (!manager || !manager->hasJustLoggedIn || manager->numberOfPlayers < 2) {
            sceneToLoad = SceneNames::LevelSelect;
            LoadScene();
            return;
        }
        // After the two first logins player 1 is logged in again and starts.
        manager->hasJustLoggedIn = false;
        sceneToLoad = SceneNames::LevelSelect;
        ChangePlayer();
        return;
    }
    auto level = manager && manager->activeUserData ? manager->GetActiveLevelProgress() : nullptr;
    if (!level) {
        Log::Error("SendToServerSuccess Error: Unable to load the desired level");
        ShowLevelSelectInstead(std::string(missingLevelMessage));
        return;
    }
    SendToServer(std::to_string(level->LevelID));
}

bool NextSceneLoader::OnMessage(std::string_view name) {
    if (name != Messages::LoadScene) return false;
    LoadScene();
    return true;
}

void NextSceneLoader::SendToServer(const std::string& levelToSave) {
    // One save per loading scene: the answer loads the next scene.
    if (hasSent) return;
    hasSent = true;
    Keystile_Manager* requests = Keystile::Manager();
    if (!requests) {
        SendToServer_Error("the loading scene has no request component; the position was not saved");
        return;
    }
    requests->ExecuteOnServer("SendData", CallbackOn(*this, &NextSceneLoader::SendToServer_Success),
                              CallbackOn(*this, &NextSceneLoader::SendToServer_Error), {levelToSave, "", ""});
}

void NextSceneLoader::SendToServer_Success(const std::vector<std::string>& data) {
    GameManager* manager = GameManager::instance.Get();
    Log::Info("We should be loading level index " +
              std::to_string(manager && manager->activeUserData ? manager->LevelIndex() : -1));
    Log::Info("Success! The server answered : " + (data.empty() ? std::string() : data.front()));
    LoadNextLevel();
}

void NextSceneLoader::SendToServer_Error(const std::string& errorMessage) {
    Log::Error(errorMessage);
    if (errorMessage.find("deconnected") != std::string::npos) {
        // The server has ended the session: nothing more can be saved until the child logs in
        // again, which the popup's button leads to.
        if (auto* opener = GetComponent<DisconnectPopupOpener>(); !opener || !opener->OpenPopup()) {
            Log::Error("NextSceneLoader: the disconnect popup cannot be shown");
        }
        return;
    }
    LoadNextLevel();
}

void NextSceneLoader::LoadNextLevel() {
    GameManager* manager = GameManager::instance.Get();
    if (manager && manager->numberOfPlayers > 1 && manager->shouldSwapPlayer) {
        ChangePlayer();
        return;
    }
    LoadScene();
}

void NextSceneLoader::ChangePlayer() {
    // Turns of two players are not part of this game yet: the turn stays with the active player.
    Log::Warning("NextSceneLoader: a change of turn is due, but this game has no two-player turns; the turn stays");
    if (GameManager* manager = GameManager::instance.Get()) manager->shouldSwapPlayer = false;
    LoadScene();
}

void NextSceneLoader::LoadScene() {
    std::string target = sceneToLoad;
    if (target.empty()) {
        GameManager* manager = GameManager::instance.Get();
        auto level = manager && manager->activeUserData ? manager->GetActiveLevelProgress() : nullptr;
        if (!level) {
            Log::Error("SendToServerSuccess Error: Unable to load the desired level");
            ShowLevelSelectInstead(std::string(missingLevelMessage));
            return;
        }
        target = level->LevelFilename.find("Intro-") != std::string::npos ? SceneNames::IntroTemplate : level->LevelFilename;
    }
    if (engine().Scenes().IndexOf(target) < 0) {
        Log::Error("NextSceneLoader: the scene \"" + target + "\" is not in the build");
        ShowLevelSelectInstead(std::string(missingLevelMessage));
        return;
    }
    engine().LoadScene(target);
}

void NextSceneLoader::ShowLevelSelectInstead(const std::string& message) {
    if (engine().Scenes().IndexOf(SceneNames::LevelSelect) >= 0 && engine().ActiveSceneName() != SceneNames::LevelSelect) {
        if (GameManager* manager = GameManager::instance.Get()) manager->levelSelectMessage = message;
        engine().LoadScene(SceneNames::LevelSelect);
        return;
    }
    if (Text* text = GetComponent<Text>()) {
        text->text = message;
        text->fontSize = std::min(text->fontSize, 32);
    }
}

}  // namespace zimbly
