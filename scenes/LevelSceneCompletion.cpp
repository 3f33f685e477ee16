#include "scenes/LevelSceneCompletion.h"

#include "engine/Color.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "editor/LevelEditor.h"
#include "game_state/GameTags.h"
#include "scenes/LevelScene.h"
#include "scenes/LevelSceneNavigation.h"
#include "game_state/GameManager.h"
#include "menus/DisplayStarTotal.h"
#include "menus/HideAndShow.h"
#include "menus/HideAndShowNextPageButton.h"
#include "menus/MenuHelpers.h"
#include "scoring/DisplayPreviousRating.h"
#include "scoring/DisplayScore.h"
#include "scoring/FinishDetector.h"
#include "scoring/LevelCompleteDetector.h"
#include "scoring/LevelCompletePopup.h"
#include "scoring/LevelCompletePopupOpener.h"
#include "scoring/SamplerLevelCompleteDetector.h"
#include "scoring/SendDataPanel.h"

#include <memory>
#include <string>
#include <vector>

namespace zimbly {

namespace {

const Vector2 kPanelSize{380, 72};
// Above the top edge of the 720-unit canvas, out of view; the panel jumps to (0, 0) to be seen.
const Vector2 kPanelRest{0, 360 + kPanelSize.y};

// Every object tagged as a finish tile, also in the layout variants that are not shown yet.
void CollectFinishTiles(GameObject& object, std::vector<GameObject*>& found) {
    if (object.CompareTag(Tags::TileFinish)) found.push_back(&object);
    for (GameObject* child : object.Children()) CollectFinishTiles(*child, found);
}

void AddFinishDetectors(Scene& scene) {
    // The school edition stores results on its server, whether or not someone is logged in yet.
    const bool school = IsSchoolEdition(scene.GetEngine());
    std::vector<GameObject*> finishes;
    for (GameObject* root : scene.RootObjects()) CollectFinishTiles(*root, finishes);
    for (GameObject* finish : finishes) {
        if (school) {
            finish->AddComponent<LevelCompleteDetector>();
        } else {
            finish->AddComponent<SamplerLevelCompleteDetector>();
        }
    }
}

// Where the panel is seen: its (0, 0) is this place, over the Program and Function boxes at the
// bottom, so that "Saved!" covers neither the cat nor the flag on the board above them.
const Vector2 kPanelPlace{0, LevelEditorLayout::boxY};

void BuildSendDataPanel(Scene& scene, GameObject* canvas) {
    GameObject* place = scene.CreateObject("Send Data Place", canvas);
    place->AddComponent<RectTransform>().SetAnchoredPosition(kPanelPlace);
    GameObject* panel = scene.CreateObject("Send Data Panel", place);
    auto& rect = panel->AddComponent<RectTransform>();
    rect.SetSizeDelta(kPanelSize);
    // The resting place is the canvas's point, measured from the place.
    rect.SetAnchoredPosition(kPanelRest - kPanelPlace);
    panel->AddComponent<Image>().color = Color::FromBytes(255, 255, 255, 235);
    GameObject* label = scene.CreateObject("Text", panel);
    label->AddComponent<RectTransform>().SetSizeDelta(kPanelSize);
    Text& text = label->AddComponent<Text>();
    text.fontSize = 34;
    text.color = Color::FromBytes(60, 60, 80);
    panel->AddComponent<SendDataPanel>().sendDataText = &text;

    auto& opener = panel->AddComponent<LevelCompletePopupOpener>();
    opener.popupTemplate = std::string(LevelCompletePopup::templateName);
    opener.canvas = canvas;
}

// Under the previous-result stars, when the scene has them.
void BuildStarTotal(Scene& scene, GameObject* canvas) {
    GameObject* rating = scene.Find("Previous Rating");
    GameObject* total = scene.CreateObject("Score Total", rating ? rating : canvas);
    auto& rect = total->AddComponent<RectTransform>();
    rect.SetSizeDelta({220, 30});
    rect.SetAnchoredPosition({0, -46});
    Text& text = total->AddComponent<Text>();
    text.fontSize = 28;
    text.color = Color::FromBytes(60, 60, 80);
    total->AddComponent<DisplayScore>();
}

template <typename T>
void CollectComponents(GameObject& object, std::vector<ObjectRef<T>>& found) {
    if (T* component = object.GetComponent<T>()) found.emplace_back(component);
    for (GameObject* child : object.Children()) CollectComponents(*child, found);
}

}  // namespace

void ShowEachResultAtOnce(Scene& scene) {
    struct Displays {
        // Hidden objects too: the level buttons may be hidden until the level has a result.
        std::vector<ObjectRef<HideAndShow>> levelButtons;
        std::vector<ObjectRef<DisplayPreviousRating>> stars;
        std::vector<ObjectRef<DisplayScore>> scores;
        std::vector<ObjectRef<DisplayStarTotal>> totals;
        ObjectRef<GameObject> certificateButton;
    };
    auto displays = std::make_shared<Displays>();
    std::vector<ObjectRef<FinishDetector>> detectors;
    for (GameObject* root : scene.RootObjects()) {
        CollectComponents(*root, displays->levelButtons);
        CollectComponents(*root, displays->stars);
        CollectComponents(*root, displays->scores);
        CollectComponents(*root, displays->totals);
        CollectComponents(*root, detectors);
        std::vector<ObjectRef<HideAndShowNextPageButton>> certificate;
        CollectComponents(*root, certificate);
        if (!certificate.empty()) displays->certificateButton = &certificate.front()->gameObject();
    }
    for (const ObjectRef<FinishDetector>& detector : detectors) {
        detector->onResultStored = [displays] {
            for (auto& button : displays->levelButtons) {
                if (button) button->ApplyRules();
            }
            for (auto& stars : displays->stars) {
                if (stars) stars->ShowStars();
            }
            for (auto& score : displays->scores) {
                if (score) score->ShowScore();
            }
            for (auto& total : displays->totals) {
                if (total) total->ShowStarTotal();
            }
            // The course's last level: its first result opens the way to the certificate.
            GameManager* manager = Helpers::LoggedInGameManager();
            if (displays->certificateButton && manager && manager->isSamplerVersion) {
                const int last = static_cast<int>(manager->LevelProgressList().size()) - 1;
                auto level = Helpers::LevelAt(last);
                if (manager->LevelIndex() == last && level && level->Score > 0) displays->certificateButton->SetActive(true);
            }
        };
    }
}

void BuildLevelCompletion(Scene& scene, GameObject* canvas) {
    TemplateRegistry& templates = scene.GetEngine().Templates();
    if (!templates.Contains(LevelCompletePopup::templateName)) {
        LevelCompletePopup::RegisterTemplate(templates, AddLevelCompleteControls);
    }
    AddFinishDetectors(scene);
    BuildSendDataPanel(scene, canvas);
    BuildStarTotal(scene, canvas);
}

}  // namespace zimbly
