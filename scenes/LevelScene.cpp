#include "scenes/LevelScene.h"

#include "editor/CommandTemplates.h"
#include "editor/DetermineActiveCommands.h"
#include "editor/EditHistory.h"
#include "editor/KeyboardPlay.h"
#include "editor/LevelEditor.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/Scene.h"
#include "engine/SceneRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "execution/Counter.h"
#include "execution/ResetOrReloadLevel.h"
#include "execution/RobotChoices.h"
#include "execution/RunProgram.h"
#include "execution/StepProgram.h"
#include "execution/TogglePlayButton.h"
#include "execution/ToggleSpeedButton.h"
#include "execution/ToggleSprite.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "game_state/Loader.h"
#include "menus/LevelManager.h"
#include "menus/SceneNames.h"
#include "presentation/CatModel.h"
#include "scenes/LevelSceneCompletion.h"
#include "scenes/LevelSceneNavigation.h"
#include "scenes/LevelSceneReactions.h"
#include "scenes/LevelScenePrediction.h"
#include "scenes/ReplayScene.h"
#include "scoring/DisplayLevelGoal.h"
#include "scoring/DisplayPreviousRating.h"
#include "sound/SoundPlayer.h"
#include "world/LevelWorldBuilder.h"
#include "world/LevelFileParser.h"
#include "world/LayoutManager.h"
#include "world/SetCamera.h"
#include "execution/RobotControls.h"
#include "world/CameraViewpoints.h"
#include "world/CameraZoom.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace zimbly {

namespace {

// The screen, in interface units: x from -640 (left) to 640, y from -360 (bottom) to 360.
constexpr float kMargin = 10;
constexpr float kLeft = -levelCanvasWidth / 2 + kMargin;
constexpr float kRight = levelCanvasWidth / 2 - kMargin;
constexpr float kTop = levelCanvasHeight / 2 - kMargin;

// The boxes along the bottom are the editor's (editor/LevelEditor.h): the Program box at the left,
// the Function box beside it.
constexpr float kBoxY = LevelEditorLayout::boxY;
constexpr float kBoxHeight = LevelEditorLayout::boxHeight;
constexpr float kFunctionLeft = LevelEditorLayout::functionLeft;
// The arrows run just above the top edge of the boxes, pointing down at the running command, the
// titles above them. An arrow is large and bright: a child follows it while the program runs.
constexpr Vector2 kIndicatorSize{40, 40};
constexpr float kIndicatorY = kBoxY + kBoxHeight / 2 + kIndicatorSize.y / 2 - 4;
constexpr float kTitleY = kBoxY + kBoxHeight / 2 + 42;
constexpr Vector2 kTitleSize{150, 32};
// The zoom buttons' row: above the c display (kTitleY + 26 .. kTitleY + 78), under the
// next-level button (from y = -30).
constexpr float kZoomButtonY = kTitleY + 116;
constexpr int kTitleFontSize = 24;

// Tiles of room round the board in the camera's framing.
constexpr float kBoardMargin = 2.5f;

// The controls at the top right, large enough for a child's thumb.
constexpr float kRunButtonSize = 110;
constexpr float kButtonSize = 90;
constexpr float kButtonGap = 14;
constexpr float kZoomButtonSize = 60;
constexpr float kZoomButtonGap = 10;

// Sprite names in the renderer's atlas.
constexpr const char* kRunSprite = "button-run";
constexpr const char* kPauseSprite = "button-pause";
constexpr const char* kResetSprite = "button-reset";
constexpr const char* kStepSprite = "button-step";
constexpr const char* kReloadSprite = "button-reload";
constexpr const char* kSpeedSprite = "button-speed";
constexpr const char* kIndicatorSprite = "indicator-arrow";
constexpr const char* kVariableSprite = "variable-c";
constexpr const char* kStarSprite = "star";
constexpr const char* kZoomInSprite = "button-zoom-in";
constexpr const char* kZoomOutSprite = "button-zoom-out";

const Color kTitleColour = Color::FromBytes(60, 60, 80);
// Titles sit over the 3D view, whatever the topic's background: dark text on a light label.
const Color kTitleBackground = Color::FromBytes(255, 255, 255, 210);
const Color kButtonColour = Color::FromBytes(255, 255, 255);

RectTransform& AddRect(GameObject& object, Vector2 position, Vector2 size, Vector2 pivot = {0.5f, 0.5f}) {
    auto& rect = object.AddComponent<RectTransform>();
    rect.pivot = pivot;
    rect.SetSizeDelta(size);
    rect.SetAnchoredPosition(position);
    return rect;
}

GameObject* AddImage(Scene& scene, GameObject* parent, std::string_view name, Vector2 position, Vector2 size,
                     const char* sprite, Color colour = Color::White(), Vector2 pivot = {0.5f, 0.5f}) {
    GameObject* object = scene.CreateObject(name, parent);
    AddRect(*object, position, size, pivot);
    auto& image = object->AddComponent<Image>();
    image.sprite = sprite;
    image.color = colour;
    return object;
}

Text& AddText(Scene& scene, GameObject* parent, std::string_view name, Vector2 position, Vector2 size,
              std::string text, int fontSize, Vector2 pivot = {0.5f, 0.5f}) {
    GameObject* object = scene.CreateObject(name, parent);
    AddRect(*object, position, size, pivot);
    auto& label = object->AddComponent<Text>();
    label.text = std::move(text);
    label.fontSize = fontSize;
    label.color = Preferences::Current().highContrast ? Color::Black() : kTitleColour;
    return label;
}

// The templates a level scene needs, registered once per engine.
void RegisterTemplates(Engine& engine) {
    TemplateRegistry& templates = engine.Templates();
    if (!templates.Contains(GameManager::templateName)) GameManager::RegisterTemplate(templates);
    if (!templates.Contains(SoundPlayer::templateName)) SoundPlayer::RegisterTemplate(templates);
    RegisterCommandTemplates(templates);
}

// ---------------------------------------------------------------------------------------------
// The areas of the screen.

// The main camera (the level's presentation places it) and the level's world, with the run's
// own components on the robot (its conditions and its pointer controls) and on the counter signs.
void BuildWorld(Scene& scene, const LevelSceneOptions& options) {
    GameObject* cameraObject = scene.CreateObject("Main Camera");
    cameraObject->tag = std::string(Tags::MainCamera);
    Camera& camera = cameraObject->AddComponent<Camera>();

    Result<LevelWorld> file = options.world ? Result<LevelWorld>(*options.world) : LoadLevelFile(options.levelFile.string());
    if (!file) {
        Log::Error("Level scene: the world of " + options.levelFile.string() + " cannot be built:\n" + file.error());
        return;
    }
    // The board fills the middle of the screen between the palette and the boxes, from whichever
    // viewpoint the record names.
    camera.fieldOfView = FieldOfViewToFrame(file->rows, file->columns, kBoardMargin);
    // On a big board the camera comes closer to the cat.
    auto& zoom = cameraObject->AddComponent<CameraZoom>();
    zoom.rows = file->rows;
    zoom.columns = file->columns;
    zoom.margin = kBoardMargin;
    zoom.catSize = CatModel::drawnSize;
    Result<LevelWorldObjects> world = BuildLevelWorld(scene, *file);
    // The school edition takes these from the game state's active level; a replay has none.
    if (options.replay && options.level) {
        if (world->layouts) world->layouts->layoutToUse = options.level->Layout;
        SetCamera* viewpoint = world->presentation ? world->presentation->GetComponent<SetCamera>() : nullptr;
        if (viewpoint && options.level->Camera >= 0 && options.level->Camera <= 3) viewpoint->cameraIndex = options.level->Camera;
    }
    if (world->robot) {
        world->robot->AddComponent<RobotChoices>();
        world->robot->AddComponent<RobotControls>();
    }
    for (const LevelWorldObjects::CounterSign& sign : world->counters) {
        if (!sign.object) continue;
        auto& counter = sign.object->AddComponent<Counter>();
        counter.startValue = sign.startValue;
        counter.isRandomNumber = sign.isRandomNumber;
    }
}

GameObject* BuildCanvas(Scene& scene) {
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();
    AddRect(*canvas, {0, 0}, {levelCanvasWidth, levelCanvasHeight});
    return canvas;
}

// The editor (the editor area with the Program and Function boxes, the palette at the top left),
// and each box's title and arrow.
LevelEditor BuildProgramArea(Scene& scene, GameObject* canvas, bool replay) {
    LevelEditor editor = BuildLevelEditor(scene, canvas);
    struct Place {
        float left;
        const char* title;
    };
    for (const Place& place : {Place{kLeft, Translatable("Program")}, Place{kFunctionLeft, Translatable("Function")}}) {
        Text& title = AddText(scene, canvas, std::string("Title ") + place.title, {place.left, kTitleY}, kTitleSize,
                              Tr(place.title), kTitleFontSize, {0, 0.5f});
        title.gameObject().AddComponent<Image>().color = Preferences::Current().highContrast ? Color::White() : kTitleBackground;
        // The arrow starts out of view; it points at the running command along x only.
        AddImage(scene, canvas, std::string(place.title) + " Indicator", {-1000, kIndicatorY}, kIndicatorSize,
                 kIndicatorSprite);
    }
    if (!replay) BuildEditHistory(scene, canvas, kTitleY - 4);
    return editor;
}

// The run button, the step button and the reset button in a row at the top right, the speed
// button under the run button.
void BuildControls(Scene& scene, GameObject* canvas) {
    const float runX = kRight - kRunButtonSize / 2;
    const float rowY = kTop - kRunButtonSize / 2;

    GameObject* run = AddImage(scene, canvas, "Execute Button", {runX, rowY}, {kRunButtonSize, kRunButtonSize},
                               kRunSprite, kButtonColour);
    run->AddComponent<RunProgram>();
    auto& pictures = run->AddComponent<TogglePlayButton>();
    pictures.pauseSprite = kPauseSprite;
    pictures.resetSprite = kResetSprite;

    const float stepX = runX - kRunButtonSize / 2 - kButtonGap - kButtonSize / 2;
    GameObject* step = AddImage(scene, canvas, "Step Button", {stepX, rowY}, {kButtonSize, kButtonSize},
                                kStepSprite, kButtonColour);
    step->AddComponent<CanvasGroup>();
    step->AddComponent<StepProgram>();

    const float resetX = stepX - kButtonSize - kButtonGap;
    GameObject* reset = AddImage(scene, canvas, "Reset Button", {resetX, rowY}, {kButtonSize, kButtonSize},
                                 kReloadSprite, kButtonColour);
    reset->AddComponent<ResetOrReloadLevel>();
    reset->AddComponent<ToggleSprite>().newSprite = kResetSprite;

    const Vector2 speedSize{kRunButtonSize, 56};
    GameObject* speed = AddImage(scene, canvas, "Speed Button", {runX, rowY - kRunButtonSize / 2 - kButtonGap - speedSize.y / 2},
                                 speedSize, kSpeedSprite, kButtonColour);
    speed->AddComponent<CanvasGroup>();
    // The picture's two triangles take the left half, the speed the right.
    AddText(scene, speed, "Text", {speedSize.x / 4 - 4, 2}, {speedSize.x / 2, speedSize.y}, "x1", 32).color = Color::White();
    speed->AddComponent<ToggleSpeedButton>();

    // The zoom buttons, smaller, side by side at the right between the c display above the
    // Function box and the next-level button; the camera shows them where it came closer.
    GameObject* cameraObject = scene.Find("Main Camera");
    auto* zoom = cameraObject ? cameraObject->GetComponent<CameraZoom>() : nullptr;
    struct ZoomButton {
        const char* name;
        const char* sprite;
        float factor;
        float x;
    };
    const float zoomInX = kRight - kZoomButtonSize / 2;
    for (const ZoomButton& place : {ZoomButton{"Zoom In Button", kZoomInSprite, CameraZoom::zoomStep, zoomInX},
                                    ZoomButton{"Zoom Out Button", kZoomOutSprite, 1 / CameraZoom::zoomStep,
                                               zoomInX - kZoomButtonSize - kZoomButtonGap}}) {
        GameObject* button = AddImage(scene, canvas, place.name, {place.x, kZoomButtonY},
                                      {kZoomButtonSize, kZoomButtonSize}, place.sprite, kButtonColour);
        button->AddComponent<CameraZoomButton>().factor = place.factor;
        if (zoom) zoom->zoomButtons.emplace_back(button);
    }
}

// The c display above the Function box and, between the palette and the buttons, the stars of
// the level's previous result.
void BuildStatus(Scene& scene, GameObject* canvas) {
    const Vector2 displaySize{150, 52};
    GameObject* display = AddImage(scene, canvas, "Show Variable c",
                                   {kRight - displaySize.x / 2, kTitleY + displaySize.y}, displaySize, kVariableSprite);
    AddText(scene, display, "Text", {0, 0}, displaySize, "c = ", 30).color = Color::White();

    const float ratingX = kLeft + LevelEditorLayout::paletteColumns * LevelEditorLayout::paletteCell + 110;
    GameObject* rating = scene.CreateObject("Previous Rating", canvas);
    AddRect(*rating, {ratingX, kTop - 40}, {196, 64});
    // The plate the stars stand on where the topic's colours would swallow them.
    auto& plate = rating->AddComponent<Image>();
    plate.raycastTarget = false;
    auto& stars = rating->AddComponent<DisplayPreviousRating>();
    stars.plate = plate;
    for (int i = 0; i < 3; ++i) {
        GameObject* star = AddImage(scene, rating, "Star " + std::to_string(i + 1),
                                    {-60.0f + 60.0f * static_cast<float>(i), 0}, {52, 52}, kStarSprite);
        stars.stars[static_cast<size_t>(i)] = star->GetComponent<Image>();
    }
}

// What the level asks for, in pictures, in the row of the box titles after the undo buttons.
DisplayLevelGoal& BuildGoal(Scene& scene, GameObject* canvas) {
    GameObject* goal = scene.CreateObject("Level Goal", canvas);
    AddRect(*goal, {EditHistoryLayout::rowEnd + 16, kTitleY - 4}, {0, DisplayLevelGoal::height}, {0, 0.5f});
    auto& label = goal->AddComponent<Image>();
    label.color = kTitleBackground;
    label.raycastTarget = false;
    return goal->AddComponent<DisplayLevelGoal>();
}

}  // namespace

void BuildLevelScene(Scene& scene, const LevelSceneOptions& options) {
    RegisterTemplates(scene.GetEngine());
    // First, so that the game state exists before anything else in the scene wakes.
    scene.CreateObject("Loader")->AddComponent<Loader>();
    // The level is prepared (InitLevel) before the palette's set-up starts, which may then clear
    // the Function box's flag for this level: components start in creation order.
    scene.CreateObject("LevelManager")->AddComponent<LevelManager>();
    BuildWorld(scene, options);
    GameObject* canvas = BuildCanvas(scene);
    LevelEditor editor = BuildProgramArea(scene, canvas, options.replay);
    // Over the editor and the palette, under every control built after it.
    if (options.replay) BuildReplayLock(scene, canvas, editor);
    BuildGoal(scene, canvas).level = options.level;
    BuildControls(scene, canvas);
    BuildStatus(scene, canvas);
    if (options.replay) BuildReplayBackdrop(scene, options.level.get());
    if (!options.replay) {
        BuildLevelCompletion(scene, canvas);
        BuildLevelNavigation(scene, canvas);
        BuildLevelReactions(scene, canvas, options.level);
        BuildLevelPrediction(scene, canvas, options.level);
        ShowEachResultAtOnce(scene);
        BuildKeyboardPlay(canvas);
    }

    // The palette's set-up fills the boxes when the scene starts.
    editor.boxes.reader->levelProgress = options.level;
    editor.boxes.reader->givenProgram = options.program;
}

bool IsSchoolEdition(Engine& engine) {
    GameManager* manager = GameManager::instance.Get();
    return manager && !manager->isSamplerVersion && engine.Scenes().IndexOf(SceneNames::LoadingGame) >= 0;
}

std::string LevelSceneName(const std::filesystem::path& levelFile) { return levelFile.stem().string(); }

int RegisterLevelScenes(SceneRegistry& scenes, const std::filesystem::path& levelsFolder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    for (std::filesystem::directory_iterator it(levelsFolder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".level") files.push_back(it->path());
    }
    if (error) {
        Log::Error("Level scenes: cannot read the folder " + levelsFolder.string() + ": " + error.message());
        return 0;
    }
    std::sort(files.begin(), files.end());
    int registered = 0;
    for (const std::filesystem::path& file : files) {
        const std::string name = LevelSceneName(file);
        if (scenes.IndexOf(name) != -1) continue;
        scenes.Register(name, [file](Scene& scene) {
            LevelSceneOptions options;
            options.levelFile = file;
            BuildLevelScene(scene, options);
        });
        ++registered;
    }
    return registered;
}

}  // namespace zimbly
