#pragma once

#include "engine/Color.h"
#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/ObjectRef.h"
#include "engine/ui/Text.h"
#include "game_state/TopicData.h"
#include "menus/ChangeBackgroundColour.h"
#include "menus/LevelButtonRows.h"

namespace zimbly {

// The school edition's level select: one topic at a time, its normal levels on the row "Slide1"
// and its challenge levels on the row "Challenges". Each open button shows its number and stars,
// the next level to play is highlighted, and for a pupil everything after it is locked; the
// challenge levels stay locked until the topic has earned 25 stars. A topic whose first record
// the teacher has not enabled is locked for everyone, with `unlockText` saying why. Paging to
// another topic fades the background to that topic's colour.
//
// The scene's objects by name: "LevelsText" (the topic heading), "Slide1", "Challenges",
// "ChallengesHeading", and the challenge lock's "ChallengesText" and "ChallengesPanel".
class LevelSelectMenu : public Component {
public:
    static constexpr const char* lockedTopicMessage = Translatable("Please ask your teacher to unlock this section for you.");

    ObjectRef<Text> unlockText;
    // The panel behind `unlockText`, shown only while the text has something to say.
    ObjectRef<GameObject> unlockPanel;
    bool hasInitialised = false;
    int slideNumber = 0;
    int maxSlideNumber = 0;
    int levelNumber = 1;

    Color colour_no_star = Color::FromBytes(0, 0, 0, 70);
    Color colour_star = Color::FromBytes(254, 207, 88, 255);
    Color colour_unplayed = Color::FromBytes(147, 212, 224, 113);
    Color colour_circle_default = Color::FromBytes(0, 0, 0, 64);
    Color colour_circle_disabled = Color::FromBytes(0, 0, 0, 64);
    Color colour_circle_highlight = Color::FromBytes(51, 51, 51, 200);

    ObjectRef<ChangeBackgroundColour> background;
    ObjectRef<GameObject> challengesText;
    ObjectRef<GameObject> challengesPanel;

    void DisplayPreviousSlide();
    void DisplayNextSlide();
    void DisplayLevelSelectMenu();

    // The text "ChallengesText" shows while a pupil's challenge levels wait for `stars` more.
    static std::string ChallengesLockedMessage(int stars);

protected:
    void Start() override;
    void Update() override;

private:
    void DrawButtonsAndHeadings(const TopicData& topic, bool locked, int nextLevel);
    LevelButtonRows::Style ButtonStyle() const;

    ObjectRef<Text> levelsText;
    ObjectRef<GameObject> slide1;
    ObjectRef<GameObject> challenges;
    ObjectRef<Text> challengesHeading;
};

}  // namespace zimbly
