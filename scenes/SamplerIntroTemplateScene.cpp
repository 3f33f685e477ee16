#include "scenes/SamplerIntroTemplateScene.h"

#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "game_state/Loader.h"
#include "menus/ChangeBackgroundColour.h"
#include "menus/ChangeTextColor.h"
#include "menus/DisplayTopicDescription.h"
#include "menus/DisplayTopicHeading.h"
#include "menus/MenuButton.h"
#include "menus/MenuHelpers.h"
#include "menus/NextSceneFromTopicPage.h"
#include "menus/SamplerGoToScene.h"
#include "menus/SceneNames.h"
#include "scenes/AccessWidgets.h"
#include "scenes/SamplerBackdrops.h"
#include "scenes/ScreenWidgets.h"

#include <string>

namespace zimbly {

namespace {

using namespace ScreenWidgets;

// The topic's heading text, which keeps readable over the topic's colour.
Text& AddHeading(Scene& scene, GameObject* canvas, const char* name, Vector2 position, int fontSize,
                 DisplayTopicHeading::HeadingType type) {
    Text& text = AddText(scene, canvas, name, position, {1100, fontSize + 20.0f}, "", fontSize);
    text.gameObject().tag = Tags::InterfaceText;
    text.gameObject().AddComponent<DisplayTopicHeading>().headingType = type;
    text.gameObject().AddComponent<ChangeTextColor>();
    return text;
}

// The topic's little world. It shows what the page's words speak of: the hard course opens with
// the pick-up page over its first slide, whose world has no coins, so an introduction named
// after a command takes the world of that command; any other takes its topic slide's.
int BackdropForPage() {
    GameManager* manager = GameManager::instance.Get();
    if (!manager || !manager->activeUserData) return 0;
    auto level = Helpers::LevelAt(manager->LevelIndex());
    if (!level) return 0;
    const std::string& page = level->LevelFilename;
    struct Match {
        const char* name;
        int slide;
    };
    for (const Match& match : {Match{"Intro-Walking", 0}, Match{"Intro-Turning", 1}, Match{"Intro-Pickup", 2},
                               Match{"Intro-Debug", 3}, Match{"Intro-Loop", 4}}) {
        if (page.find(match.name) != std::string::npos) return match.slide;
    }
    return level->TopicIndex % SamplerBackdrops::certificateSlide;
}

// The page itself; the two editions differ in where it leads: `loadingScene` before a level and
// `levelSelectScene`, the way back to the menu.
void BuildTopicPage(Scene& scene, const char* loadingScene, const char* levelSelectScene) {
    scene.CreateObject("Loader")->AddComponent<Loader>();
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = Tags::MainCamera;
    SamplerBackdrops::PlaceRaisedBackdropCamera(*camera);
    camera->AddComponent<Camera>();
    camera->AddComponent<ChangeBackgroundColour>();
    SamplerBackdrops::BuildBackdrop(scene, nullptr, BackdropForPage());

    // By keys: on to the video first, then the menu and the speaker.
    AddEventSystem(scene)->GetComponent<KeyboardFocus>()->areas = {{"Continue Button"}};
    GameObject* canvas = AddCanvas(scene, "Canvas");
    Text& mainHeading = AddHeading(scene, canvas, "Main Heading", {0, 300}, 72, DisplayTopicHeading::HeadingType::MainHeading);
    Text& subHeading = AddHeading(scene, canvas, "Sub Heading", {0, 238}, 48, DisplayTopicHeading::HeadingType::SubHeading);
    GameObject* card = AddPanel(scene, canvas, "Description Card", {0, 135}, {1100, 100}, paper);
    Text& description = AddText(scene, card, "Description", {0, 0}, {1070, 90}, "", 28);
    description.gameObject().AddComponent<DisplayTopicDescription>();
    // Beside the card, in the margin at its right: the page's words, read aloud.
    AccessWidgets::AddSpeakerButton(scene, canvas, "Speaker Button", {595, 135}, {&mainHeading, &subHeading, &description});

    GameObject* button = AddButton(scene, canvas, "Continue Button", {0, -255}, {380, 120}, easyGreen, Tr("Continue"), 56);
    GameObject* padlock = AddPanel(scene, button, "Padlock", {150, 0}, {60, 60}, Color::White(), "padlock");
    auto& next = button->AddComponent<NextSceneFromTopicPage>();
    next.buttonText = button->Find("Text")->GetComponent<Text>();
    next.mainText = &description;
    next.padlockImage = padlock;
    next.loadingScene = loadingScene;
    next.levelSelectScene = levelSelectScene;
    button->GetComponent<MenuButton>()->onClick = MenuButton::Calls<NextScene>(next, &NextScene::OnPointerClick);

    GameObject* menuButton = AddButton(scene, canvas, "Menu Button", {-560, 300}, {140, 80}, buttonBlue, Tr("Menu"), 36);
    auto& goToMenu = menuButton->AddComponent<SamplerGoToScene>();
    goToMenu.sceneToLoad = levelSelectScene;
    menuButton->GetComponent<MenuButton>()->onClick = MenuButton::Calls(goToMenu, &SamplerGoToScene::LoadTheScene);
}

}  // namespace

void BuildSamplerIntroTemplate(Scene& scene) {
    BuildTopicPage(scene, SceneNames::SamplerLoadingGame, SceneNames::SamplerLevelSelect);
}

void BuildIntroTemplate(Scene& scene) { BuildTopicPage(scene, SceneNames::LoadingGame, SceneNames::LoadingLevelSelect); }

}  // namespace zimbly
