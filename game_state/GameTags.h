#pragma once

#include <string_view>

// Every tag and message name the game uses, declared once and spelled as the game's objects and
// components expect them. Objects are found by these texts, so they must never be retyped.
namespace zimbly::Tags {

inline constexpr std::string_view Player = "Player";
inline constexpr std::string_view Star = "Star";  // a coin of the world, not a star of a score
inline constexpr std::string_view Diamond = "Diamond";
inline constexpr std::string_view Ground = "Ground";
inline constexpr std::string_view GroundTeleporter = "Ground_Teleporter";
inline constexpr std::string_view Teleporter = "Teleporter";  // a pad, named base + "_1" or "_2"
inline constexpr std::string_view Wall = "Wall";
inline constexpr std::string_view Hole = "Hole";
inline constexpr std::string_view Crate = "Crate";
inline constexpr std::string_view Counter = "Counter";
inline constexpr std::string_view StartPosition = "StartPosition";
inline constexpr std::string_view TileFinish = "Tile_Finish";
inline constexpr std::string_view TileWhite = "Tile_White";
inline constexpr std::string_view TileBlue = "Tile_Blue";
inline constexpr std::string_view Command = "Command";
inline constexpr std::string_view CommandBox = "CommandBox";
inline constexpr std::string_view InterfaceText = "InterfaceText";
inline constexpr std::string_view MoveableInterface = "MoveableInterface";

}  // namespace zimbly::Tags

namespace zimbly::Messages {

inline constexpr std::string_view ResetPosition = "ResetPosition";
inline constexpr std::string_view ExecuteCommandBox = "ExecuteCommandBox";
// Sent by the level-complete popup's opening animation as each of its stars comes into view.
inline constexpr std::string_view PlayLeftStarAudio = "PlayLeftStarAudio";
inline constexpr std::string_view PlayMiddleStarAudio = "PlayMiddleStarAudio";
inline constexpr std::string_view PlayRightStarAudio = "PlayRightStarAudio";
inline constexpr std::string_view ExternalCommandBoxComplete = "ExternalCommandBoxComplete";
inline constexpr std::string_view EndProgram = "EndProgram";
inline constexpr std::string_view ChangeTheColour = "ChangeTheColour";
inline constexpr std::string_view SwitchOffHighlight = "SwitchOffHighlight";
inline constexpr std::string_view PlayLevelCompleteAnimation = "PlayLevelCompleteAnimation";
inline constexpr std::string_view UpdateCameraData = "UpdateCameraData";
// Run control's counters and the highlights of the commands it runs.
inline constexpr std::string_view ShowCounter = "ShowCounter";
inline constexpr std::string_view ResetCounter = "ResetCounter";
inline constexpr std::string_view SwitchCommandHighlightOn = "SwitchCommandHighlightOn";
inline constexpr std::string_view SwitchCommandHighlightOff = "SwitchCommandHighlightOff";
inline constexpr std::string_view SwitchOffHighlightAll = "SwitchOffHighlightAll";
// To the loader of a loading scene (on "LoadingText"): open the scene it leads to now.
inline constexpr std::string_view LoadScene = "LoadScene";
// Run control asks the previous-result display to show its stars again after a reset.
inline constexpr std::string_view ShowStars = "ShowStars";
// The keyboard's arrows to the guess of where the cat stops ("Stop Prediction"): the ghost one
// tile up, down, left or right as the screen shows the board.
inline constexpr std::string_view MoveGhostUp = "MoveGhostUp";
inline constexpr std::string_view MoveGhostDown = "MoveGhostDown";
inline constexpr std::string_view MoveGhostLeft = "MoveGhostLeft";
inline constexpr std::string_view MoveGhostRight = "MoveGhostRight";

}  // namespace zimbly::Messages
