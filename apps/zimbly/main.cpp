// zimbly: the game in a desktop window, or one scene drawn into a PNG for tests, documentation and
// review (`--screenshot`). Argument parsing and wiring only.
#include "engine/Application.h"
#include "engine/Assert.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiList.h"
#include "engine/render/PictureFiles.h"
#include "engine/video/VideoBackend.h"
#include "game_state/SamplerChooseCourse.h"
#include "menus/SceneNames.h"
#include "scenes/GameScenes.h"
#include "scenes/LevelScene.h"
#include "scenes/ReplayScene.h"
#include "scenes/SamplerCourseStart.h"
#include "editor/CommandTemplates.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "game_state/GameManager.h"
#include "game_state/CourseText.h"
#include "game_state/LevelRecords.h"
#include "game_state/SamplerLevelData.h"
#include "engine/DataFolder.h"
#include "platform/desktop/DesktopFrameRecorder.h"
#include "platform/desktop/DesktopPlatform.h"
#include "platform/gles/PngFile.h"
#include "platform/desktop/SoundRecorder.h"
#include "platform/net/CurlHttp.h"
#include "server/Keystile_LocalSettings.h"
#include "tutorial/TutorialRecording.h"
#include "presentation/GamePresentation.h"
#include "world/LevelFileParser.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <system_error>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <stdlib.h>

namespace zimbly {
namespace {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

const char* const kUsage =
    "usage: zimbly [--course easy|hard] [--level ID] [--scene NAME] [--level-file FILE] [--replay FILE] [--size WxH]\n"
    "       zimbly --screenshot FILE.png [--size WxH] [--frames N] [--course easy|hard] [--level ID] [--scene NAME]\n"
    "       zimbly --record-tutorial SCENE --out FILE.mp4 [--thumbnail FILE.png] [--course easy|hard]\n"
    "       zimbly --school HOST[/PREFIX] [--public-key FILE] [--size WxH]\n"
    "\n"
    "  Without options the game opens on the Sampler course choice (SamplerSplash).\n"
    "  --school HOST[/PREFIX]  the school edition, playing against the school server at that address\n"
    "                      (\"192.168.1.20:8080\", \"school.example/zimbly\"; https, but http for localhost);\n"
    "                      URLtoDomain in the data folder's settings.txt does the same\n"
    "  --public-key FILE   the school server's key file, which 'zimbly-school-server init' writes\n"
    "                      (default: PublicCertificate.txt in the data folder); when it carries the\n"
    "                      fingerprint of the server's certificate, no other certificate is accepted\n"
    "  --course easy|hard  load that Sampler course (with its save file) and open a level of it; or\n"
    "                      FILE.course, a course file (content/courses/) as the school edition plays it\n"
    "  --level ID          the level's LevelID in the course (default: its first level with a world)\n"
    "  --scene NAME        open a scene by name: SamplerSplash, SamplerLevelSelect or a level scene\n"
    "                      (a file in content/levels)\n"
    "  --level-file FILE   open a level scene of this level file's world (check it with zimbly-cli\n"
    "                      check-level)\n"
    "  --replay FILE       a teacher's replay of an attempt, read-only: FILE holds what the school\n"
    "                      server's teachers' pages answer at /teacher/replay/N\n"
    "  --screenshot FILE   draw the scene after N frames of 1/60 s into FILE (PNG) and exit\n"
    "  --size WxH          the window's size in pixels (default 1280x720)\n"
    "  --frames N          frames to run before the screenshot (default 60); without --screenshot,\n"
    "                      run N frames on the real clock and exit\n"
    "  --stats             at exit, print the frame rate, frame and drawing times, the game logic's\n"
    "                      share, the start-up time to the first frame and the peak memory\n"
    "  --samples N         multisampling of the edges, 0 (off) to 8 (default 4)\n"
    "  --no-audio          play no sound\n"
    "  --program TEXT      with --level-file: the program its boxes start with (Program=W,1-Function=)\n"
    "  --official TEXT     with --level-file: the level's official program (what the hint compares with)\n"
    "  --tap OBJECT@FRAME  press the interface object of that name with the mouse at that frame and\n"
    "                      release it at the next (again for more taps), to look at a run in --screenshot\n"
    "  --record-tutorial SCENE  film the tutorial of the level scene SCENE (Sampler-Forward-Demo): a\n"
    "                      pointer enters the level's official program in the editor and runs it;\n"
    "                      1280x720 at 30 frames a second with the game's sounds, into --out FILE.mp4;\n"
    "                      the level is looked up in --course (default: easy, then hard); the results\n"
    "                      go to a temporary save folder, never to a child's save file\n"
    "  --out FILE.mp4      where --record-tutorial writes the video (in place only when complete)\n"
    "  --thumbnail FILE    with --record-tutorial: a 480x270 PNG of the cat at the finish\n";

struct Options {
    std::string course = "easy";
    bool courseGiven = false;
    // --course FILE.course: a course file's records, played as the school edition plays them.
    std::optional<CourseText> courseFile;
    std::optional<int> levelId;
    std::string scene;
    std::string levelFile;
    std::string replay;
    std::string screenshot;
    int width = 1280, height = 720;
    std::optional<int> frames;
    bool audio = true;
    bool stats = false;
    int samples = 4;
    std::string recordTutorial;
    std::string out;
    std::string thumbnail;
    // For review: the program a --level-file scene starts with, and interface objects pressed
    // through the mouse at given frames.
    std::optional<std::string> program;
    std::string official;
    struct Tap {
        std::string object;
        int frame = 0;
    };
    std::vector<Tap> taps;
    struct KeyPress {
        std::vector<Key> keys;  // the modifier first
        int frame = 0;
    };
    std::vector<KeyPress> keys;
};

int Usage(const std::string& message) {
    std::fprintf(stderr, "zimbly: %s\n%s", message.c_str(), kUsage);
    return kExitUsage;
}

std::optional<int> ParseCount(std::string_view text, int min, int max) {
    if (text.empty() || text.size() > 6) return std::nullopt;
    int value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < min || value > max) return std::nullopt;
    return value;
}

// Returns an exit code when the arguments end the program (help, a mistake).
std::optional<int> ParseArguments(const std::vector<std::string>& args, Options& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= args.size()) return std::nullopt;
            return args[++i];
        };
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            return kExitOk;
        } else if (arg == "--no-audio") {
            options.audio = false;
        } else if (arg == "--stats") {
            options.stats = true;
        } else if (arg == "--course" || arg == "--level" || arg == "--scene" || arg == "--screenshot" ||
                   arg == "--size" || arg == "--frames" || arg == "--level-file" || arg == "--samples" ||
                   arg == "--record-tutorial" || arg == "--out" || arg == "--thumbnail" || arg == "--program" ||
                   arg == "--official" || arg == "--tap" || arg == "--key" || arg == "--replay") {
            std::optional<std::string> v = value();
            if (!v) return Usage(arg + " needs a value");
            if (arg == "--course") {
                if (*v != "easy" && *v != "hard" && !v->ends_with(".course")) {
                    return Usage("--course is easy, hard or a course file (FILE.course), not \"" + *v + "\"");
                }
                if (v->ends_with(".course")) {
                    std::ifstream in(*v, std::ios::binary);
                    std::ostringstream text;
                    text << in.rdbuf();
                    auto file = CourseText::Parse(text.str(), *v);
                    if (!in || !file) return Usage(in ? file.error() : "cannot read the course file \"" + *v + "\"");
                    options.courseFile = std::move(*file);
                }
                options.course = *v;
                options.courseGiven = true;
            } else if (arg == "--level") {
                options.levelId = ParseCount(*v, 0, 999999);
                if (!options.levelId) return Usage("--level needs a level ID, not \"" + *v + "\"");
            } else if (arg == "--scene") {
                options.scene = *v;
            } else if (arg == "--screenshot") {
                options.screenshot = *v;
            } else if (arg == "--record-tutorial") {
                options.recordTutorial = *v;
            } else if (arg == "--out") {
                options.out = *v;
            } else if (arg == "--thumbnail") {
                options.thumbnail = *v;
            } else if (arg == "--samples") {
                std::optional<int> samples = ParseCount(*v, 0, 8);
                if (!samples) return Usage("--samples needs a count from 0 to 8, not \"" + *v + "\"");
                options.samples = *samples;
            } else if (arg == "--program") {
                options.program = *v;
            } else if (arg == "--official") {
                options.official = *v;
            } else if (arg == "--tap") {
                const std::size_t at = v->rfind('@');
                std::optional<int> frame = at == std::string::npos ? std::nullopt : ParseCount(v->substr(at + 1), 1, 100000);
                if (!frame || at == 0) return Usage("--tap is OBJECT@FRAME (\"Execute Button@30\"), not \"" + *v + "\"");
                options.taps.push_back({v->substr(0, at), *frame});
            } else if (arg == "--key") {
                static const std::pair<std::string_view, std::vector<Key>> names[] = {
                    {"Tab", {Key::Tab}}, {"ShiftTab", {Key::LeftShift, Key::Tab}}, {"Left", {Key::LeftArrow}},
                    {"Right", {Key::RightArrow}}, {"Up", {Key::UpArrow}}, {"Down", {Key::DownArrow}},
                    {"Enter", {Key::Return}}, {"Space", {Key::Space}}, {"Delete", {Key::Delete}},
                    {"Plus", {Key::Plus}}, {"Minus", {Key::Minus}},
                };
                const std::size_t at = v->rfind('@');
                std::optional<int> frame = at == std::string::npos ? std::nullopt : ParseCount(v->substr(at + 1), 1, 100000);
                const std::string name = at == std::string::npos ? *v : v->substr(0, at);
                const auto* found = std::find_if(std::begin(names), std::end(names), [&](const auto& n) { return n.first == name; });
                if (!frame || found == std::end(names)) return Usage("--key is KEY@FRAME (\"Tab@30\"), not \"" + *v + "\"");
                options.keys.push_back({found->second, *frame});
            } else if (arg == "--level-file") {
                options.levelFile = *v;
            } else if (arg == "--replay") {
                options.replay = *v;
            } else if (arg == "--frames") {
                std::optional<int> frames = ParseCount(*v, 1, 100000);
                if (!frames) return Usage("--frames needs a count from 1 to 100000, not \"" + *v + "\"");
                options.frames = frames;
            } else {
                std::size_t x = v->find('x');
                std::optional<int> w = x == std::string::npos ? std::nullopt : ParseCount(v->substr(0, x), 64, 7680);
                std::optional<int> h = x == std::string::npos ? std::nullopt : ParseCount(v->substr(x + 1), 64, 4320);
                if (!w || !h) return Usage("--size is WIDTHxHEIGHT (64x64 to 7680x4320), not \"" + *v + "\"");
                options.width = *w;
                options.height = *h;
            }
        } else {
            return Usage("unknown argument \"" + arg + "\"");
        }
    }
    if (!options.recordTutorial.empty() && options.out.empty()) return Usage("--record-tutorial needs --out FILE.mp4");
    if (options.recordTutorial.empty() && (!options.out.empty() || !options.thumbnail.empty())) {
        return Usage("--out and --thumbnail go with --record-tutorial");
    }
    return std::nullopt;
}

// The school edition's first screen.
constexpr const char* kSchoolFirstScene = SceneNames::SchoolStart;

// The options the school edition has no use for: they choose Sampler levels and scenes.
std::optional<std::string> SamplerOnlyOption(const Options& options) {
    if (options.courseGiven) return "--course";
    if (options.levelId) return "--level";
    if (!options.scene.empty()) return "--scene";
    if (!options.levelFile.empty()) return "--level-file";
    if (!options.replay.empty()) return "--replay";
    if (!options.recordTutorial.empty()) return "--record-tutorial";
    if (options.program || !options.official.empty()) return "--program";
    return std::nullopt;
}

std::string ContentFolder() { return Application::DefaultContentFolder().string(); }

// The peak resident memory of this process in MiB, from Linux's /proc; 0 where it is not known.
double PeakMemoryMiB() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status) return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, status)) {
        if (std::sscanf(line, "VmHWM: %lf kB", &kib) == 1) break;
    }
    std::fclose(status);
    return kib / 1024;
}

void PrintStats(const FrameTimings& t, double startupMs) {
    if (t.frames <= 1) return;
    // The first frame uploads every mesh; the steady state is what a child sees.
    double perFrame = 1000 * t.frameSeconds / t.frames;
    double step = 1000 * t.stepSeconds / t.frames, draw = 1000 * t.drawSeconds / t.frames;
    double show = 1000 * t.showSeconds / t.frames;
    std::printf("frames %d\nframes per second %.1f\nframe %.2f ms (drawing: %.2f ms issued + %.2f ms finished and shown)\n"
                "game logic %.3f ms a frame (%.1f%% of the frame)\nstart-up to the first frame %.0f ms\n"
                "peak memory %.1f MiB\n",
                t.frames, 1000 / perFrame, perFrame, draw, show, step - draw, 100 * (step - draw) / perFrame, startupMs,
                PeakMemoryMiB());
}

// The mouse goes down on each tap's object in its frame and up in the next one, at the object's
// drawn centre, as a child's click would.
void PressTaps(Engine& engine, const std::vector<Options::Tap>& taps, int frame) {
    for (const Options::Tap& tap : taps) {
        if (tap.frame + 1 == frame) engine.PlatformInput().PushMouseButton(0, false);
        if (tap.frame != frame) continue;
        GameObject* object = engine.Find(tap.object);
        const RectTransform* rect = object ? object->GetComponent<RectTransform>() : nullptr;
        if (!rect) {
            std::fprintf(stderr, "zimbly: --tap: no interface object \"%s\" at frame %d\n", tap.object.c_str(), frame);
            continue;
        }
        const CanvasSpace space = CanvasSpace::ForScreen(engine.ScreenWidth(), engine.ScreenHeight());
        engine.PlatformInput().PushMousePosition(space.ToScreen(rect->CanvasBounds().Centre()));
        engine.PlatformInput().PushMouseButton(0, true);
    }
}

// Each key goes down in its frame (its modifier with it) and up in the next one.
void PressKeys(Engine& engine, const std::vector<Options::KeyPress>& keys, int frame) {
    for (const Options::KeyPress& press : keys) {
        for (Key key : press.keys) {
            if (press.frame == frame) engine.PlatformInput().PushKey(key, true);
            if (press.frame + 1 == frame) engine.PlatformInput().PushKey(key, false);
        }
    }
}

// Refuses, before any window opens, a start that names a level or a scene the game does not have.
std::optional<std::string> CheckStart(const Options& options) {
    if (options.courseGiven || options.levelId) {
        if (!options.levelId) return std::nullopt;
        if (options.courseFile) {
            for (const std::string& record : options.courseFile->records) {
                Result<LevelProgress> level = ParseLevelRecord(record, LevelRecordForm::Server);
                if (level && level->LevelID == *options.levelId) return std::nullopt;
            }
            return "the course file has no level " + std::to_string(*options.levelId);
        }
        const auto& course = options.course == "hard" ? SamplerLevelData::courseHard : SamplerLevelData::courseEasy;
        for (std::size_t i = 1; i < course.size(); ++i) {
            Result<LevelProgress> level = ParseLevelRecord(course[i], LevelRecordForm::Sampler);
            if (level && level->LevelID == *options.levelId) return std::nullopt;
        }
        return "the " + options.course + " course has no level " + std::to_string(*options.levelId);
    }
    if (options.scene.empty()) return std::nullopt;
    for (const char* fixed : {SceneNames::SamplerSplash, SceneNames::SamplerLevelSelect, SceneNames::SamplerLoadingGame,
                              SceneNames::SamplerIntroTemplate, SceneNames::IntroVideo}) {
        if (options.scene == fixed) return std::nullopt;
    }
    Result<std::string> file = LevelFilePathForScene(ContentFolder() + "/levels", options.scene);
    if (file && std::filesystem::exists(*file)) return std::nullopt;
    return "there is no scene named \"" + options.scene + "\"";
}

// Loads a Sampler course the way its course button does (with the save file's results), makes the
// chosen level the active one and returns the scene that shows it.
Result<std::string> OpenCourseLevel(Engine& engine, const Options& options) {
    Status loaded = options.courseFile ? PrepareCourseFile(engine, *options.courseFile)
                                       : PrepareSamplerCourse(engine, options.course == "hard" ? SamplerChooseCourse::Course::Hard
                                                                                               : SamplerChooseCourse::Course::Easy);
    if (!loaded) return Result<std::string>::Failure("the " + options.course + " course's save file: " + loaded.error());
    GameManager& manager = *GameManager::instance;

    const LevelList& levels = manager.LevelProgressList();
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelProgress& level = *levels[i];
        const bool isIntroduction = level.LevelFilename.find("Intro-") != std::string::npos;
        const bool shownHere = isIntroduction || engine.Scenes().IndexOf(level.LevelFilename) >= 0;
        if (options.levelId ? level.LevelID != *options.levelId : !shownHere || isIntroduction) continue;
        manager.SetLevelIndex(static_cast<int>(i));
        if (isIntroduction) return std::string(SceneNames::SamplerIntroTemplate);
        return level.LevelFilename;
    }
    return Result<std::string>::Failure("the " + options.course + " course has no level " +
                                        (options.levelId ? std::to_string(*options.levelId) : "with a world file"));
}

// A data folder of the recording's own, removed again when the recording ends: the tutorial's
// result is saved as any level's result is, and must never land in a child's save file. Made
// before the platform, so that it outlives the engine that saves into it.
class TemporaryDataFolder {
public:
    TemporaryDataFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "zimbly-tutorial-XXXXXX").string();
        if (mkdtemp(pattern.data())) folder = pattern;
    }
    ~TemporaryDataFolder() {
        if (folder.empty()) return;
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    TemporaryDataFolder(const TemporaryDataFolder&) = delete;
    TemporaryDataFolder& operator=(const TemporaryDataFolder&) = delete;
    bool Made() const { return !folder.empty(); }
    // Makes it the data folder of the engine's run (the override ends with that engine).
    void UseFor(Engine& engine) {
        ZIMBLY_ASSERT(&Engine::Current() == &engine && "make the recording's engine before its data folder is used");
        DataFolder::SetOverride(folder);
    }

private:
    std::filesystem::path folder;
};

// The course (the one asked for, else easy, else hard) and level ID of a level scene's record.
std::optional<std::pair<std::string, int>> FindLevelOfScene(const std::string& scene, const Options& options) {
    std::vector<std::string> courses = {"easy", "hard"};
    if (options.courseGiven) courses = {options.course};
    if (options.courseFile) {
        for (const std::string& record : options.courseFile->records) {
            Result<LevelProgress> level = ParseLevelRecord(record, LevelRecordForm::Server);
            if (level && level->LevelFilename == scene) return std::make_pair(options.course, level->LevelID);
        }
        return std::nullopt;
    }
    for (const std::string& name : courses) {
        const auto& course = name == "hard" ? SamplerLevelData::courseHard : SamplerLevelData::courseEasy;
        for (std::size_t i = 1; i < course.size(); ++i) {
            Result<LevelProgress> level = ParseLevelRecord(course[i], LevelRecordForm::Sampler);
            if (level && level->LevelFilename == scene) return std::make_pair(name, level->LevelID);
        }
    }
    return std::nullopt;
}

// What every start of the game needs before its first scene: where the content is, the scenes
// and the command blocks.
void PrepareGame(Engine& engine, bool schoolEdition = false) {
    Application::SetContentFolder(ContentFolder());
    // The tutorial videos are read as they are from content/video/.
    VideoFolder::SetPath((std::filesystem::path(ContentFolder()) / "video").string());
    // The pictures shipped as files (the tutorial videos' thumbnails), known by their names.
    PictureFiles::RegisterFolder(std::filesystem::path(ContentFolder()) / "video");
    if (schoolEdition) {
        RegisterSchoolScenes(engine);
    } else {
        RegisterGameScenes(engine);
    }
    RegisterCommandTemplates(engine.Templates());
}

int RecordTutorialMain(Options options) {
    std::optional<std::pair<std::string, int>> level = FindLevelOfScene(options.recordTutorial, options);
    if (!level) {
        std::fprintf(stderr, "zimbly: no level of %s has the scene \"%s\"\n",
                     options.courseGiven ? ("the " + options.course + " course").c_str() : "the built-in courses",
                     options.recordTutorial.c_str());
        return kExitFailed;
    }
    options.course = level->first;
    options.levelId = level->second;
    TemporaryDataFolder saves;
    if (!saves.Made()) {
        std::fprintf(stderr, "zimbly: cannot make a temporary folder for the tutorial's save file\n");
        return kExitFailed;
    }

    constexpr int kFramesPerSecond = 30;
    // Made before the platform, so that it outlives the engine that plays into it on every way out.
    SoundRecorder sound;
    // Hidden and silent: the pictures and the sound go into the video.
    DesktopOptions window = DesktopOptions::Offscreen(1280, 720);
    window.samples = options.samples;
    window.fixedFrameSeconds = 1.0f / kFramesPerSecond;
    window.swapInterval = 0;
    auto platform = DesktopPlatform::Create(window);
    if (!platform) {
        std::fprintf(stderr, "zimbly: %s\n", platform.error().c_str());
        return kExitFailed;
    }
    (*platform)->SetAudioBackend(&sound);
    Engine& engine = (*platform)->engine();
    saves.UseFor(engine);
    PrepareGame(engine);
    Result<std::string> scene = OpenCourseLevel(engine, options);
    if (!scene || *scene != options.recordTutorial) {
        std::fprintf(stderr, "zimbly: %s\n", scene ? ("\"" + options.recordTutorial + "\" is not a level with a world").c_str()
                                                     : scene.error().c_str());
        return kExitFailed;
    }
    engine.LoadScene(*scene);

    TutorialRecording recording;
    recording.video = options.out;
    recording.thumbnail = !options.thumbnail.empty();
    recording.framesPerSecond = kFramesPerSecond;
    DesktopFrameRecorder recorder(**platform, sound, kFramesPerSecond);
    Result<RecordedTutorial> made = RecordTutorial(recorder, recording);
    (*platform)->SetAudioBackend(nullptr);
    Status thumbnail = made && recording.thumbnail ? WritePng(options.thumbnail, RecordedTutorial::thumbnailWidth,
                                                              RecordedTutorial::thumbnailHeight, made->thumbnail)
                                                   : Success();
    if (!made || !thumbnail) {
        std::fprintf(stderr, "zimbly: the tutorial of %s: %s\n", options.recordTutorial.c_str(),
                     made ? thumbnail.error().c_str() : made.error().c_str());
        return kExitFailed;
    }
    std::error_code sizeError;
    const std::uintmax_t bytes = std::filesystem::file_size(options.out, sizeError);
    std::printf("%s: %d frames, %.2f s, %.2f MB (%s)\n", options.out.c_str(), made->frames, made->seconds,
                sizeError ? 0.0 : static_cast<double>(bytes) / 1e6, made->videoCodec.c_str());
    return kExitOk;
}

// Whether the build's scene list has the scene, asked of an engine of its own before any window
// opens, so that a start that cannot go on leaves no empty window behind.
bool SchoolHasScene(std::string_view name) {
    Engine scenes;
    RegisterSchoolScenes(scenes);
    return scenes.Scenes().IndexOf(name) >= 0;
}

int Main(std::vector<std::string> args) {
    auto started = std::chrono::steady_clock::now();
    using KeystileAsset::Keystile_LocalSettings;
    // The school server's address and key file: the settings file, then the command line.
    Keystile_LocalSettings::LoadFromSettings();
    if (Status school = Keystile_LocalSettings::ApplyCommandLine(args); !school) return Usage(school.error());
    const bool schoolEdition = !Keystile_LocalSettings::URLtoDomain.empty();
    Options options;
    if (std::optional<int> exit = ParseArguments(args, options)) return *exit;
    if (schoolEdition) {
        if (std::optional<std::string> option = SamplerOnlyOption(options)) {
            return Usage(*option + " is for the Sampler edition; the school edition takes the level list from its server");
        }
        if (Status ready = Keystile_LocalSettings::PrepareSchoolEdition(); !ready) {
            std::fprintf(stderr, "zimbly: %s\n", ready.error().c_str());
            return kExitFailed;
        }
        if (!SchoolHasScene(kSchoolFirstScene)) {
            std::fprintf(stderr,
                         "zimbly: the school edition's screens are not built yet (this build has no scene \"%s\"); the "
                         "school server %s and its key file are set up, but there is nothing to show. The Sampler "
                         "edition starts without --school.\n",
                         kSchoolFirstScene, Keystile_LocalSettings::RequestURL().c_str());
            return kExitFailed;
        }
    }
    if (!options.recordTutorial.empty()) return RecordTutorialMain(options);

    // An author's level file (or the renderer's benchmark board) opens in a level scene of its
    // own; its mistakes are reported before any window opens.
    std::shared_ptr<const LevelWorld> levelFileWorld;
    if (!options.levelFile.empty()) {
        Result<LevelWorld> world = LoadLevelFile(options.levelFile);
        if (!world) {
            std::fprintf(stderr, "zimbly: %s\n", world.error().c_str());
            return kExitFailed;
        }
        levelFileWorld = std::make_shared<const LevelWorld>(std::move(*world));
    } else if (std::optional<std::string> problem = schoolEdition ? std::nullopt : CheckStart(options)) {
        std::fprintf(stderr, "zimbly: %s\n", problem->c_str());
        return kExitFailed;
    }

    // The school server's HTTP, pinned to its certificate's key when the key file says so. Made
    // before the platform: it must outlive the engine, whose teardown ends the requests.
    std::unique_ptr<CurlHttp> schoolHttp;
    if (schoolEdition) {
        CurlHttp::Options http;
        http.pinnedPublicKey = Keystile_LocalSettings::PinnedPublicKey;
        schoolHttp = std::make_unique<CurlHttp>(http);
    }

    bool screenshot = !options.screenshot.empty();
    DesktopOptions window;
    window.width = options.width;
    window.height = options.height;
    window.resizable = !screenshot;
    window.audio = options.audio && !screenshot;
    window.fixedFrameTime = screenshot;
    window.samples = options.samples;
    // Measured runs show the drawing as it is, not waiting for the display's refresh.
    window.swapInterval = options.stats ? 0 : 1;
    auto platform = DesktopPlatform::Create(window);
    if (!platform) {
        std::fprintf(stderr, "zimbly: %s\n", platform.error().c_str());
        return kExitFailed;
    }
    Engine& engine = (*platform)->engine();
    PrepareGame(engine, schoolEdition);
    std::string first;
    if (levelFileWorld) {
        first = LevelSceneName(options.levelFile);
        // A copy of a built-in level keeps its scene name apart from the built-in one.
        if (engine.Scenes().IndexOf(first) >= 0) first += " (" + options.levelFile + ")";
        LevelSceneOptions scene;
        scene.levelFile = options.levelFile;
        scene.world = levelFileWorld;
        scene.program = options.program;
        if (!options.official.empty()) {
            scene.level = std::make_shared<LevelProgress>();
            scene.level->OfficialSolution = options.official;
        }
        engine.Scenes().Register(first, [scene](Scene& built) { BuildLevelScene(built, scene); });
    } else if (!options.replay.empty()) {
        std::ifstream file(options.replay, std::ios::binary);
        std::ostringstream answer;
        answer << file.rdbuf();
        auto attempt = file ? ReadReplayAttempt(answer.str()) : Result<ReplayAttempt>::Failure("cannot read " + options.replay);
        Status registered = attempt ? RegisterReplayScene(engine, *attempt, ContentFolder() + "/levels") : Status::Failure(attempt.error());
        if (!registered) {
            std::fprintf(stderr, "zimbly: %s\n", registered.error().c_str());
            return kExitFailed;
        }
        first = replaySceneName;
    } else if (options.courseGiven || options.levelId) {
        Result<std::string> level = OpenCourseLevel(engine, options);
        if (!level) {
            std::fprintf(stderr, "zimbly: %s\n", level.error().c_str());
            return kExitFailed;
        }
        first = *level;
    } else if (schoolEdition) {
        first = kSchoolFirstScene;
    } else {
        first = options.scene.empty() ? std::string(SceneNames::SamplerSplash) : options.scene;
    }
    if (engine.Scenes().IndexOf(first) < 0) {
        std::fprintf(stderr, "zimbly: there is no scene named \"%s\"\n", first.c_str());
        return kExitFailed;
    }
    engine.LoadScene(first);

    // Start-up time to the first drawn frame, for the performance figures.
    (*platform)->KeepFramePixels(screenshot && options.frames.value_or(60) == 1);
    bool running = (*platform)->RunFrame();
    double startupMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
    int frames = options.frames.value_or(screenshot ? 60 : 0);
    for (int frame = 2; running && (frames == 0 || frame <= frames); ++frame) {
        PressTaps(engine, options.taps, frame);
        PressKeys(engine, options.keys, frame);
        (*platform)->KeepFramePixels(screenshot && frame == frames);
        running = (*platform)->RunFrame();
    }
    if (Status drawing = (*platform)->DrawingStatus(); !drawing) {
        std::fprintf(stderr, "zimbly: the window cannot draw: %s\n", drawing.error().c_str());
        return kExitFailed;
    }
    if (options.stats) PrintStats((*platform)->Timings(), startupMs);
    if (screenshot) {
        Status saved = (*platform)->SaveScreenshot(options.screenshot);
        if (!saved) {
            std::fprintf(stderr, "zimbly: %s\n", saved.error().c_str());
            return kExitFailed;
        }
    }
    return kExitOk;
}

}  // namespace
}  // namespace zimbly

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // The game's shapes and pictures, before anything is drawn: the window, a screenshot and a
    // tutorial recording all draw them.
    zimbly::RegisterGamePresentation();
    return zimbly::Main(std::move(args));
}
