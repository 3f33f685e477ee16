#pragma once

namespace zimbly {

class Scene;

// "LevelSelect", the school edition's level select: the topic's name over its row of level
// buttons and its row of challenge levels, arrows to page between the topics, the topic's little
// world behind, the player's name and stars, the logout button and a button that plays on where
// the player stopped. A level button opens the start-game popup with the level's stars; its play
// button loads the level through "LoadingGame".
void BuildLevelSelect(Scene& scene);

// The button slots of the two rows: a course uploaded to the school server may hold longer
// topics than the built-in ones (five levels, no challenges).
inline constexpr int levelSelectNormalSlots = 8;
inline constexpr int levelSelectChallengeSlots = 8;

// The start-game popup's template, which the level buttons open.
inline constexpr const char* startGamePopupTemplate = "Popups/Start Game Popup";

}  // namespace zimbly
