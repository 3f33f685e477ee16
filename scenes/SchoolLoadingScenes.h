#pragma once

namespace zimbly {

class Scene;
class TemplateRegistry;

// "LoadingGame", the school edition's loading scene before a level: a spinning star on the
// background colour the last screen left and the loader (NextSceneLoader on "LoadingText") that
// saves the position reached on the school server and opens the level, with the request
// component it sends through and the disconnect popup's opener.
void BuildLoadingGame(Scene& scene);
// "LoadingLevelSelect": the same look; its loader opens the level select.
void BuildLoadingLevelSelect(Scene& scene);

// The popup shown when the server has ended the session: what happened, in words a child reads,
// and one button back to the login. Registered once per engine by the two builders.
inline constexpr const char* disconnectPopupTemplate = "DisconnectPopup";
void RegisterDisconnectPopup(TemplateRegistry& templates);

}  // namespace zimbly
