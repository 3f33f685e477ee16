#include "scenes/LevelSceneNavigation.h"

#include "effects/GradientBackgroundCameraCustom.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Scene.h"
#include "engine/ui/Popup.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "menus/DisplayLevelName.h"
#include "menus/DisplayLevelNumber.h"
#include "menus/DisplayStarTotal.h"
#include "menus/DisplayTopicHeading.h"
#include "menus/HideAndShow.h"
#include "menus/HideAndShowNextPageButton.h"
#include "menus/LevelCompleteNextButton.h"
#include "menus/LoadLevelSelect.h"
#include "menus/MenuButton.h"
#include "menus/MenuHelpers.h"
#include "menus/NextScene.h"
#include "menus/SamplerGoToScene.h"
#include "menus/SceneNames.h"
#include "menus/SkipScene.h"
#include "scenes/AccessWidgets.h"
#include "scenes/LevelScene.h"
#include "scenes/ScreenWidgets.h"
#include "scoring/LevelDataUploads.h"
#include "server/Keystile_Manager.h"
#include "sound/ReadAloud.h"
#include "sound/SoundPlayer.h"

namespace zimbly {

namespace {

using namespace ScreenWidgets;

// The gap at the top between the palette and the run controls, under the previous result.
constexpr float kInfoX = 192;
// The left and right edges of the world, between the palette and the Program box.
constexpr float kSideX = 585;

const Color kLabel = Color::FromBytes(255, 255, 255, 210);

// The administrators' buttons: small, as they are for grown-ups with a mouse, in a row just under
// the level's title panel, over the sky of the world where there is nothing to tap.
constexpr Vector2 kAdminButton{112, 36};
constexpr float kAdminGap = 6;
constexpr Vector2 kAdminRow{kInfoX, 186 - 59 - 8 - 18};

void AddGradient(Scene& scene) {
    GameObject* camera = scene.Find("Main Camera");
    if (!camera) return;
    auto& gradient = camera->AddComponent<GradientBackgroundCameraCustom>();
    // Without a course the level shows a clear sky.
    gradient.topColor = skyBlue;
    gradient.bottomColor = Color::FromBytes(0xF0, 0xF8, 0xFF);
}

// Beside the level's title: reads the topic, the title and what the level asks (its description,
// which the topic page shows) aloud.
void AddLevelSpeaker(Scene& scene, GameObject& info) {
    std::vector<Text*> texts;
    for (const char* name : {"Topic Heading", "Topic Sub Heading", "Level Title"}) {
        if (GameObject* found = info.Find(name)) texts.push_back(found->GetComponent<Text>());
    }
    GameObject* button = AccessWidgets::AddSpeakerButton(scene, &info, "Speaker Button", {-150, -26}, texts, 56);
    if (GameManager* manager = Helpers::LoggedInGameManager()) {
        if (auto level = manager->GetActiveLevelProgress()) button->GetComponent<ReadAloud>()->words = {level->LevelDescription};
    }
}

void AddLevelInfo(Scene& scene, GameObject* canvas) {
    GameObject* info = AddPanel(scene, canvas, "Level Info", {kInfoX, 186}, {230, 118}, kLabel);
    AddText(scene, info, "Topic Heading", {0, 42}, {220, 30}, "", 26).gameObject().AddComponent<DisplayTopicHeading>();
    AddText(scene, info, "Topic Sub Heading", {0, 14}, {220, 26}, "", 22)
        .gameObject()
        .AddComponent<DisplayTopicHeading>()
        .headingType = DisplayTopicHeading::HeadingType::SubHeading;
    AddText(scene, info, "Level Title", {-30, -26}, {150, 40}, "", 32).gameObject().AddComponent<DisplayLevelNumber>();
    AddText(scene, info, "Level Place", {70, -26}, {90, 30}, "", 22).gameObject().AddComponent<DisplayLevelName>();
    AddLevelSpeaker(scene, *info);

    GameObject* stars = AddPanel(scene, canvas, "Star Total", {-kSideX + 30, 20}, {150, 60}, kLabel);
    AddPanel(scene, stars, "Star", {-45, 0}, {44, 44}, Color::FromBytes(254, 207, 88), "star");
    AddText(scene, stars, "Star Total Text", {22, 0}, {96, 50}, "", 30).gameObject().AddComponent<DisplayStarTotal>();
}

void AddMenuButton(Scene& scene, GameObject* canvas, bool school) {
    GameObject* button = AddButton(scene, canvas, "Menu Button", {-kSideX + 5, 110}, {110, 80}, buttonBlue, Tr("Menu"), 34);
    if (school) {
        auto& menu = button->AddComponent<LoadLevelSelect>();
        button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(menu, &LoadLevelSelect::LoadMenu);
        return;
    }
    auto& menu = button->AddComponent<SamplerGoToScene>();
    menu.sceneToLoad = SceneNames::SamplerLevelSelect;
    button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(menu, &SamplerGoToScene::LoadTheScene);
}

// The loading scene that opens the level a navigation control reaches.
const char* LoadingSceneOf(bool school) { return school ? SceneNames::LoadingGame : SceneNames::SamplerLoadingGame; }

// A previous or next level button; returns it.
GameObject* AddLevelArrow(Scene& scene, GameObject* canvas, bool next, bool school) {
    GameObject* button = AddButton(scene, canvas, next ? "Next Level Button" : "Previous Level Button",
                                   {next ? kSideX : -kSideX, next ? 20.0f : -80.0f}, {80, 100}, easyGreen,
                                   next ? ">" : "<", 70);
    auto& flow = button->AddComponent<NextScene>();
    flow.buttonType = next ? NextScene::ButtonType::Next : NextScene::ButtonType::Previous;
    flow.loadingScene = LoadingSceneOf(school);
    auto& rules = button->AddComponent<HideAndShow>();
    rules.buttonType = next ? HideAndShow::ButtonType::Next : HideAndShow::ButtonType::Previous;
    // A pupil may go back to levels played and on from a level with a result.
    rules.shouldAlwaysHide = false;
    button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(flow, &NextScene::OnPointerClick);
    return button;
}

void AddSkipButton(Scene& scene, GameObject* canvas, bool next, bool school) {
    GameObject* button = AddButton(scene, canvas, next ? "Skip Next Button" : "Skip Previous Button",
                                   {next ? kSideX - 90 : -kSideX + 90, next ? 20.0f : -80.0f}, {80, 70}, hardOrange,
                                   next ? ">>" : "<<", 44);
    auto& skip = button->AddComponent<SkipScene>();
    skip.buttonType = next ? SkipScene::ButtonType::Next : SkipScene::ButtonType::Previous;
    skip.loadingScene = LoadingSceneOf(school);
    button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(skip, &SkipScene::OnPointerClick);
}

// The way on from the course's last level. It shows there once the level has a result (a first
// result is followed by the result popup's own way to the certificate), and leads on to the
// challenge levels elsewhere when a topic has them.
void AddCertificateButton(Scene& scene, GameObject* canvas, GameObject* nextLevelButton, bool school) {
    GameObject* button = AddButton(scene, canvas, "Next Page Button", {470, 120}, {220, 80}, hardOrange,
                                   school ? Tr("Challenges") : Tr("Finish!"), school ? 36 : 44);
    auto& nextPage = button->AddComponent<HideAndShowNextPageButton>();
    nextPage.nextLevelButton = nextLevelButton;
    if (school) {
        // In the school edition the button stands before a topic's challenge levels; a tap says how
        // many stars are still missing, here, where the button was.
        // Between the speed button above and the skip button below, right of the level's title.
        GameObject* note = AddPanel(scene, canvas, "Challenge Message", {470, 112}, {320, 110}, kLabel);
        nextPage.heading = &AddText(scene, note, "Heading", {0, 34}, {310, 32}, "", 26, hardOrange);
        nextPage.message = &AddText(scene, note, "Message", {0, -14}, {304, 70}, "", 18);
        note->SetActive(false);
        auto& menuButton = *button->GetComponent<MenuButton>();
        menuButton.onClick = [page = ObjectRef<HideAndShowNextPageButton>(nextPage), shown = ObjectRef<GameObject>(note)] {
            SoundPlayer::PlayClickButton();
            if (shown) shown->SetActive(true);
            if (page) page->OnPointerClick();
        };
        return;
    }
    button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(nextPage, &HideAndShowNextPageButton::OnPointerClick);
    if (GameManager* manager = Helpers::LoggedInGameManager()) {
        const int last = static_cast<int>(manager->LevelProgressList().size()) - 1;
        auto level = Helpers::LevelAt(last);
        if (manager->LevelIndex() == last && level && level->Score == 0) button->SetActive(false);
    }
}

// The administrators' row. Each button hides itself for everybody else.
void AddAdministratorButtons(Scene& scene, GameObject* canvas) {
    const Color grey = Color::FromBytes(120, 124, 140, 230);
    GameObject* row = AddRect(scene, canvas, "Administrator Buttons", kAdminRow, {3 * kAdminButton.x + 2 * kAdminGap, kAdminButton.y});
    auto add = [&](const char* name, float x, const char* label) {
        return AddButton(scene, row, name, {x, 0}, kAdminButton, grey, Tr(label), 18);
    };
    const float step = kAdminButton.x + kAdminGap;
    GameObject* solution = add("Upload Solution Button", -step, Translatable("Save solution"));
    auto& uploadSolution = solution->AddComponent<UpdateSolutionInDatabase>();
    solution->GetComponent<MenuButton>()->onClick = MenuButton::Calls(uploadSolution, &UpdateSolutionInDatabase::ButtonClicked);
    GameObject* camera = add("Upload Camera Button", 0, Translatable("Save camera"));
    auto& uploadCamera = camera->AddComponent<UpdateCameraInDatabase>();
    camera->GetComponent<MenuButton>()->onClick = MenuButton::Calls(uploadCamera, &UpdateCameraInDatabase::ButtonClicked);
    GameObject* result = add("Test Result Button", step, Translatable("Test result"));
    auto& testResult = result->AddComponent<SaveProgressDataScript>();
    result->GetComponent<MenuButton>()->onClick = MenuButton::Calls(testResult, &SaveProgressDataScript::SendProgressData);
}

}  // namespace

void BuildLevelNavigation(Scene& scene, GameObject* canvas) {
    const bool school = IsSchoolEdition(scene.GetEngine());
    AddGradient(scene);
    AddLevelInfo(scene, canvas);
    AddMenuButton(scene, canvas, school);
    AddLevelArrow(scene, canvas, false, school);
    GameObject* next = AddLevelArrow(scene, canvas, true, school);
    AddSkipButton(scene, canvas, false, school);
    AddSkipButton(scene, canvas, true, school);
    AddCertificateButton(scene, canvas, next, school);
    if (school) {
        // The position save, the result's upload and the administrators' corrections go through it.
        scene.CreateObject("Keystile")->AddComponent<KeystileAsset::Keystile_Manager>();
        AddAdministratorButtons(scene, canvas);
    }
}

void AddLevelCompleteControls(Scene& scene, GameObject& popup) {
    std::vector<Text*> result;
    for (const char* name : {"Heading", "Verdict"}) {
        if (GameObject* found = popup.Find(name)) result.push_back(found->GetComponent<Text>());
    }
    AccessWidgets::AddSpeakerButton(scene, &popup, "Speaker Button", {320, 165}, result);

    GameObject* again = AddButton(scene, &popup, "Try Again Button", {-150, -160}, {220, 84}, buttonBlue, Tr("Again"), 40);
    again->GetComponent<MenuButton>()->onClick = [window = ObjectRef<Popup>(popup.GetComponent<Popup>())] {
        SoundPlayer::PlayClickButton();
        if (window) window->Close();
    };

    GameObject* next = AddButton(scene, &popup, "Next Level Button", {150, -160}, {220, 84}, easyGreen, ">", 64);
    auto& flow = next->AddComponent<LevelCompleteNextButton>();
    flow.loadingScene = LoadingSceneOf(IsSchoolEdition(scene.GetEngine()));
    // Checked when the popup starts, after the completion has stored the new score.
    next->AddComponent<HideAndShow>().shouldAlwaysHide = false;
    next->GetComponent<MenuButton>()->onClick = MenuButton::Calls<NextScene>(flow, &NextScene::OnPointerClick);
}

}  // namespace zimbly
