#pragma once

#include "engine/Component.h"
#include "menus/SceneNames.h"

#include <string>

namespace zimbly {

// The previous and next level buttons, and the base of the other controls that move through the
// course. With a player logged in it moves the level index and opens the loading scene, whose
// loader opens the level; without a login it walks the build's scene list. Each control loads at
// most once per scene, so taps during a load never skip levels.
class NextScene : public Component {
public:
    enum class ButtonType { Previous = 0, Next = 1, Select = 2 };

    ButtonType buttonType = ButtonType::Next;
    std::string loadingScene = SceneNames::LoadingGame;
    // Read when the scene starts.
    std::string activeScene;
    int numberOfScenes = 0;
    int buildIndex = 0;
    bool isActive = false;

    // The settings key that remembers the build position the walk reached without a login.
    static constexpr const char* levelSettingsKey = "level";

    // A tap: the click cue, then LoadNewScene.
    virtual void OnPointerClick();
    void LoadNewScene();

protected:
    // The level index this control opens from `index`, in a list of `count` levels.
    virtual int TargetLevelIndex(int index, int count) const;

    void Start() override;
    // Teachers and level authors page with J (previous) and K (next); pupils cannot.
    void Update() override;
};

}  // namespace zimbly
