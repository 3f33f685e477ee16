#pragma once

#include "menus/NextScene.h"

namespace zimbly {

// The loader of one level button of a level select screen: the screen gives it the level index
// the button stands for, and enables it only while the level is open. Level buttons carry the
// Select type, so the chosen level itself is loaded.
class SelectScene : public NextScene {
public:
    int levelIndex = 0;

    int LevelIndex() const { return levelIndex; }
    void SetLevelIndex(int value) { levelIndex = value; }

    // Bound to the level button: the click cue, then LoadNewScene with the button's level. A
    // disabled loader (a locked level) opens nothing.
    void ClickOnLevel();

protected:
    // The button's level, moved on by the button's type as any other control moves the index.
    int TargetLevelIndex(int index, int count) const override;
};

}  // namespace zimbly
