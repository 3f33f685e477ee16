#include "menus/LevelButtonRows.h"

#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "engine/ui/Image.h"
#include "engine/ui/StartGamePopup.h"
#include "engine/ui/Text.h"
#include "menus/MenuButton.h"
#include "menus/SelectScene.h"

#include <string>

namespace zimbly::LevelButtonRows {

namespace {

constexpr int oneStar = 100;

int LevelCount(const LevelList& levels) { return static_cast<int>(levels.size()); }

int ScoreAt(const LevelList& levels, int index) {
    if (index < 0 || index >= LevelCount(levels) || !levels[static_cast<std::size_t>(index)]) return 0;
    return levels[static_cast<std::size_t>(index)]->Score;
}

// A missing child is a fault of the scene: logged once per button drawn, never a crash.
GameObject* ChildOf(GameObject& button, int index) {
    GameObject* child = button.Child(index);
    if (!child) {
        Log::Error("Level button \"" + button.name + "\" has no child " + std::to_string(index) +
                   " (circle, three stars, number, lock)");
    }
    return child;
}

void SetChildActive(GameObject& button, int index, bool active) {
    if (GameObject* child = ChildOf(button, index)) child->SetActive(active);
}

void SetImageColour(GameObject& button, int index, const Color& colour) {
    if (GameObject* child = ChildOf(button, index)) {
        if (auto* image = child->GetComponent<Image>()) image->color = colour;
    }
}

Text* NumberText(GameObject& button) {
    GameObject* child = ChildOf(button, index_text);
    return child ? child->GetComponent<Text>() : nullptr;
}

void SetTapAllowed(GameObject& button, bool open, const Style& style) {
    if (auto* tap = button.GetComponent<MenuButton>()) tap->SetEnabled(open);
    if (style.disableLoaderWhenLocked) {
        if (auto* loader = button.GetComponent<SelectScene>()) loader->SetEnabled(open);
    }
}

}  // namespace

int FindNextLevelToPlay(const LevelList& levels, int first, int n, int allowed, bool isFirstTopic) {
    int last = first - 1;
    int oneStars = 0;
    for (int j = first; j < first + n; ++j) {
        const int score = ScoreAt(levels, j);
        if (score > 0) last = j;
        if (score == oneStar && ++oneStars > allowed) break;
    }
    if (oneStars <= allowed) ++last;
    if (isFirstTopic && last <= 0) return first;
    return last;
}

int FillRow(GameObject& rowObject, const Row& row, const LevelList& levels, int& levelNumber, const Style& style) {
    int current = row.start;
    int slot = 0;
    for (GameObject* button : rowObject.Children()) {
        if (current >= LevelCount(levels)) {
            button->SetActive(false);
            continue;
        }
        if (slot < row.numberOfLevels) {
            button->SetActive(true);
            const LevelProgress* level = levels[static_cast<std::size_t>(current)].get();
            const bool locked = row.topicLocked || (row.isPupil && current > row.nextLevel) || !level;
            if (locked) {
                DrawButtonLocked(*button, style);
            } else {
                if (Text* number = NumberText(*button)) {
                    number->text = !style.startNumbering ? std::to_string(levelNumber)
                                   : slot == 0           ? Tr("START")
                                                         : std::to_string(levelNumber - 1);
                }
                DrawButtonOpen(*button, *level, current == row.nextLevel, style);
                if (current == row.topicFirst) {
                    for (int star = index_star1; star <= index_star3; ++star) SetChildActive(*button, star, false);
                }
            }
            if (auto* opener = button->GetComponent<StartGamePopupOpener>()) {
                opener->starsObtained = level ? level->Score / oneStar : 0;
                opener->showStars = current != row.topicFirst;
                opener->title = Tr("Level {0}", {std::to_string(levelNumber)});
            }
            if (auto* loader = button->GetComponent<SelectScene>()) loader->SetLevelIndex(current);
            ++current;
        } else {
            button->SetActive(false);
        }
        ++levelNumber;
        ++slot;
    }
    return current;
}

void DrawButtonOpen(GameObject& button, const LevelProgress& level, bool isNextLevel, const Style& style) {
    for (int child = index_star1; child <= index_text; ++child) SetChildActive(button, child, true);
    SetChildActive(button, index_lock, false);
    SetTapAllowed(button, true, style);
    SetImageColour(button, index_circle, isNextLevel ? style.colour_circle_highlight : style.colour_circle_default);
    if (Text* number = NumberText(button)) number->color = isNextLevel ? style.colour_text_highlight : style.colour_text_open;
    const Color missing = isNextLevel ? style.colour_unplayed : style.colour_no_star;
    for (int k = 1; k <= 3; ++k) {
        const bool won = level.Score >= oneStar * k;
        SetImageColour(button, index_star1 + k - 1, won ? style.colour_star : missing);
        // A star not won is an outline, so that it differs in shape as well as in colour.
        if (GameObject* star = ChildOf(button, index_star1 + k - 1)) {
            if (auto* image = star->GetComponent<Image>()) image->sprite = won ? "star" : "star-empty";
        }
    }
}

void DrawButtonLocked(GameObject& button, const Style& style) {
    for (int child = index_star1; child <= index_text; ++child) SetChildActive(button, child, false);
    SetChildActive(button, index_lock, true);
    SetTapAllowed(button, false, style);
    SetImageColour(button, index_circle, style.colour_circle_disabled);
    if (Text* number = NumberText(button)) number->color = style.colour_text_locked;
}

}  // namespace zimbly::LevelButtonRows
