#include "menus/NextSceneLoader.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "engine/CharConv.h"
#include "engine/ui/Popup.h"
#include "menus/ConnectionErrorPopupOpener.h"
#include "menus/DisconnectPopupOpener.h"
#include "menus/WhoseTurnPopupOpener.h"
#include "server/Keystile_Security.h"
#include "server/Keystile.h"
#include "server/Keystile_Manager.h"

#include <algorithm>
#include <chrono>

namespace zimbly {

using KeystileAsset::CallbackOn;
using KeystileAsset::Keystile;
using KeystileAsset::Keystile_Manager;
using KeystileAsset::Keystile_Security;
using KeystileAsset::Keystile_UserRole;

namespace {

std::string Field(const std::vector<std::string>& datas, std::size_t index) {
    return index < datas.size() ? datas[index] : std::string();
}

}  // namespace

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
    auto& session = Keystile::Session();
    if (session.LoggedIn) session.ClearSession();
    GameManager* manager = GameManager::instance.Get();
    if (!manager) {
        Log::Error("NextSceneLoader: a change of turn without a game state");
        return;
    }
    manager->ChangeActivePlayer();
    LogInPlayer();
}

void NextSceneLoader::LogInPlayer() {
    if (isLoggingIn) return;
    GameManager* manager = GameManager::instance.Get();
    Keystile_Manager* requests = Keystile::Manager();
    if (!manager || !manager->activeUserData || !requests) {
        LoginError("the loading scene cannot log the next player in");
        return;
    }
    isLoggingIn = true;
    requests->Login(manager->Username(), manager->Password(), CallbackOn(*this, &NextSceneLoader::LoginSuccess),
                    CallbackOn(*this, &NextSceneLoader::LoginError));
}

void NextSceneLoader::LoginSuccess(const std::vector<std::string>& datas) {
    isLoggingIn = false;
    auto& session = Keystile::Session();
    session.Session_id = Field(datas, 1);
    session.LoggedIn = true;
    // The role flags stay the player's own, from their first login.
    if (auto role = Keystile_Security::ToEnum<Keystile_UserRole>(Field(datas, 2))) {
        session.Role = *role;
    } else {
        Log::Warning("Error processing Keystile_UserRole: " + role.error());
        session.Role = Keystile_UserRole::Student;
    }
    session.Mail = Field(datas, 3);
    session.RegistrationDate = Field(datas, 4);
    session.CurrentConnectionDate = std::chrono::system_clock::now();
    session.PreviousConnectionDate = Field(datas, 5);
    const std::string minutes = Field(datas, 6);
    double minutesPlayed = 0;
    const auto parsed = FloatFromChars(minutes.data(), minutes.data() + minutes.size(), minutesPlayed);
    session.MinutesPlayed =
        (!minutes.empty() && parsed.ec == std::errc() && parsed.ptr == minutes.data() + minutes.size()) ? minutesPlayed : 0;

    GameManager* manager = GameManager::instance.Get();
    if (!manager) return;
    // Each child's first turn after their own login starts on the level select; later turns go
    // straight to that child's level.
    if (manager->numberOfTimesPlayerChanged < manager->numberOfPlayers) sceneToLoad = SceneNames::LevelSelect;
    manager->numberOfTimesPlayerChanged += 1;

    if (manager->numberOfPlayers >= 2) {
        // The popup waits for a tap: a child who has walked away must not have their turn played.
        auto* opener = GetComponent<WhoseTurnPopupOpener>();
        GameObject* popup = opener ? opener->CreatePopup() : nullptr;
        if (!popup) {
            Log::Error("NextSceneLoader: the whose-turn popup cannot be shown; going on");
            LoadScene();
            return;
        }
        if (GameObject* message = popup->Find("Message")) {
            if (Text* text = message->GetComponent<Text>()) text->text = WhoseTurnMessage(manager->Username());
        }
        if (Popup* window = popup->GetComponent<Popup>()) window->Open();
        return;
    }
    LoadNextLevel();
}

void NextSceneLoader::LoginError(const std::string& errorMessage) {
    isLoggingIn = false;
    std::string logged = errorMessage;
    if (auto at = logged.find("ERROR: "); at != std::string::npos) logged.replace(at, 7, "Login failed: ");
    Log::Warning(logged);
    auto* opener = GetComponent<ConnectionErrorPopupOpener>();
    if (!opener || !opener->OpenPopup()) Log::Error("NextSceneLoader: the connection-error popup cannot be shown");
}

std::string NextSceneLoader::WhoseTurnMessage(const std::string& username) {
    return Tr("It's {0}'s turn!\nPass the computer to {0}.", {username});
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
