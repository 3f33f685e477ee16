// `zimbly-cli replay [--max-seconds N] [--job-cpu-seconds N]`: the school server's check of the
// results it stores. It reads jobs on standard input and answers each on standard output, one
// line each, in order:
//   course ID COUNT          followed by COUNT level records: the course as the server holds it,
//                            each on one line (a backslash and n for a line break in it, two backslashes for one)
//   replay RESULT COURSE LEVEL PROGRAM
//                            -> verdict RESULT COMPLETED MOVES SCORE COLLECTED TOTAL END
//                            -> failed RESULT REASON   (the level or the program cannot be played)
// Each replay plays the level as the school edition does after a login: the course's records
// read by the game's own parser, the level active, its world file, the level scene in its school
// form with the program in the boxes, the run button pressed, and the school finish detector
// rating the run into the record the game would upload; its figures are the verdict. N simulated
// seconds bound a run (600 by default); --job-cpu-seconds lowers this process's CPU limit before
// each replay, so that a program that runs away is stopped by the system there, and the server
// that reads the answers knows which replay it was.
#include "apps/zimbly-cli/CliCommand.h"
#include "apps/zimbly-cli/LevelCompletion.h"
#include "editor/DetermineActiveCommands.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "execution/CommandBox.h"
#include "execution/RunProgram.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "game_state/LevelRecords.h"
#include "game_state/Loader.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/GameScenes.h"
#include "scenes/LevelScene.h"
#include "scoring/LevelCompleteDetector.h"
#include "server/Keystile.h"
#include "world/LevelFileParser.h"
#include "world/MoveRobotScript.h"

#include <sys/resource.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace zimbly::cli {

namespace {

constexpr double kDefaultMaxSeconds = 600;
constexpr double kLargestMaxSeconds = 86400;
// A course longer than this is not a course the server holds.
constexpr long kMostRecords = 100000;

struct Figures {
    bool completed = false;
    long moves = 0;
    long score = 0;
    long collected = 0;
    long total = 0;
    std::string end;
};

const char* EndName(const CommandBox* program, const CommandBox* function, const MoveRobotScript* robot, bool ended) {
    if (!ended) return "time-limit";
    if (program && program->IsComplete()) return "finished";
    if (robot && robot->HasFallenTooFar()) return "fell";
    if (function && function->NestedCallDepth() >= CommandBox::kMaxFunctionCallDepth) return "function-too-deep";
    return "pickup-failed";
}

long Number(const std::string& text) {
    try {
        return std::stol(text);
    } catch (...) {
        return 0;
    }
}

// One result replayed on a fresh engine, so that nothing of one replay reaches the next.
Result<Figures> Replay(const std::vector<std::string>& records, long levelId, const std::string& program, double maxSeconds) {
    using R = Result<Figures>;
    std::optional<LevelProgress> record;
    for (const std::string& text : records) {
        Result<LevelProgress> parsed = ParseLevelRecord(text, LevelRecordForm::Server);
        if (parsed && parsed->LevelID == levelId) {
            record = *parsed;
            break;
        }
    }
    if (!record) return R::Failure("the course has no level " + std::to_string(levelId));
    Result<std::string> file = LevelFilePathForScene(Application::DefaultContentFolder().string() + "/levels", record->LevelFilename);
    if (!file) return R::Failure(file.error());
    Result<LevelWorld> world = LoadLevelFile(*file);
    if (!world) return R::Failure("the level file of " + record->LevelFilename + " cannot be read");

    HeadlessPlatform platform;
    platform.UseTemporaryDataFolder();
    Engine& engine = platform.engine();
    // The level's scene under its own name, before the school list registers the others: built
    // from the world read above with the program given, around the game state's active level.
    LevelSceneOptions options;
    options.levelFile = *file;
    options.world = std::make_shared<const LevelWorld>(std::move(*world));
    options.program = program;
    engine.Scenes().Register(record->LevelFilename, [options](Scene& scene) mutable {
        if (GameManager::instance) options.level = GameManager::instance->GetActiveLevelProgress();
        BuildLevelScene(scene, options);
    });
    RegisterSchoolScenes(engine);
    engine.Scenes().Register("Replay", [](Scene& scene) { scene.CreateObject("Loader")->AddComponent<Loader>(); });
    engine.LoadScene("Replay");
    platform.Step();
    if (!GameManager::instance) return R::Failure("the game state cannot be made");
    GameManager& manager = *GameManager::instance;

    // As the login leaves a pupil: the course answer through the game's parser, the level the
    // result names active. No request component is made: the replay's upload goes nowhere.
    KeystileAsset::Keystile::Session().LoggedIn = true;
    KeystileAsset::Keystile::Session().Role = KeystileAsset::Keystile_UserRole::Student;
    manager.SetIsStudent(true);
    manager.SetNumberOfOneStarsAllowed(1);
    std::vector<std::string> answer = {"Replay"};
    answer.insert(answer.end(), records.begin(), records.end());
    Result<int> index = GetLevelDataSuccess(answer, static_cast<int>(levelId), manager.LevelProgressList(), manager.TopicData());
    if (!index) return R::Failure("the course's records cannot be read: " + index.error());
    manager.SetLevelIndex(*index);
    manager.hasProgressLoaded = true;
    manager.isLoggedIn = true;
    engine.LoadScene(record->LevelFilename);
    platform.Step();

    const DetermineActiveCommands* start = engine.FindObjectOfType<DetermineActiveCommands>();
    if (start && !start->startReading.Complete()) return R::Failure("the program cannot be read into the level's boxes");
    GameObject* runButton = engine.Find("Execute Button");
    RunProgram* runProgram = runButton ? runButton->GetComponent<RunProgram>() : nullptr;
    GameObject* robotObject = engine.FindWithTag(Tags::Player);
    MoveRobotScript* robot = robotObject ? robotObject->GetComponent<MoveRobotScript>() : nullptr;
    if (!runProgram || !robot) return R::Failure(std::string("the level scene has no ") + (runProgram ? "robot" : "run button"));
    GameObject* programObject = engine.Find("Program");
    GameObject* functionObject = engine.Find("Function");
    const CommandBox* programBox = programObject ? programObject->GetComponent<CommandBox>() : nullptr;
    const CommandBox* functionBox = functionObject ? functionObject->GetComponent<CommandBox>() : nullptr;

    Figures figures;
    figures.moves = (programBox ? programBox->GetNumberOfCommmandsUsed() : 0) + (functionBox ? functionBox->GetNumberOfCommmandsUsed() : 0);
    runProgram->ButtonClick();
    const bool ended = platform.RunUntil([&] { return runProgram->CurrentState() == RunProgram::State::Reset; },
                                         static_cast<float>(maxSeconds));
    figures.end = EndName(programBox, functionBox, robot, ended);
    const Completion completion = WaitForCompletion(platform);
    figures.completed = completion.completed;
    figures.score = completion.score;
    if (LevelCompleteDetector* detector = engine.FindObjectOfType<LevelCompleteDetector>(); detector && detector->data.size() >= 6) {
        // The record the game would have uploaded.
        figures.moves = Number(detector->data[2]);
        figures.collected = Number(detector->data[3]);
        figures.total = Number(detector->data[4]);
        figures.score = Number(detector->data[5]);
    } else if (GameManager* state = GameManager::instance.Get()) {
        figures.collected = state->NumberOfStarsCollected() + state->NumberOfDiamondsCollected();
        figures.total = state->NumberOfStarsOnLevel() + state->NumberOfDiamondsOnLevel();
    }
    return figures;
}

// The next replay may use `seconds` of CPU more than this process has used so far.
void LimitCpu(double seconds) {
    rusage used{};
    if (getrusage(RUSAGE_SELF, &used) != 0) return;
    rlimit limit{};
    if (getrlimit(RLIMIT_CPU, &limit) != 0) return;
    const rlim_t soft = static_cast<rlim_t>(used.ru_utime.tv_sec + used.ru_stime.tv_sec + 1 + static_cast<long>(seconds));
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? soft : std::min(soft, limit.rlim_max);
    setrlimit(RLIMIT_CPU, &limit);
}

std::optional<double> ParseSeconds(const std::string& text) {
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

// A record as it was before the server put it on one line.
std::string UnescapeLine(const std::string& line) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (line[i] != '\\' || i + 1 == line.size()) {
            out += line[i];
            continue;
        }
        const char next = line[++i];
        out += next == 'n' ? '\n' : next == 'r' ? '\r' : next;
    }
    return out;
}

// A message on one line, whatever the level's parser said.
std::string OneLine(std::string text) {
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return text;
}

int ReplayJobs(const std::vector<std::string>& args) {
    double maxSeconds = kDefaultMaxSeconds;
    std::optional<double> cpuSeconds;
    for (std::size_t i = 0; i < args.size(); ++i) {
        if ((args[i] == "--max-seconds" || args[i] == "--job-cpu-seconds") && i + 1 < args.size()) {
            std::optional<double> seconds = ParseSeconds(args[i + 1]);
            if (!seconds) return UsageError("replay: " + args[i] + " needs a number of seconds above 0, not \"" + args[i + 1] + "\"");
            (args[i] == "--max-seconds" ? maxSeconds : cpuSeconds.emplace()) = *seconds;
            ++i;
        } else {
            return UsageError("replay: unknown argument \"" + args[i] + "\"");
        }
    }
    std::map<long, std::vector<std::string>> courses;
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string kind;
        words >> kind;
        if (kind == "course") {
            long id = 0, count = -1;
            words >> id >> count;
            if (!words || count < 0 || count > kMostRecords) {
                std::fprintf(stderr, "zimbly-cli: replay: a course line needs an id and a count of records: %s\n", line.c_str());
                return ExitFailed;
            }
            std::vector<std::string>& records = courses[id];
            records.clear();
            for (long i = 0; i < count && std::getline(std::cin, line); ++i) records.push_back(UnescapeLine(line));
        } else if (kind == "replay") {
            long result = 0, course = 0, level = 0;
            std::string program;
            if (!(words >> result >> course >> level) || !std::getline(words >> std::ws, program)) {
                std::fprintf(stderr, "zimbly-cli: replay: a replay line needs a result, a course, a level and a program: %s\n",
                             line.c_str());
                return ExitFailed;
            }
            if (cpuSeconds) LimitCpu(*cpuSeconds);
            auto found = courses.find(course);
            Result<Figures> figures = found == courses.end() ? Result<Figures>::Failure("no course " + std::to_string(course) + " was given")
                                                             : Replay(found->second, level, program, maxSeconds);
            if (figures) {
                std::printf("verdict %ld %d %ld %ld %ld %ld %s\n", result, figures->completed ? 1 : 0, figures->moves, figures->score,
                            figures->collected, figures->total, figures->end.c_str());
            } else {
                std::printf("failed %ld %s\n", result, OneLine(figures.error()).c_str());
            }
            std::fflush(stdout);
        } else if (!kind.empty()) {
            std::fprintf(stderr, "zimbly-cli: replay: unknown line: %s\n", line.c_str());
            return ExitFailed;
        }
    }
    return ExitOk;
}

const CliCommand command("replay",
                         "replay [--max-seconds N] [--job-cpu-seconds N]   replay the school server's results: jobs on stdin, verdicts on stdout",
                         ReplayJobs);

}  // namespace

}  // namespace zimbly::cli
