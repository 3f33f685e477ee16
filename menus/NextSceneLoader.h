#pragma once

#include "engine/Component.h"
#include "menus/SceneNames.h"

#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

// The loader of the school edition's loading scenes, on their object "LoadingText". Of kind
// `Game` it saves the position reached on the school server ("SendData": the active level's id
// and two empty values) and then opens the active level's scene (the topic page "Intro-Template"
// for a level whose scene name holds "Intro-"); a save that fails for any other reason than an
// ended session does not stop the child, while an ended session ("deconnected") opens the
// disconnect popup, whose button leads back to the login. Of kind `LevelSelect` it opens the
// level select. A level whose scene the game does not have leads back to the level select with
// `missingLevelMessage`, never to an empty screen.
//
// In a two-player game the turn passes after each completed level: the session is cleared, the
// other child becomes active and is logged in again in the background with the credentials kept
// from their own login, and the whose-turn popup asks the children to hand the device over; its
// button goes on to that child's scene. A background login that fails leaves this scene open with
// the connection-error popup, whose button tries the same login again. With one player none of
// this happens.
class NextSceneLoader : public Component {
public:
    enum class SceneType { Game = 0, LevelSelect = 1 };

    SceneType sceneType = SceneType::Game;
    // A scene to open instead of the active level's; empty: the active level's.
    std::string sceneToLoad;

    // What the level select says when the level chosen has no scene in this game.
    static constexpr std::string_view missingLevelMessage =
        "Sorry, that level is not in this version of the game yet. Please choose another level.";

    void SendToServer(const std::string& levelToSave);
    void SendToServer_Success(const std::vector<std::string>& data);
    void SendToServer_Error(const std::string& errorMessage);
    // Opens the scene this loader leads to; also reached by the message "LoadScene" (the
    // whose-turn popup's confirmation, ContinueToScene).
    void LoadScene();
    // The background login of the active player, with the user name and password kept from
    // that player's own login.
    void LogInPlayer();
    void LoginSuccess(const std::vector<std::string>& datas);
    void LoginError(const std::string& errorMessage);

    // The texts of the whose-turn popup's "Message", for the child whose turn it is.
    static std::string WhoseTurnMessage(const std::string& username);

protected:
    void Start() override;
    bool OnMessage(std::string_view name) override;

private:
    void LoadNextLevel();
    // The change of turn of a two-player game.
    void ChangePlayer();
    // Back to the level select with `message` for the child; stays here, saying it, when the
    // build has no level select either.
    void ShowLevelSelectInstead(const std::string& message);

    bool hasSent = false;
    // A background login is on its way: a second one would replace its key set.
    bool isLoggingIn = false;
};

}  // namespace zimbly
