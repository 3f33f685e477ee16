#include "menus/LevelSelectMenu.h"

#include "engine/Engine.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "game_state/ProgressRules.h"
#include "menus/MenuHelpers.h"
#include "sound/SoundPlayer.h"

#include <string>

namespace zimbly {

namespace {

Text* TextNamed(Engine& engine, const char* name) {
    GameObject* object = engine.Find(name);
    return object ? object->GetComponent<Text>() : nullptr;
}

}  // namespace

std::string LevelSelectMenu::ChallengesLockedMessage(int stars) {
    return Tr("You have {0} stars in this section.\nYou need {1} more to unlock the Challenge levels.",
              {std::to_string(stars), std::to_string(Helpers::numberOfStarsToUnlockChallenges - stars)});
}

void LevelSelectMenu::Start() {
    GameManager* manager = GameManager::instance.Get();
    if (manager && manager->activeUserData) {
        Log::Info("Count = " + std::to_string(manager->LevelProgressList().size()));
        Log::Info("Username = " + manager->Username());
    }
    background = engine().FindObjectOfType<ChangeBackgroundColour>();
    challengesText = engine().Find("ChallengesText");
    challengesPanel = engine().Find("ChallengesPanel");
    levelsText = TextNamed(engine(), "LevelsText");
    challengesHeading = TextNamed(engine(), "ChallengesHeading");
    slide1 = engine().Find("Slide1");
    challenges = engine().Find("Challenges");
    if (!slide1 || !challenges) Log::Error("LevelSelectMenu: the scene lacks the \"Slide1\" or \"Challenges\" row of level buttons");
}

void LevelSelectMenu::Update() {
    if (hasInitialised) return;
    GameManager* manager = GameManager::instance.Get();
    if (!manager || !manager->activeUserData || !manager->hasProgressLoaded) return;
    if (manager->isLoggedIn) {
        if (auto level = Helpers::LevelAt(manager->LevelIndex())) slideNumber = level->TopicIndex;
    }
    DisplayLevelSelectMenu();
    hasInitialised = true;
}

void LevelSelectMenu::DisplayLevelSelectMenu() {
    GameManager* manager = Helpers::LoggedInGameManager();
    if (!manager) return;
    const TopicList& topics = manager->TopicData();
    maxSlideNumber = static_cast<int>(topics.size());
    if (maxSlideNumber == 0) return;
    if (slideNumber >= maxSlideNumber) slideNumber = maxSlideNumber - 1;
    if (slideNumber < 0) slideNumber = 0;

    const TopicData& topic = topics[static_cast<std::size_t>(slideNumber)];
    const int first = topic.OffsetIndex;
    auto firstLevel = Helpers::LevelAt(first);
    if (!firstLevel) {
        Log::Error("LevelSelectMenu: topic " + std::to_string(slideNumber) + " starts at level " + std::to_string(first) +
                   ", outside the level list");
        return;
    }
    const int next = LevelButtonRows::FindNextLevelToPlay(manager->LevelProgressList(), first, topic.NumberOfLevels,
                                                          manager->NumberOfOneStarsAllowed(), slideNumber == 0);
    const bool locked = !firstLevel->Enabled;
    if (unlockText) unlockText->text = locked ? Tr(lockedTopicMessage) : "";
    if (unlockPanel) unlockPanel->SetActive(locked);

    DrawButtonsAndHeadings(topic, locked, next);
    // The topic's colour is that of its levels; the introduction page may carry another.
    if (Helpers::LevelAt(first + 1)) {
        if (background) background->ChangeColourFade(first + 1);
        for (GameObject* text : engine().FindGameObjectsWithTag(Tags::InterfaceText)) {
            text->SendMessage(Messages::ChangeTheColour, first + 1);
        }
    }
}

void LevelSelectMenu::DrawButtonsAndHeadings(const TopicData& topic, bool locked, int nextLevel) {
    GameManager& manager = *GameManager::instance;
    const LevelList& levels = manager.LevelProgressList();
    if (auto firstLevel = Helpers::LevelAt(topic.OffsetIndex); levelsText && firstLevel) levelsText->text = Tr(firstLevel->TopicName);
    levelNumber = 1;
    const LevelButtonRows::Style style = ButtonStyle();

    LevelButtonRows::Row row;
    row.numberOfLevels = topic.NumberOfNormalLevels;
    row.topicLocked = locked;
    row.topicFirst = topic.OffsetIndex;
    row.start = topic.OffsetIndex;
    row.nextLevel = nextLevel;
    row.isPupil = manager.IsStudent();
    const int afterNormal = slide1 ? LevelButtonRows::FillRow(*slide1, row, levels, levelNumber, style)
                                   : topic.OffsetIndex + topic.NumberOfNormalLevels;

    const int stars = Helpers::NumberOfStarsEarnedThisTopic(slideNumber);

    const bool challengesLocked =
        nextLevel >= afterNormal && stars < Helpers::numberOfStarsToUnlockChallenges && manager.IsStudent();
    if (challengesText) {
        if (challengesLocked) {
            if (auto* text = challengesText->GetComponent<Text>()) text->text = ChallengesLockedMessage(stars);
        }
        challengesText->SetActive(challengesLocked);
    }
    if (challengesPanel) challengesPanel->SetActive(challengesLocked);

    row.numberOfLevels = topic.NumberOfChallengeLevels;
    row.topicLocked = locked || challengesLocked;
    row.start = afterNormal;
    if (challenges) LevelButtonRows::FillRow(*challenges, row, levels, levelNumber, style);
    if (challengesHeading) challengesHeading->text = topic.NumberOfChallengeLevels > 0 ? Tr("Challenges") : "";
}

LevelButtonRows::Style LevelSelectMenu::ButtonStyle() const {
    LevelButtonRows::Style style;
    style.colour_no_star = colour_no_star;
    style.colour_star = colour_star;
    style.colour_unplayed = colour_unplayed;
    style.colour_circle_default = colour_circle_default;
    style.colour_circle_disabled = colour_circle_disabled;
    style.colour_circle_highlight = colour_circle_highlight;
    return style;
}

void LevelSelectMenu::DisplayPreviousSlide() {
    if (slideNumber <= 0) return;
    --slideNumber;
    DisplayLevelSelectMenu();
    SoundPlayer::PlayClickButton();
}

void LevelSelectMenu::DisplayNextSlide() {
    if (slideNumber >= maxSlideNumber - 1) return;
    ++slideNumber;
    DisplayLevelSelectMenu();
    SoundPlayer::PlayClickButton();
}

}  // namespace zimbly
