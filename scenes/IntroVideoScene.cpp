#include "scenes/IntroVideoScene.h"

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/video/VideoPlayer.h"
#include "game_state/GameTags.h"
#include "game_state/LevelRecords.h"
#include "game_state/Loader.h"
#include "game_state/SamplerLevelData.h"
#include "menus/LoadingAnimation.h"
#include "menus/MenuButton.h"
#include "menus/SamplerGoToScene.h"
#include "menus/SceneNames.h"
#include "menus/SetBackgroundColour.h"
#include "scenes/ScreenWidgets.h"
#include "video/DisplayVideoThumbnail.h"
#include "video/HideAndShowVideoControls.h"
#include "video/PlayTutorialVideo.h"
#include "video/StartTutorialVideo.h"
#include "video/VideoPlayPauseButton.h"
#include "video/VideoProgressBar.h"

#include <algorithm>

namespace zimbly {

namespace {

using namespace ScreenWidgets;

constexpr Color videoBlack = Color::FromBytes(20, 20, 28);

// A button back to the level select, under `parent` (whose place `at` is measured from), at the
// top-left corner of the screen where the other Sampler screens have theirs.
void AddMenuButton(Scene& scene, GameObject* parent, Vector2 parentAt) {
    GameObject* button = AddButton(scene, parent, "Menu Button", Vector2{-560, 300} - parentAt, {140, 80}, buttonBlue, "Menu", 36);
    auto& goToMenu = button->AddComponent<SamplerGoToScene>();
    goToMenu.sceneToLoad = SceneNames::SamplerLevelSelect;
    button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(goToMenu, &SamplerGoToScene::LoadTheScene);
}

// The video full screen with its loading circle.
PlayTutorialVideo& AddVideoSurface(Scene& scene, GameObject* canvas) {
    GameObject* surface = AddPanel(scene, canvas, "Video Surface", {0, 0}, {1280, 720}, Color::White());
    auto& player = surface->AddComponent<VideoPlayer>();
    auto& play = surface->AddComponent<PlayTutorialVideo>();
    play.videoPlayer = &player;
    play.loadingScene = SceneNames::SamplerLoadingGame;
    GameObject* circle = AddPanel(scene, surface, "Loading Circle", {0, 0}, {110, 110}, Color::FromBytes(255, 255, 255, 200));
    circle->AddComponent<LoadingAnimation>();
    circle->SetActive(false);
    play.circleLoader = circle;
    return play;
}

// The controls over the video, and the area under them whose tap shows or hides them.
void AddVideoControls(Scene& scene, GameObject* surface, VideoPlayer& player) {
    // A clear picture: it is not drawn, but it catches the pointer.
    GameObject* area = AddPanel(scene, surface, "Controls Area", {0, 0}, {1280, 720}, Color::Clear());
    auto& showHide = area->AddComponent<HideAndShowVideoControls>();
    area->AddComponent<MenuButton>().onClick = MenuButton::Calls(showHide, &HideAndShowVideoControls::OnPointerClick);

    constexpr Vector2 controlsAt{0, -300};
    GameObject* controls = AddPanel(scene, surface, "Video Controls", controlsAt, {1200, 110}, Color::FromBytes(0, 0, 0, 120));
    showHide.videoControls = controls;
    // The video shows a level with its own buttons: the way back comes and goes with the controls,
    // so that it never stands over the recorded level as if it were part of it.
    AddMenuButton(scene, controls, controlsAt);

    GameObject* button = AddPanel(scene, controls, "Play Pause Button", {-530, 0}, {90, 90}, buttonBlue, "play");
    auto& playPause = button->AddComponent<VideoPlayPauseButton>();
    playPause.videoPlayer = &player;
    playPause.pauseSprite = AddPanel(scene, button, "Pause Icon", {0, 0}, {90, 90}, buttonBlue, "pause");
    button->AddComponent<MenuButton>().onClick = MenuButton::Calls(playPause, &VideoPlayPauseButton::OnPointerClick);

    // The track behind, then the bar itself: filled as far as the video has played.
    AddPanel(scene, controls, "Progress Track", {60, 0}, {1000, 26}, Color::FromBytes(255, 255, 255, 90));
    GameObject* bar = AddPanel(scene, controls, "Progress Bar", {60, 0}, {1000, 26}, easyGreen);
    auto& fill = *bar->GetComponent<Image>();
    fill.type = Image::Type::Filled;
    fill.fillMethod = Image::FillMethod::Horizontal;
    fill.fillOrigin = Image::FillOrigin::LeftOrBottom;
    fill.fillAmount = 0;
    auto& progress = bar->AddComponent<VideoProgressBar>();
    progress.videoPlayer = &player;
    progress.progress = &fill;
}

// The thumbnail to tap, with the play symbol over it and the invitation under it.
void AddThumbnailPanel(Scene& scene, GameObject* canvas, GameObject* background, PlayTutorialVideo& play) {
    // 16:9 like the thumbnails, and clear of the menu button in the corner on a 4:3 screen too.
    constexpr Vector2 panelAt{0, 25};
    GameObject* panel = AddPanel(scene, canvas, "Thumbnail Panel", panelAt, {896, 504}, Color::White());
    auto& start = panel->AddComponent<StartTutorialVideo>();
    start.videoPanel = panel;
    start.videoRawImage = &play.gameObject();
    start.background = background;
    panel->AddComponent<DisplayVideoThumbnail>().thumbnails = TutorialThumbnailNames();
    panel->AddComponent<MenuButton>().onClick = MenuButton::Calls(start, &StartTutorialVideo::VideoClicked);
    AddPanel(scene, panel, "Play Icon", {0, 0}, {160, 160}, buttonBlue, "play");
    AddText(scene, panel, "Watch Text", {0, -297}, {900, 64}, "Tap to watch how it works!", 46);
    // Goes with the panel when the video starts.
    AddMenuButton(scene, panel, panelAt);
}

}  // namespace

std::vector<std::string> TutorialThumbnailNames() {
    std::vector<std::string> names;
    for (const auto* course : {&SamplerLevelData::courseEasy, &SamplerLevelData::courseHard}) {
        for (std::size_t i = 1; i < course->size(); ++i) {
            Result<LevelProgress> level = ParseLevelRecord((*course)[i], LevelRecordForm::Sampler);
            if (!level || level->LevelFilename.find("Intro-") == std::string::npos) continue;
            std::string name = DisplayVideoThumbnail::ThumbnailNameFor(level->LevelFilename);
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
        }
    }
    return names;
}

void BuildIntroVideo(Scene& scene) {
    scene.CreateObject("Loader")->AddComponent<Loader>();
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = Tags::MainCamera;
    camera->AddComponent<Camera>();
    camera->AddComponent<SetBackgroundColour>();

    AddEventSystem(scene);
    GameObject* canvas = AddCanvas(scene, "Canvas");
    GameObject* background = AddPanel(scene, canvas, "Video Background", {0, 0}, {1280, 720}, videoBlack);
    PlayTutorialVideo& play = AddVideoSurface(scene, canvas);
    AddVideoControls(scene, &play.gameObject(), *play.videoPlayer);
    AddThumbnailPanel(scene, canvas, background, play);
}

}  // namespace zimbly
