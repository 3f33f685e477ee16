#pragma once

#include "engine/Color.h"
#include "game_state/LevelProgress.h"

namespace zimbly {

class GameObject;

// The drawing rules that both level select screens share: which level the child plays next, how
// a row of level buttons is filled from a topic's levels, and how one button is drawn open (with
// its stars) or locked.
//
// A level button is an object whose children are, by index: the circle image, the three star
// images, the number text and the lock image. It carries a MenuButton (the part the child taps)
// and a SelectScene that holds the level it opens; on the school screen also the start-game
// popup opener, told the level's number and the stars already obtained.
namespace LevelButtonRows {

inline constexpr int index_circle = 0;
inline constexpr int index_star1 = 1;
inline constexpr int index_star2 = 2;
inline constexpr int index_star3 = 3;
inline constexpr int index_text = 4;
inline constexpr int index_lock = 5;

// How a screen draws its buttons.
struct Style {
    Color colour_no_star;
    Color colour_star;
    Color colour_unplayed;
    Color colour_circle_default;
    Color colour_circle_disabled;
    Color colour_circle_highlight;
    // The number of an open button, of a locked one, and of the next level to play.
    Color colour_text_open = Color::White();
    Color colour_text_locked = Color::White();
    Color colour_text_highlight = Color::White();
    // The Sampler edition numbers from the introduction page: "START", then 1, 2, ...
    bool startNumbering = false;
    // The Sampler edition also disables a locked button's level loader.
    bool disableLoaderWhenLocked = false;
};

// The level the child plays next among the topic's n levels from `first`: the one after the last
// level with a result, unless the topic holds more one-star results than `allowed`, in which
// case the one-star level that exceeded the allowance, to be replayed.
int FindNextLevelToPlay(const LevelList& levels, int first, int n, int allowed, bool isFirstTopic);

// What one row is filled with.
struct Row {
    int numberOfLevels = 0;   // k: the levels the row stands for
    bool topicLocked = false;
    int topicFirst = 0;       // the topic's first level index (its introduction page)
    int start = 0;            // the level index of the row's first button
    int nextLevel = 0;        // the next level to play
    bool isPupil = true;
};

// Walks the row's button slots in order and draws one level in each of the first k slots that
// have a level; the other slots are hidden. `levelNumber` counts on from slot to slot. Returns
// the level index after the row's last level.
int FillRow(GameObject& rowObject, const Row& row, const LevelList& levels, int& levelNumber, const Style& style);

void DrawButtonOpen(GameObject& button, const LevelProgress& level, bool isNextLevel, const Style& style);
void DrawButtonLocked(GameObject& button, const Style& style);

}  // namespace LevelButtonRows
}  // namespace zimbly
