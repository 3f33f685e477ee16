#include "menus/SamplerLockMessages.h"

#include "engine/Languages.h"
#include "engine/Time.h"
#include "game_state/GameManager.h"
#include "menus/LevelButtonRows.h"
#include "menus/LevelSelectMenu.h"
#include "menus/SamplerLevelSelectMenu.h"
#include "sound/SoundPlayer.h"

#include <limits>

namespace zimbly {

namespace {

constexpr int oneStar = 100;

const LevelProgress* At(const LevelList& levels, int index) {
    if (index < 0 || index >= static_cast<int>(levels.size())) return nullptr;
    return levels[static_cast<std::size_t>(index)].get();
}

// "Sequencing - Movement" is the Movement topic to a child; a name without a second part is
// taken whole.
std::string ShortTopicName(const LevelList& levels, const TopicData& topic) {
    const LevelProgress* first = At(levels, topic.OffsetIndex);
    if (!first) return Tr("last");
    std::string name = Tr(first->TopicName);
    if (const std::size_t dash = name.find('-'); dash != std::string::npos) name = name.substr(dash + 1);
    while (!name.empty() && name.front() == ' ') name.erase(name.begin());
    while (!name.empty() && name.back() == ' ') name.pop_back();
    return name.empty() ? Tr("last") : name;
}

// The number on a topic's button of the level at `index`: START is 0, the level after it 1.
int NumberInTopic(const TopicData& topic, int index) { return index - topic.OffsetIndex; }

}  // namespace

std::string SamplerLockMessages::LockedLevelMessage(const LevelList& levels, const TopicData& topic, int nextLevel,
                                                    int firstNumber) {
    const int number = NumberInTopic(topic, nextLevel) + firstNumber;
    if (number <= 0) return Tr("Press START first!");
    const LevelProgress* next = At(levels, nextLevel);
    // The next level to play has one star already: the topic holds more one-star results than
    // allowed, and this is the one to better.
    if (next && next->Score == oneStar) return Tr("Get 2 stars on level {0} first!", {std::to_string(number)});
    return Tr("Finish level {0} first!", {std::to_string(number)});
}

std::string SamplerLockMessages::LockedTopicMessage(const LevelList& levels, const TopicList& topics, int topicIndex,
                                                    int allowed) {
    if (topicIndex <= 0 || topicIndex > static_cast<int>(topics.size())) return "";
    const TopicData& before = topics[static_cast<std::size_t>(topicIndex - 1)];
    const std::string name = ShortTopicName(levels, before);
    const LevelProgress* last = At(levels, before.OffsetIndex + before.NumberOfLevels - 1);
    if (!last || last->Score <= 0) return Tr("Finish the {0} levels first!", {name});
    // Finished, with too many one-star results: the one that went over the allowance (the
    // introduction page never counts) is the one to better.
    int oneStars = 0;
    for (int i = before.OffsetIndex + 1; i < before.OffsetIndex + before.NumberOfLevels; ++i) {
        const LevelProgress* level = At(levels, i);
        if (level && level->Score == oneStar && ++oneStars > allowed) {
            return Tr("Get 2 stars on level {0} of {1} first!", {std::to_string(NumberInTopic(before, i)), name});
        }
    }
    return Tr("Finish the {0} levels first!", {name});
}

int SamplerLockMessages::SlideShown() const {
    if (menu) return menu->slideNumber;
    if (schoolMenu) return schoolMenu->slideNumber;
    return -1;
}

bool SamplerLockMessages::MenuReady() const {
    if (menu) return menu->hasInitialised;
    if (schoolMenu) return schoolMenu->hasInitialised;
    return false;
}

std::string SamplerLockMessages::SchoolMessage(const GameManager& manager, int slide) const {
    const TopicData& topic = manager.TopicData()[static_cast<std::size_t>(slide)];
    const LevelList& levels = manager.LevelProgressList();
    const LevelProgress* first = At(levels, topic.OffsetIndex);
    if (first && !first->Enabled) return LevelSelectMenu::lockedTopicMessage;
    const int next = LevelButtonRows::FindNextLevelToPlay(levels, topic.OffsetIndex, topic.NumberOfLevels,
                                                          manager.NumberOfOneStarsAllowed(), slide == 0);
    return LockedLevelMessage(levels, topic, next, 1);
}

void SamplerLockMessages::RestoreSchoolPanel(const GameManager& manager, int slide) {
    const TopicList& topics = manager.TopicData();
    const LevelProgress* first =
        slide >= 0 && slide < static_cast<int>(topics.size())
            ? At(manager.LevelProgressList(), topics[static_cast<std::size_t>(slide)].OffsetIndex)
            : nullptr;
    Show(first && !first->Enabled ? LevelSelectMenu::lockedTopicMessage : "");
}

void SamplerLockMessages::ExplainLockedLevel() {
    GameManager* manager = GameManager::instance.Get();
    if (!manager || !manager->activeUserData || SlideShown() < 0) return;
    const TopicList& topics = manager->TopicData();
    const LevelList& levels = manager->LevelProgressList();
    const int slide = SlideShown();
    if (slide < 0 || slide >= static_cast<int>(topics.size())) return;
    const TopicData& topic = topics[static_cast<std::size_t>(slide)];
    SoundPlayer::PlayClickButton();
    const LevelProgress* first = At(levels, topic.OffsetIndex);
    if (schoolMenu) {
        Show(SchoolMessage(*manager, slide));
    } else if (first && !first->Enabled) {
        Show(LockedTopicMessage(levels, topics, slide, manager->NumberOfOneStarsAllowed()));
    } else {
        const int next = LevelButtonRows::FindNextLevelToPlay(levels, topic.OffsetIndex, topic.NumberOfLevels,
                                                              manager->NumberOfOneStarsAllowed(), slide == 0);
        Show(LockedLevelMessage(levels, topic, next));
    }
    shownFor = showSeconds;
}

void SamplerLockMessages::Update() {
    GameManager* manager = GameManager::instance.Get();
    if (!manager || !manager->activeUserData || !MenuReady()) return;
    const int slide = SlideShown();
    const TopicList& topics = manager->TopicData();
    const LevelList& levels = manager->LevelProgressList();
    if (slide != slideShown) {
        slideShown = slide;
        shownFor = 0;
        // The school menu draws its own topic lock as it pages.
        if (schoolMenu) return;
        // A locked topic says what opens it for as long as it is on the screen.
        if (slide > 0 && slide < static_cast<int>(topics.size())) {
            const LevelProgress* first = At(levels, topics[static_cast<std::size_t>(slide)].OffsetIndex);
            if (first && !first->Enabled) {
                Show(LockedTopicMessage(levels, topics, slide, manager->NumberOfOneStarsAllowed()));
                shownFor = std::numeric_limits<float>::infinity();
                return;
            }
        }
        if (panel) panel->SetActive(false);
        return;
    }
    if (shownFor <= 0) return;
    shownFor -= Time::deltaTime();
    if (shownFor > 0) return;
    if (schoolMenu) {
        RestoreSchoolPanel(*manager, slide);
    } else if (panel) {
        panel->SetActive(false);
    }
}

void SamplerLockMessages::Show(const std::string& text) {
    if (message) message->text = text;
    if (panel) panel->SetActive(!text.empty());
}

void LockedLevelButton::OnPointerClick(PointerEventData&) {
    GameObject* lock = gameObject().Child(LevelButtonRows::index_lock);
    if (!messages || !lock || !lock->ActiveSelf()) return;
    messages->ExplainLockedLevel();
}

}  // namespace zimbly
