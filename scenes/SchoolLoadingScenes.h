#pragma once

namespace zimbly {

class Scene;
class TemplateRegistry;

// "LoadingGame", the school edition's loading scene before a level: a spinning star on the
// background colour the last screen left and the loader (NextSceneLoader on "LoadingText") that
// saves the position reached on the school server and opens the level, with the request
// component it sends through and the openers of the disconnect, whose-turn and connection-error
// popups.
void BuildLoadingGame(Scene& scene);
// "LoadingLevelSelect": the same look; its loader opens the level select.
void BuildLoadingLevelSelect(Scene& scene);

// The popup shown when the server has ended the session: what happened, in words a child reads,
// and one button back to the login. Registered once per engine by the two builders.
inline constexpr const char* disconnectPopupTemplate = "DisconnectPopup";
void RegisterDisconnectPopup(TemplateRegistry& templates);

// The two popups of a two-player game's change of turn, registered once per engine by the two
// builders: the whose-turn popup (its "Message" names the child whose turn it is, its button goes
// on to that child's scene and nothing else does) and the connection-error popup, whose button
// tries the background login again.
inline constexpr const char* whoseTurnPopupTemplate = "WhoseTurnPopup";
inline constexpr const char* connectionErrorPopupTemplate = "ConnectionErrorPopup";
void RegisterTurnPopups(TemplateRegistry& templates);

}  // namespace zimbly
