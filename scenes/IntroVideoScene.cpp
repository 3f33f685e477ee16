#include "scenes/IntroVideoScene.h"

#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Scene.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "engine/ui/KeyboardFocus.h"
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
#include "video/PlayLevelButton.h"
#include "video/PlayTutorialVideo.h"
#include "video/StartTutorialVideo.h"
#include "video/VideoPlayPauseButton.h"
#include "video/VideoProgressBar.h"

#include <algorithm>

namespace zimbly {

namespace {

using namespace ScreenWidgets;

constexpr Color videoBlack = Color::FromBytes(20, 20, 28);

// The video stands at the top of the screen, 16:9 and a little smaller than the screen, and its
// controls have the strip under it to themselves: the recorded level has its palette at the top
// and its boxes at the bottom, and no control may stand over a block the child is to follow.
constexpr Vector2 kVideoSize{1088, 612};
constexpr Vector2 kVideoAt{0, 360 - kVideoSize.y / 2};
constexpr float kStripY = (-360 + (360 - kVideoSize.y)) / 2;
// The top-left corner, where the other Sampler screens have their menu button.
constexpr Vector2 kCornerMenuAt{-560, 300};

// Where the scene leads: the loading scene before the level, and the way back to the menu.
struct VideoLinks {
    const char* loadingScene;
    const char* levelSelectScene;
};

// A button back to the level select at `at`, under `parent` (whose place `parentAt` is measured from).
void AddMenuButton(Scene& scene, GameObject* parent, Vector2 at, Vector2 parentAt, const VideoLinks& links) {
    GameObject* button = AddButton(scene, parent, "Menu Button", at - parentAt, {130, 80}, buttonBlue, Tr("Menu"), 36);
    auto& goToMenu = button->AddComponent<SamplerGoToScene>();
    goToMenu.sceneToLoad = links.levelSelectScene;
    button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(goToMenu, &SamplerGoToScene::LoadTheScene);
}

// The video full screen with its loading circle.
PlayTutorialVideo& AddVideoSurface(Scene& scene, GameObject* canvas, const VideoLinks& links) {
    GameObject* surface = AddPanel(scene, canvas, "Video Surface", kVideoAt, kVideoSize, Color::White());
    auto& player = surface->AddComponent<VideoPlayer>();
    auto& play = surface->AddComponent<PlayTutorialVideo>();
    play.videoPlayer = &player;
    play.loadingScene = links.loadingScene;
    GameObject* circle = AddPanel(scene, surface, "Loading Circle", {0, 0}, {110, 110}, Color::FromBytes(255, 255, 255, 200));
    circle->AddComponent<LoadingAnimation>();
    circle->SetActive(false);
    play.circleLoader = circle;
    return play;
}

// The controls over the video, and the area under them whose tap shows or hides them.
void AddVideoControls(Scene& scene, GameObject* surface, VideoPlayer& player, const VideoLinks& links) {
    // A clear picture: it is not drawn, but it catches the pointer.
    GameObject* area = AddPanel(scene, surface, "Controls Area", Vector2{0, 0} - kVideoAt, {1280, 720}, Color::Clear());
    auto& showHide = area->AddComponent<HideAndShowVideoControls>();
    area->AddComponent<MenuButton>().onClick = MenuButton::Calls(showHide, &HideAndShowVideoControls::OnPointerClick);

    // In the strip under the video, left of the way on to the level, which stays.
    const Vector2 controlsAt{0, kStripY};
    GameObject* controls = AddPanel(scene, surface, "Video Controls", controlsAt - kVideoAt, {1280, 720 - kVideoSize.y},
                                    Color::FromBytes(0, 0, 0, 120));
    showHide.videoControls = controls;
    AddMenuButton(scene, controls, {-565, kStripY}, controlsAt, links);

    GameObject* button = AddPanel(scene, controls, "Play Pause Button", {-440, 0}, {84, 84}, buttonBlue, "play");
    auto& playPause = button->AddComponent<VideoPlayPauseButton>();
    playPause.videoPlayer = &player;
    playPause.pauseSprite = AddPanel(scene, button, "Pause Icon", {0, 0}, {84, 84}, buttonBlue, "pause");
    button->AddComponent<MenuButton>().onClick = MenuButton::Calls(playPause, &VideoPlayPauseButton::OnPointerClick);

    // The track behind, then the bar itself: filled as far as the video has played.
    AddPanel(scene, controls, "Progress Track", {-60, 0}, {620, 26}, Color::FromBytes(255, 255, 255, 90));
    GameObject* bar = AddPanel(scene, controls, "Progress Bar", {-60, 0}, {620, 26}, easyGreen);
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
void AddThumbnailPanel(Scene& scene, GameObject* canvas, GameObject* background, PlayTutorialVideo& play,
                       const VideoLinks& links) {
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
    AddText(scene, panel, "Watch Text", {0, -297}, {640, 64}, Tr("Tap to watch how it works!"), 46);
    // Goes with the panel when the video starts.
    AddMenuButton(scene, panel, kCornerMenuAt, panelAt, links);
}

// The way on to the level, in the bottom-right corner over the thumbnail and the video alike.
void AddPlayLevelButton(Scene& scene, GameObject* canvas, PlayTutorialVideo& play) {
    GameObject* button = AddButton(scene, canvas, "Play Level Button", {470, kStripY}, {300, 84}, easyGreen,
                                   Tr(PlayLevelButton::label), 40);
    auto& playLevel = button->AddComponent<PlayLevelButton>();
    playLevel.playTutorialVideo = &play;
    button->GetComponent<MenuButton>()->onClick = MenuButton::Calls(playLevel, &PlayLevelButton::OnPointerClick);
}

void BuildVideoScene(Scene& scene, const VideoLinks& links) {
    scene.CreateObject("Loader")->AddComponent<Loader>();
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = Tags::MainCamera;
    camera->AddComponent<Camera>();
    camera->AddComponent<SetBackgroundColour>();

    // By keys: the video and the way on to the level first, then its controls.
    AddEventSystem(scene)->GetComponent<KeyboardFocus>()->areas = {{"Thumbnail Panel", "Play Level Button"}};
    GameObject* canvas = AddCanvas(scene, "Canvas");
    GameObject* background = AddPanel(scene, canvas, "Video Background", {0, 0}, {1280, 720}, videoBlack);
    PlayTutorialVideo& play = AddVideoSurface(scene, canvas, links);
    AddVideoControls(scene, &play.gameObject(), *play.videoPlayer, links);
    AddThumbnailPanel(scene, canvas, background, play, links);
    AddPlayLevelButton(scene, canvas, play);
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

void BuildIntroVideo(Scene& scene) { BuildVideoScene(scene, {SceneNames::SamplerLoadingGame, SceneNames::SamplerLevelSelect}); }

void BuildSchoolIntroVideo(Scene& scene) { BuildVideoScene(scene, {SceneNames::LoadingGame, SceneNames::LoadingLevelSelect}); }

}  // namespace zimbly
