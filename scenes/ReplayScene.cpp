/*
 * Turns the server's text answer into a scene that replays a stored program. ReadReplayAttempt
 * checks the text and yields an attempt or a reason; RegisterReplayScene checks the level's file
 * and registers a builder that hands file, record and program to BuildLevelScene with replay set.
 * BuildReplayBackdrop and BuildReplayLock adapt a scene that is already built: they look objects
 * up by name, so those must exist first. ReplayNote, placed on the lock, decides at start whether
 * the note appears.
 */
#include "scenes/ReplayScene.h"


#include "editor/DetermineActiveCommands.h"
#include "editor/LevelEditor.h"
#include "effects/GradientBackgroundCamera.h"
#include "engine/Color.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ObjectRef.h"
#include "engine/Scene.h"
#include "engine/SceneRegistry.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "game_state/Helpers.h"
#include "game_state/LevelRecords.h"
#include "scenes/LevelScene.h"
#include "scenes/ScreenWidgets.h"

#include <system_error>
#include <vector>

namespace zimbly {

namespace {

// Far more than the boxes hold (18 moves each, values and blocks included): a longer text is
// no attempt of this game.
constexpr std::size_t kMaxProgramBytes = 4096;

// Accepts 1 to 128 ASCII letters, digits, hyphens and underscores. The name becomes part of a file
// path, so a dot or a slash, as in "../a", is refused.
bool IsPlainName(std::string_view name) {
    if (name.empty() || name.size() > 128) return false;
    for (char c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
        if (!plain) return false;
    }
    return true;
}

// Shows the note when the editor's reader stopped early; it has read the program by now, as the
// palette was made before this object.
class ReplayNote : public Component {
public:
    ObjectRef<DetermineActiveCommands> reader;
    ObjectRef<GameObject> note;

protected:
    void Start() override {
        if (reader && note && !reader->startReading.Complete()) {
            // The log gets one warning per stop, while the screen shows a single note however many
            // there are.
            for (const ProgramReadingStop& stop : reader->startReading.stops) Log::Warning("Replay: " + stop.Describe());
            note->SetActive(true);
        }
    }
};

}  // namespace

Result<ReplayAttempt> ReadReplayAttempt(std::string_view answer) {
    using R = Result<ReplayAttempt>;
    std::vector<std::string_view> lines;
    // Splits at line feeds. A line feed at the very end adds no empty line, so "a\nb\nc" and
    // "a\nb\nc\n" both give three; an empty answer gives none.
    while (!answer.empty()) {
        const std::size_t end = answer.find('\n');
        lines.push_back(answer.substr(0, end));
        if (end == std::string_view::npos) break;
        answer.remove_prefix(end + 1);
    }
    constexpr std::string_view heads[] = {"Level ", "Program ", "Pupil "};
    // The count must be right before the loop below pairs lines with heads by index.
    if (lines.size() != std::size(heads)) return R::Failure("the server's answer is not an attempt");
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!lines[i].starts_with(heads[i])) return R::Failure("the server's answer is not an attempt");
        // The head goes with its space, leaving the bare record and program. The pupil's line is
        // checked for its head only; its number is not kept.
        lines[i].remove_prefix(heads[i].size());
    }
    auto level = ParseLevelRecord(lines[0], LevelRecordForm::Server);
    if (!level) return R::Failure("the attempt's level cannot be read: " + level.error());
    if (!IsPlainName(level->LevelFilename)) return R::Failure("the attempt's level has no usable name");
    if (lines[1].size() > kMaxProgramBytes) return R::Failure("the attempt's program is too long");
    ReplayAttempt attempt;
    attempt.level = std::move(*level);
    attempt.program = std::string(lines[1]);
    return attempt;
}

Status RegisterReplayScene(Engine& engine, const ReplayAttempt& attempt, const std::filesystem::path& levelsFolder) {
    const std::filesystem::path file = levelsFolder / (attempt.level.LevelFilename + ".level");
    std::error_code error;
    // The name is tested first, so a refused one never reaches the disk. With the error code
    // passed in, a failed lookup counts as a missing file instead of throwing.
    if (!IsPlainName(attempt.level.LevelFilename) || !std::filesystem::is_regular_file(file, error)) {
        return Status::Failure("this game has no level \"" + attempt.level.LevelFilename + "\"");
    }
    // The builder holds copies of the path and the attempt, since it runs on each opening, perhaps
    // after the caller's attempt is gone.
    engine.Scenes().Register(replaySceneName, [file, attempt](Scene& scene) {
        LevelSceneOptions options;
        options.levelFile = file;
        // A fresh record each time: nothing a run does to it outlives the scene.
        options.level = std::make_shared<LevelProgress>(attempt.level);
        options.program = attempt.program;
        options.replay = true;
        BuildLevelScene(scene, options);
    });
    return Success();
}

void BuildReplayBackdrop(Scene& scene, const LevelProgress* level) {
    // Done before the camera check, so the old rating is hidden even in a scene without a camera.
    if (GameObject* rating = scene.Find("Previous Rating")) rating->SetActive(false);
    GameObject* camera = scene.Find("Main Camera");
    if (!camera) return;
    auto& gradient = camera->AddComponent<GradientBackgroundCamera>();
    // The level scenes' own sky when the record's colours are no colours.
    gradient.topColor = ScreenWidgets::skyBlue;
    gradient.bottomColor = Color::FromBytes(0xF0, 0xF8, 0xFF);
    if (!level) return;
    Result<Color> top = Helpers::HexToColor(level->TopicColor);
    Result<Color> bottom = Helpers::HexToColor(level->TopicColor2);
    // Both colours or neither: if just one can be read, the default pair stays, so a topic colour
    // is never mixed with the default sky.
    if (top && bottom) {
        gradient.topColor = *top;
        gradient.bottomColor = *bottom;
    }
}

void BuildReplayLock(Scene& scene, GameObject* canvas, const LevelEditor& editor) {
    GameObject* lock = scene.CreateObject("Replay Lock", canvas);
    // The whole screen: whatever the palette's width or the boxes' sizes become. The controls are
    // made after it and so lie over it.
    auto& rect = lock->AddComponent<RectTransform>();
    rect.SetSizeDelta({levelCanvasWidth, levelCanvasHeight});
    auto& cover = lock->AddComponent<Image>();
    // Fully transparent, so the editor stays visible below, yet still a raycast target that
    // catches the pointer.
    cover.color = Color::FromBytes(255, 255, 255, 0);
    cover.raycastTarget = true;
    if (GameObject* solution = scene.Find("Show Solution Button")) solution->SetActive(false);

    GameObject* note = scene.CreateObject("Replay Note", lock);
    const Vector2 size{560, 56};
    auto& noteRect = note->AddComponent<RectTransform>();
    noteRect.SetSizeDelta(size);
    noteRect.SetAnchoredPosition({0, 150});
    note->AddComponent<Image>().color = Color::FromBytes(255, 243, 205, 235);
    GameObject* label = scene.CreateObject("Text", note);
    label->AddComponent<RectTransform>().SetSizeDelta(size);
    Text& text = label->AddComponent<Text>();
    text.text = Tr(ReplayTexts::partlyRead);
    text.fontSize = 26;
    text.color = Color::FromBytes(92, 59, 0);
    // Hidden until ReplayNote finds that the reader stopped early.
    note->SetActive(false);

    auto& shows = lock->AddComponent<ReplayNote>();
    shows.reader = editor.boxes.reader;
    shows.note = note;
}

}  // namespace zimbly
