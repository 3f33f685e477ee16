#include "scenes/LevelScenePrediction.h"

#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game_state/GameTags.h"
#include "scenes/LevelScene.h"
#include "scenes/ScreenWidgets.h"
#include "scoring/StopPrediction.h"

namespace zimbly {

namespace {

// Under the palette's first row, left of the level's name: over the board's far side, where the
// sky is, and clear of the result popup's middle.
constexpr Vector2 kPanelAt{-262, 196};
constexpr Vector2 kPanelSize{500, 92};
constexpr int kFontSize = 32;

}  // namespace

void BuildLevelPrediction(Scene& scene, GameObject* canvas, std::shared_ptr<LevelProgress> level) {
    using namespace ScreenWidgets;
    const bool strong = Preferences::Current().highContrast;
    GameObject* panel = AddPanel(scene, canvas, "Prediction Panel", kPanelAt, kPanelSize,
                                 strong ? Color::White() : Color{1, 1, 1, 0.88f});
    if (auto* back = panel->GetComponent<Image>()) back->raycastTarget = false;
    Text& words = AddText(scene, panel, "Prediction Words", {0, 0}, {kPanelSize.x - 96, kPanelSize.y}, "", kFontSize,
                          strong ? Color::Black() : ink);
    words.raycastTarget = false;
    GameObject* star = AddPanel(scene, panel, "Prediction Star", {kPanelSize.x / 2 - 42, 0}, {52, 52}, Color::White(), "star");
    if (auto* picture = star->GetComponent<Image>()) picture->raycastTarget = false;
    star->SetActive(false);
    GameObject* keys = AddRect(scene, panel, "Prediction Keys", {0, 0}, kPanelSize);
    keys->SetActive(false);
    panel->SetActive(false);

    GameObject* holder = scene.CreateObject("Stop Prediction");
    // The level reset reaches the objects of a few tags; this one is among them.
    holder->tag = Tags::MoveableInterface;
    auto& prediction = holder->AddComponent<StopPrediction>();
    prediction.level = std::move(level);
    prediction.schoolEdition = IsSchoolEdition(scene.GetEngine());
    prediction.words = &words;
    prediction.panel = panel;
    prediction.stillStar = star;
    prediction.keys = keys;
}

}  // namespace zimbly
