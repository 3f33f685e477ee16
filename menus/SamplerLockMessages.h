#pragma once

#include "engine/Component.h"
#include "engine/GameObject.h"
#include "engine/ObjectRef.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/Text.h"
#include "game_state/LevelProgress.h"
#include "game_state/TopicData.h"

#include <string>

namespace zimbly {

class GameManager;
class LevelSelectMenu;
class SamplerLevelSelectMenu;

// What the Sampler level select says about its padlocks, in a child's words: a locked topic says
// what opens it for as long as it is shown ("Finish the Movement levels first!"), and a tap on a
// padlock says which level to finish first ("Finish level 3 first!"), for a few seconds. The
// progress rules decide: a level opens after the level before it has a result, unless the topic
// holds more one-star results than allowed, which asks for two stars on the one that went over;
// a topic opens once the topic before it is finished the same way.
//
// The school level select answers its padlocks the same way, through `schoolMenu` instead of
// `menu`: its buttons count from 1 (the introduction page is level 1), and a topic the teacher
// has not enabled asks for the teacher (a challenge row waiting for stars has its own panel over
// it, which says how many are missing). There the panel is the menu's own unlock panel, which shows the teacher's message for
// as long as such a topic is shown; a tap's message replaces it for a few seconds.
class SamplerLockMessages : public Component {
public:
    static constexpr float showSeconds = 3;

    ObjectRef<SamplerLevelSelectMenu> menu;
    ObjectRef<LevelSelectMenu> schoolMenu;
    // The panel that shows the message, hidden while there is nothing to say, and its text.
    ObjectRef<GameObject> panel;
    ObjectRef<Text> message;

    // A tap on a locked level button of the slide shown.
    void ExplainLockedLevel();

    // The message for a locked level of an open topic, whose next level to play is `nextLevel`;
    // `firstNumber` is the number on the topic's first button (0 for "START").
    static std::string LockedLevelMessage(const LevelList& levels, const TopicData& topic, int nextLevel, int firstNumber = 0);
    // The message for the locked topic `topicIndex` (above 0).
    static std::string LockedTopicMessage(const LevelList& levels, const TopicList& topics, int topicIndex, int allowed);

protected:
    void Update() override;

private:
    int SlideShown() const;
    bool MenuReady() const;
    // The school screen's words for a padlock of the slide shown.
    std::string SchoolMessage(const GameManager& manager, int slide) const;
    // The school screen's panel as the menu leaves it: the teacher's message on a locked topic.
    void RestoreSchoolPanel(const GameManager& manager, int slide);
    void Show(const std::string& text);
    float shownFor = 0;
    int slideShown = -1;
};

// On each level button: a tap while the button shows its padlock asks the messages to explain it.
class LockedLevelButton : public Component, public PointerClickHandler {
public:
    ObjectRef<SamplerLockMessages> messages;

    void OnPointerClick(PointerEventData& eventData) override;
};

}  // namespace zimbly
