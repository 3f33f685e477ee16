#include "scoring/DisplayLevelGoal.h"

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"

#include <string_view>

namespace zimbly {

namespace {

constexpr float kPad = 10;
constexpr float kGap = 6;
constexpr float kPicture = 40;
constexpr int kFontSize = 26;
const Color kInk = Color::FromBytes(60, 60, 80);
const Color kGold = Color::FromBytes(254, 207, 88);

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Lays pictures and numbers out from the left, each from where the last one ended.
class Row {
public:
    explicit Row(GameObject& panel) : panel(panel) {}

    void Picture(const char* name, const char* sprite, float size = kPicture, Color colour = Color::White()) {
        GameObject* object = Place(name, {size, size});
        auto& image = object->AddComponent<Image>();
        image.sprite = sprite;
        image.color = colour;
        image.raycastTarget = false;
    }
    void Words(const char* name, std::string text, float width) {
        GameObject* object = Place(name, {width, DisplayLevelGoal::height});
        auto& label = object->AddComponent<Text>();
        label.text = std::move(text);
        label.fontSize = kFontSize;
        label.color = kInk;
        label.raycastTarget = false;
    }
    void Space(float width) { x += width; }
    float End() const { return x + kPad - kGap; }

private:
    GameObject* Place(const char* name, Vector2 size) {
        GameObject* object = panel.GetScene().CreateObject(name, &panel);
        auto& rect = object->AddComponent<RectTransform>();
        rect.pivot = {0, 0.5f};
        rect.SetSizeDelta(size);
        rect.SetAnchoredPosition({x, 0});
        x += size.x + kGap;
        return object;
    }

    GameObject& panel;
    float x = kPad;
};

}  // namespace

bool DisplayLevelGoal::IsDebuggingLevel(const LevelProgress* level, const std::string& sceneName) {
    if (level) return Contains(level->TopicName, "Debug") || Contains(level->LevelFilename, "Debug");
    return Contains(sceneName, "Debug");
}

void DisplayLevelGoal::Update() {
    // After the first Start of the scene: the level has been prepared and its coins counted.
    if (!built) Build();
}

void DisplayLevelGoal::Build() {
    built = true;
    GameManager* manager = GameManager::instance.Get();
    std::shared_ptr<LevelProgress> shown = level;
    if (!shown && manager && manager->activeUserData && !manager->LevelProgressList().empty()) {
        shown = manager->GetActiveLevelProgress();
    }
    Row row(gameObject());
    if (IsDebuggingLevel(shown.get(), engine().ActiveSceneName())) {
        row.Words("Fix Text", Tr(fixText), 196);
        row.Space(kGap);
    }
    row.Picture("Flag", "condition-finish", 46);
    const int coins = manager && manager->activeUserData ? manager->NumberOfStarsOnLevel() : 0;
    const int diamonds = manager && manager->activeUserData ? manager->NumberOfDiamondsOnLevel() : 0;
    if (coins > 0) {
        row.Space(kGap);
        row.Picture("Coin", "condition-coin", 36);
        row.Words("Coin Count", "x" + std::to_string(coins), 38);
    }
    if (diamonds > 0) {
        row.Space(kGap);
        row.Picture("Diamond", "condition-diamond", 36);
        row.Words("Diamond Count", "x" + std::to_string(diamonds), 38);
    }
    if (shown && shown->MovesTarget > 0) {
        // Three stars for a program of at most this many blocks.
        row.Space(2 * kGap);
        for (const char* star : {"Star 1", "Star 2", "Star 3"}) row.Picture(star, "star", 26, kGold);
        row.Words("Blocks Count", std::to_string(shown->MovesTarget), 30);
        row.Picture("Blocks", "goal-blocks", 46);
    }
    if (auto* rect = GetComponent<RectTransform>()) rect->SetWidth(row.End());
}

}  // namespace zimbly
