#include "menus/SamplerLevelSelectMenu.h"

#include "engine/Engine.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "menus/MenuHelpers.h"
#include "sound/SoundPlayer.h"

#include <algorithm>
#include <string>

namespace zimbly {

namespace {

constexpr int oneStar = 100;

// The object named `name` in the scene, or among this object's descendants while it is hidden.
GameObject* FindNamed(const Component& component, const char* name) {
    if (GameObject* found = component.engine().Find(name)) return found;
    return component.gameObject().Find(name);
}

}  // namespace

void SamplerLevelSelectMenu::Start() {
    GameManager* manager = GameManager::instance.Get();
    if (manager && manager->activeUserData) {
        Log::Info("Count = " + std::to_string(manager->LevelProgressList().size()));
        Log::Info("Username = " + manager->Username());
    }
    background = engine().FindObjectOfType<ChangeBackgroundColour>();
    challengesText = engine().Find("ChallengesText");
    challengesPanel = engine().Find("ChallengesPanel");
    if (GameObject* text = FindNamed(*this, "LevelsText")) levelsText = text->GetComponent<Text>();
    slide1 = FindNamed(*this, "Slide1");
    if (!slide1) Log::Error("SamplerLevelSelectMenu: the scene has no \"Slide1\" row of level buttons");
}

void SamplerLevelSelectMenu::Update() {
    if (hasInitialised) return;
    GameManager* manager = GameManager::instance.Get();
    if (!manager || !manager->activeUserData || !manager->hasProgressLoaded) return;
    if (auto level = Helpers::LevelAt(manager->LevelIndex())) slideNumber = level->TopicIndex;
    UnlockTopics(manager->LevelProgressList(), manager->NumberOfOneStarsAllowed(), manager->LevelIndex());
    DisplayLevelSelectMenu();
    hasInitialised = true;
}

void SamplerLevelSelectMenu::UnlockTopics(const LevelList& levels, int allowed, int activeIndex) {
    if (levels.empty()) return;
    int oneStars = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        // The very first level has nothing before it; it is compared with the level after it.
        const auto& beforeRecord = levels[i == 0 ? std::min<std::size_t>(1, levels.size() - 1) : i - 1];
        if (!levels[i] || !beforeRecord) continue;
        LevelProgress& level = *levels[i];
        const LevelProgress& before = *beforeRecord;
        if (level.Score > 0) level.Enabled = true;
        const bool newTopic = level.TopicIndex != before.TopicIndex;
        if (newTopic && i > 0 && before.Score > 0 && oneStars <= allowed) level.Enabled = true;
        if (newTopic || i == 0) {
            if (static_cast<int>(i) == activeIndex) level.Enabled = true;
            // A topic's first level is its introduction page: it starts the count and never adds to it.
            oneStars = 0;
        } else if (level.Score == oneStar) {
            ++oneStars;
        }
    }
}

void SamplerLevelSelectMenu::DisplayLevelSelectMenu() {
    GameManager* manager = GameManager::instance.Get();
    if (!manager || !manager->activeUserData) return;
    const TopicList& topics = manager->TopicData();
    const LevelList& levels = manager->LevelProgressList();
    maxSlideNumber = backgroundChooser ? static_cast<int>(backgroundChooser->backgroundList.size())
                                       : static_cast<int>(topics.size()) + 1;
    if (maxSlideNumber <= 0) return;
    slideNumber = std::clamp(slideNumber, 0, maxSlideNumber - 1);

    if (manager->shouldShowCertificate) {
        slideNumber = maxSlideNumber - 1;
        if (certificateHeading) certificateHeading->text = Tr("Congratulations!");
        if (certificateMessage) certificateMessage->text = Tr("You completed Zimbly - Sampler");
        manager->shouldShowCertificate = false;
    } else {
        if (certificateHeading) certificateHeading->text = Tr("Certificate");
        if (certificateMessage) certificateMessage->text = Tr("Zimbly - Sampler");
    }
    if (backgroundChooser) backgroundChooser->ChangeBackground(slideNumber);

    if (slideNumber >= static_cast<int>(topics.size())) {
        if (levelsText) levelsText->text = "";
        gameObject().SetActive(false);
        if (background) background->ChangeColourFade(certificateColour);
        return;
    }
    gameObject().SetActive(true);
    const TopicData& topic = topics[static_cast<std::size_t>(slideNumber)];
    const int first = topic.OffsetIndex;
    auto firstLevel = Helpers::LevelAt(first);
    if (!firstLevel) {
        Log::Error("SamplerLevelSelectMenu: topic " + std::to_string(slideNumber) + " starts at level " +
                   std::to_string(first) + ", outside the level list");
        return;
    }
    const int next = LevelButtonRows::FindNextLevelToPlay(levels, first, topic.NumberOfLevels,
                                                          manager->NumberOfOneStarsAllowed(), slideNumber == 0);
    DrawTopic(topic, !firstLevel->Enabled, next);
    if (background && Helpers::LevelAt(first + 1)) background->ChangeColourFade(first + 1);
    for (GameObject* text : engine().FindGameObjectsWithTag(Tags::InterfaceText)) {
        text->SendMessage(Messages::ChangeTheColour, first);
    }
}

void SamplerLevelSelectMenu::DrawTopic(const TopicData& topic, bool locked, int nextLevel) {
    GameManager& manager = *GameManager::instance;
    auto firstLevel = Helpers::LevelAt(topic.OffsetIndex);
    if (levelsText && firstLevel) levelsText->text = Tr(firstLevel->TopicName);
    levelNumber = 1;
    if (!slide1) return;
    LevelButtonRows::Row row;
    row.numberOfLevels = topic.NumberOfNormalLevels;
    row.topicLocked = locked;
    row.topicFirst = topic.OffsetIndex;
    row.start = topic.OffsetIndex;
    row.nextLevel = nextLevel;
    row.isPupil = manager.IsStudent();
    LevelButtonRows::FillRow(*slide1, row, manager.LevelProgressList(), levelNumber, ButtonStyle());
}

LevelButtonRows::Style SamplerLevelSelectMenu::ButtonStyle() const {
    LevelButtonRows::Style style;
    style.colour_no_star = colour_no_star;
    style.colour_star = colour_star;
    style.colour_unplayed = colour_unplayed;
    style.colour_circle_default = colour_circle_default;
    style.colour_circle_disabled = colour_circle_disabled;
    style.colour_circle_highlight = colour_circle_highlight;
    style.colour_text_open = colour_text_default;
    style.colour_text_locked = colour_text_default;
    style.colour_text_highlight = Color::White();
    style.startNumbering = true;
    style.disableLoaderWhenLocked = true;
    return style;
}

void SamplerLevelSelectMenu::DisplayPreviousSlide() {
    if (slideNumber <= 0) return;
    --slideNumber;
    DisplayLevelSelectMenu();
    SoundPlayer::PlayClickButton();
}

void SamplerLevelSelectMenu::DisplayNextSlide() {
    if (slideNumber >= maxSlideNumber - 1) return;
    ++slideNumber;
    DisplayLevelSelectMenu();
    SoundPlayer::PlayClickButton();
}

}  // namespace zimbly
