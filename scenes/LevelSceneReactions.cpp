#include "scenes/LevelSceneReactions.h"

#include "engine/Color.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "execution/HintButton.h"
#include "game_state/GameTags.h"
#include "scoring/CatBubble.h"
#include "scoring/RunReactions.h"

#include <string>

namespace zimbly {

namespace {

const Color kInk = Color::FromBytes(60, 60, 80);
const Color kBubbleMarkColour = Color::FromBytes(255, 96, 64);
const Color kHintMarkColour = Color::FromBytes(255, 214, 0);
constexpr float kHintButtonSize = 80;
constexpr float kHintWordFontSize = 28;

RectTransform& AddRect(GameObject& object, Vector2 position, Vector2 size) {
    auto& rect = object.AddComponent<RectTransform>();
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
}

// A ring that lies over whatever it marks and never takes the pointer (an Outline is no target).
GameObject* Ring(Scene& scene, GameObject* canvas, std::string_view name, Color colour) {
    GameObject* ring = scene.CreateObject(name, canvas);
    AddRect(*ring, {0, 0}, {10, 10});
    auto& outline = ring->AddComponent<Outline>();
    outline.color = colour;
    outline.width = 12;
    outline.SetEnabled(false);
    return ring;
}

Text& Words(Scene& scene, GameObject* parent, Vector2 size, int fontSize) {
    GameObject* label = scene.CreateObject("Text", parent);
    AddRect(*label, {0, 0}, size);
    Text& text = label->AddComponent<Text>();
    text.fontSize = fontSize;
    text.color = kInk;
    text.raycastTarget = false;
    return text;
}

GameObject* FindTagged(GameObject& object, std::string_view tag) {
    if (object.CompareTag(tag)) return &object;
    for (GameObject* child : object.Children()) {
        if (GameObject* found = FindTagged(*child, tag)) return found;
    }
    return nullptr;
}

}  // namespace

void BuildLevelReactions(Scene& scene, GameObject* canvas, std::shared_ptr<LevelProgress> level) {
    GameObject* robot = nullptr;
    for (GameObject* root : scene.RootObjects()) {
        if ((robot = FindTagged(*root, Tags::Player))) break;
    }
    if (robot) robot->AddComponent<RunReactions>();

    // The hint button under the reset button, as large as a child's thumb; hidden until earned.
    Vector2 hintAt{340, 200};
    if (GameObject* reset = scene.Find("Reset Button")) {
        if (auto* rect = reset->GetComponent<RectTransform>()) {
            hintAt = rect->AnchoredPosition() - Vector2{0, rect->Height() / 2 + 14 + kHintButtonSize / 2};
        }
    }
    GameObject* hint = scene.CreateObject("Hint Button", canvas);
    AddRect(*hint, hintAt, {kHintButtonSize, kHintButtonSize});
    hint->AddComponent<Image>().sprite = "button-hint";
    auto& button = hint->AddComponent<HintButton>();
    button.level = std::move(level);
    GameObject* hintMark = Ring(scene, canvas, "Hint Mark", kHintMarkColour);
    Text& hintWords = Words(scene, hintMark, {420, 40}, static_cast<int>(kHintWordFontSize));
    hintWords.color = Color::FromBytes(40, 36, 48);
    hintWords.gameObject().AddComponent<Image>().color = Color::FromBytes(255, 244, 179, 240);
    hintWords.gameObject().GetComponent<Image>()->raycastTarget = false;
    button.mark = hintMark;

    // The bubble, over the editor and the board (created after them), under any popup.
    GameObject* bubbleMark = Ring(scene, canvas, "Bubble Mark", kBubbleMarkColour);
    GameObject* bubble = scene.CreateObject("Cat Bubble", canvas);
    AddRect(*bubble, {0, 0}, {200, CatBubble::height});
    auto& panel = bubble->AddComponent<Image>();
    panel.color = Color::White();
    panel.raycastTarget = false;
    GameObject* tail = scene.CreateObject("Tail", bubble);
    AddRect(*tail, {0, 0}, {34, 30});
    auto& tailImage = tail->AddComponent<Image>();
    tailImage.sprite = "bubble-tail";
    tailImage.raycastTarget = false;
    Words(scene, bubble, {200, CatBubble::height}, CatBubble::fontSize);
    bubble->AddComponent<CatBubble>().mark = bubbleMark;
}

}  // namespace zimbly
