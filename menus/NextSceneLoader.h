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
// In a two-player game the turn may pass before the next scene loads (LoadNextLevel's swap
// branch, ChangePlayer); with one player that branch is never taken.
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
};

}  // namespace zimbly
