// `zimbly-cli run --level FILE --program TEXT [--json] [--trace] [--max-seconds N]`: the level
// scene built headless, the program read into its boxes, the run button pressed, and frames of
// 1/60 s pumped until the run ends or N simulated seconds have passed; then how the run ended,
// where the robot stands, what it collected, the moves and the simulated time, and whether the
// finish detector completed the level, with the stars and score it gave.
// With `--course easy|hard --data-dir DIR`, `--level` names a level of that Sampler course by its
// LevelID or scene name, and the level is played as the game plays it: the course chosen on the
// course choice screen (its save file in DIR read), the level's record active, the result rated
// and saved into DIR by the real detector. The program defaults to the player's own one (from the
// save file) or the level's start program.
#include "apps/zimbly-cli/CliCommand.h"
#include "apps/zimbly-cli/LevelCompletion.h"
#include "editor/CommandTable.h"
#include "editor/DetermineActiveCommands.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "execution/CommandBox.h"
#include "engine/DataFolder.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "execution/RunProgram.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "game_state/Helpers.h"
#include "game_state/SamplerChooseCourse.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/LevelScene.h"
#include "scenes/SamplerCourseStart.h"
#include "scoring/FinishDetector.h"
#include "scoring/LevelCompletePopup.h"
#include "world/LevelFileParser.h"
#include "world/MoveRobotScript.h"

#include <cstdlib>
#include <functional>
#include <memory>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zimbly::cli {

namespace {

constexpr double kDefaultMaxSeconds = 600;
// After a run that ends on the finish, the detector sees the robot at the next physics step, and
// the popup with the verdict opens 3 s after the result; these bound the wait for both.
// A day of simulated time is far beyond any program a box can hold.
constexpr double kLargestMaxSeconds = 86400;

struct RunOptions {
    std::string level;
    std::optional<std::string> program;
    std::optional<std::string> course;
    std::optional<std::string> dataDir;
    bool asJson = false;
    bool trace = false;
    double maxSeconds = kDefaultMaxSeconds;
};

// Where the robot is: the tile it stands on (x and z rounded to the tile centres, which sit on
// whole or half units) and the way it faces.
struct RobotPlace {
    double x = 0;
    double z = 0;
    char facing = 'N';
};

struct TraceLine {
    double seconds;
    std::string box;
    char command;
    int value;
    RobotPlace at;
};

double RoundToHalf(double value) { return std::round(value * 2) / 2; }
// Simulated time adds up frames of 1/60 s in single precision: milliseconds are what it means.
double RoundToMilliseconds(double seconds) { return std::round(seconds * 1000) / 1000; }

RobotPlace PlaceOf(const MoveRobotScript* robot) {
    RobotPlace place;
    if (!robot) return place;
    const Vector3 at = robot->transform().Position();
    place.x = RoundToHalf(at.x);
    place.z = RoundToHalf(at.z);
    place.facing = "NESW"[robot->currentDir >= 0 && robot->currentDir < 4 ? robot->currentDir : 0];
    return place;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value == 0 ? 0.0 : value);
    return text;
}

std::optional<double> ParseSeconds(const std::string& text) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::size_t used = 0;
    double value = 0;
    try {
        value = std::stod(text, &used);
    } catch (...) {
        return std::nullopt;
    }
    if (used != text.size() || !(value > 0) || value > kLargestMaxSeconds) return std::nullopt;
    return value;
}

// Returns an exit code when the arguments are not usable.
std::optional<int> Parse(const std::vector<std::string>& args, RunOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json") {
            options.asJson = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--level" || arg == "--program" || arg == "--max-seconds" || arg == "--course" ||
                   arg == "--data-dir") {
            if (i + 1 >= args.size()) return UsageError("run: " + arg + " needs a value");
            const std::string& value = args[++i];
            if (arg == "--level") {
                options.level = value;
            } else if (arg == "--program") {
                options.program = value;
            } else if (arg == "--course") {
                if (value != "easy" && value != "hard") return UsageError("run: --course is easy or hard, not \"" + value + "\"");
                options.course = value;
            } else if (arg == "--data-dir") {
                if (value.empty()) return UsageError("run: --data-dir needs a folder");
                options.dataDir = value;
            } else {
                std::optional<double> seconds = ParseSeconds(value);
                if (!seconds) return UsageError("run: --max-seconds needs a number of seconds above 0 and up to 86400, not \"" + value + "\"");
                options.maxSeconds = *seconds;
            }
        } else {
            return UsageError("run: unknown argument \"" + arg + "\"");
        }
    }
    // A course's save file holds a child's results: the tool writes only to a folder it is given.
    if (options.course && !options.dataDir) return UsageError("run: --course needs --data-dir DIR, the folder of the save files");
    if (options.dataDir && !options.course) return UsageError("run: --data-dir goes with --course");
    if (options.level.empty()) return UsageError(options.course ? "run needs --level LEVELID or --level SCENE" : "run needs --level FILE");
    if (!options.program && !options.course) return UsageError("run needs --program TEXT, such as \"Program=W,1-Function=\"");
    return std::nullopt;
}

const char* EndName(const CommandBox* program, const CommandBox* function, const MoveRobotScript* robot, bool ended) {
    if (!ended) return "time-limit";
    if (program && program->IsComplete()) return "finished";
    if (robot && robot->HasFallenTooFar()) return "fell";
    if (function && function->NestedCallDepth() >= CommandBox::kMaxFunctionCallDepth) return "function-too-deep";
    return "pickup-failed";
}

std::string ContentFolder() {
    return Application::DefaultContentFolder().string();
}

// Registers the level scene and opens it; the world file's mistakes are the author's to fix: say
// them all, build nothing.
std::optional<int> OpenLevel(HeadlessPlatform& platform, const std::string& file, const std::string& sceneName,
                             const RunOptions& options, std::shared_ptr<LevelProgress> level) {
    Result<LevelWorld> world = LoadLevelFile(file);
    if (!world) {
        std::fprintf(stderr, "%s\n", world.error().c_str());
        return ExitFailed;
    }
    Engine& engine = platform.engine();
    LevelSceneOptions scene;
    scene.levelFile = file;
    scene.world = std::make_shared<const LevelWorld>(std::move(*world));
    scene.level = std::move(level);
    scene.program = options.program;
    engine.Scenes().Register(sceneName, [scene](Scene& built) { BuildLevelScene(built, scene); });
    engine.LoadScene(sceneName);
    platform.Step();
    return std::nullopt;
}

// The Sampler edition's way into a level: the course button of the course choice screen pressed
// (the built-in table with the save file's results, the player logged in), then the level chosen
// as the level select does, by making its record the active one.
std::optional<int> OpenCourseLevel(HeadlessPlatform& platform, const RunOptions& options) {
    DataFolder::SetOverride(*options.dataDir);
    Engine& engine = platform.engine();
    const SamplerChooseCourse::Course course =
        *options.course == "hard" ? SamplerChooseCourse::Course::Hard : SamplerChooseCourse::Course::Easy;

    std::vector<std::string> errors;
    Log::SetSink([&errors](const Log::Entry& entry) {
        if (entry.level == Log::Level::Error) errors.push_back(entry.message);
    });
    const Status started = PrepareSamplerCourse(engine, course);
    Log::SetSink(nullptr);
    if (!started || !GameManager::instance || !GameManager::instance->hasProgressLoaded) {
        if (started && !GameManager::instance) errors.push_back("the course choice made no game state");
        std::fprintf(stderr, "zimbly-cli: run: the %s course cannot be loaded:\n", options.course->c_str());
        for (const std::string& error : errors) std::fprintf(stderr, "  %s\n", error.c_str());
        return ExitFailed;
    }
    platform.Step();
    if (!GameManager::instance) {
        std::fprintf(stderr, "zimbly-cli: run: the game state is gone after the level select opened\n");
        return ExitFailed;
    }
    GameManager& manager = *GameManager::instance;

    const LevelList& levels = manager.LevelProgressList();
    const bool byId = !options.level.empty() && options.level.size() <= 9 &&
                      std::all_of(options.level.begin(), options.level.end(), Helpers::IsCharDigit);
    int position = -1;
    for (std::size_t i = 0; i < levels.size() && position < 0; ++i) {
        const LevelProgress& level = *levels[i];
        if (byId ? level.LevelID == Helpers::IntParseFast(options.level) : level.LevelFilename == options.level) {
            position = static_cast<int>(i);
        }
    }
    if (position < 0) {
        std::fprintf(stderr, "zimbly-cli: run: the %s course has no level %s\n", options.course->c_str(), options.level.c_str());
        return ExitFailed;
    }
    manager.SetLevelIndex(position);
    const std::shared_ptr<LevelProgress> level = levels[static_cast<std::size_t>(position)];
    Result<std::string> file = LevelFilePathForScene(ContentFolder() + "/levels", level->LevelFilename);
    if (!file) {
        std::fprintf(stderr, "zimbly-cli: run: %s\n", file.error().c_str());
        return ExitFailed;
    }
    return OpenLevel(platform, *file, level->LevelFilename, options, level);
}

int Run(const std::vector<std::string>& args) {
    RunOptions options;
    if (std::optional<int> exit = Parse(args, options)) return *exit;

    HeadlessPlatform platform;
    Engine& engine = platform.engine();
    std::optional<int> failed = options.course
                                    ? OpenCourseLevel(platform, options)
                                    : OpenLevel(platform, options.level, LevelSceneName(options.level), options, nullptr);
    if (failed) return *failed;

    const DetermineActiveCommands* start = engine.FindObjectOfType<DetermineActiveCommands>();
    if (start && !start->startReading.Complete()) {
        for (const ProgramReadingStop& stop : start->startReading.stops) std::fprintf(stderr, "%s\n", stop.Describe().c_str());
        return ExitFailed;
    }
    GameObject* runButton = engine.Find("Execute Button");
    RunProgram* runProgram = runButton ? runButton->GetComponent<RunProgram>() : nullptr;
    GameObject* robotObject = engine.FindWithTag(Tags::Player);
    MoveRobotScript* robot = robotObject ? robotObject->GetComponent<MoveRobotScript>() : nullptr;
    if (!runProgram || !robot) {
        std::fprintf(stderr, "run: the level scene of %s has no %s\n", options.level.c_str(), runProgram ? "robot" : "run button");
        return ExitFailed;
    }
    GameObject* programBox = engine.Find("Program");
    GameObject* functionBox = engine.Find("Function");
    const CommandBox* program = programBox ? programBox->GetComponent<CommandBox>() : nullptr;
    const CommandBox* function = functionBox ? functionBox->GetComponent<CommandBox>() : nullptr;
    const int moves = (program ? program->GetNumberOfCommmandsUsed() : 0) + (function ? function->GetNumberOfCommmandsUsed() : 0);

    std::vector<TraceLine> trace;
    const double startTime = engine.TimeSinceStart();
    if (options.trace) {
        CommandBox::commandListener = [&](const CommandBox& box, const GameObject& command, int value) {
            const CommandInfo* row = FindCommandByName(command.name);
            trace.push_back({RoundToMilliseconds(engine.TimeSinceStart() - startTime), box.gameObject().name, row ? row->letter : '?', value,
                             PlaceOf(robot)});
        };
    }

    runProgram->ButtonClick();
    const bool ended = platform.RunUntil([&] { return runProgram->CurrentState() == RunProgram::State::Reset; },
                                         static_cast<float>(options.maxSeconds));
    CommandBox::commandListener = nullptr;
    const double seconds = RoundToMilliseconds(engine.TimeSinceStart() - startTime);

    const char* end = EndName(program, function, robot, ended);
    const RobotPlace place = PlaceOf(robot);
    GameManager* state = GameManager::instance.Get();
    const int coins = state ? state->NumberOfStarsCollected() : 0;
    const int coinsTotal = state ? state->NumberOfStarsOnLevel() : 0;
    const int diamonds = state ? state->NumberOfDiamondsCollected() : 0;
    const int diamondsTotal = state ? state->NumberOfDiamondsOnLevel() : 0;
    const Completion completion = WaitForCompletion(platform);

    if (options.asJson) {
        JsonWriter json;
        json.BeginObject()
            .Key("end").String(end)
            .Key("tile").BeginArray().Number(place.x).Number(place.z).EndArray()
            .Key("facing").String(std::string(1, place.facing))
            .Key("coins").Int(coins)
            .Key("coinsTotal").Int(coinsTotal)
            .Key("diamonds").Int(diamonds)
            .Key("diamondsTotal").Int(diamondsTotal)
            .Key("moves").Int(moves)
            .Key("seconds").Number(seconds)
            .Key("completed").Bool(completion.completed)
            .Key("stars").Int(completion.stars)
            .Key("score").Int(completion.score);
        for (auto [key, text] : {std::pair{"verdictHeading", &completion.verdictHeading}, std::pair{"verdict", &completion.verdict}}) {
            json.Key(key);
            if (*text) {
                json.String(**text);
            } else {
                json.Null();
            }
        }
        if (options.trace) {
            json.Key("trace").BeginArray();
            for (const TraceLine& line : trace) {
                json.BeginObject()
                    .Key("seconds").Number(line.seconds)
                    .Key("box").String(line.box)
                    .Key("command").String(std::string(1, line.command))
                    .Key("value").Int(line.value)
                    .Key("tile").BeginArray().Number(line.at.x).Number(line.at.z).EndArray()
                    .Key("facing").String(std::string(1, line.at.facing))
                    .EndObject();
            }
            json.EndArray();
        }
        json.EndObject();
        std::printf("%s\n", json.Text().c_str());
        return ExitOk;
    }

    for (const TraceLine& line : trace) {
        std::printf("%8.3fs  %-20s %c %d  at (%s, %s) facing %c\n", line.seconds, line.box.c_str(), line.command, line.value,
                    Number(line.at.x).c_str(), Number(line.at.z).c_str(), line.at.facing);
    }
    std::printf("end: %s\n", end);
    std::printf("tile: (%s, %s) facing %c\n", Number(place.x).c_str(), Number(place.z).c_str(), place.facing);
    std::printf("coins: %d of %d\n", coins, coinsTotal);
    std::printf("diamonds: %d of %d\n", diamonds, diamondsTotal);
    std::printf("moves: %d\n", moves);
    std::printf("seconds: %.3f\n", seconds);
    std::printf("completed: %s\n", completion.completed ? "true" : "false");
    std::printf("stars: %d\n", completion.stars);
    std::printf("score: %d\n", completion.score);
    return ExitOk;
}

const CliCommand command("run",
                         "run --level FILE --program TEXT [--json] [--trace] [--max-seconds N]   run a program on a level\n"
                         "  run --course easy|hard --data-dir DIR --level LEVELID|SCENE [--program TEXT] [...]   play a course's level, saving into DIR",
                         Run);

}  // namespace

}  // namespace zimbly::cli
