// `zimbly-cli verify-course easy|hard|FILE [--json]`: every playable level of a built-in Sampler
// course, or of a course file as the school server imports it (content/courses/), played as the
// game plays it (the Sampler course chosen on the course choice screen, or the course file's
// records taken as the school edition takes the server's level list; the level's record active,
// the level scene built headless, the run button pressed, the finish detector rating the
// result), once with the level's official program and, where the level has a start program of
// its own, once with that. A level passes when its official program completes it with three
// stars in exactly the record's target of moves and its start program does not earn three stars.
// Each play saves into a temporary data folder of its own, never into a child's save file.
// Exit code 0 when every level passes, 1 when any fails, 2 for a usage mistake.
#include "apps/zimbly-cli/CliCommand.h"
#include "apps/zimbly-cli/LevelCompletion.h"
#include "editor/DetermineActiveCommands.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/ui/Text.h"
#include "execution/CommandBox.h"
#include "execution/RunProgram.h"
#include "game_state/CourseText.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "game_state/LevelRecords.h"
#include "game_state/SamplerChooseCourse.h"
#include "game_state/SamplerLevelData.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/LevelScene.h"
#include "scenes/SamplerCourseStart.h"
#include "scoring/FinishDetector.h"
#include "scoring/LevelCompletePopup.h"
#include "world/LevelFileParser.h"
#include "world/MoveRobotScript.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zimbly::cli {

namespace {

// Far beyond the longest official program; a program still running then has gone wrong.
constexpr float kMaxRunSeconds = 600;
// The detector sees the robot at the next physics step after the run; the popup with the
// verdict opens 3 s after the result.

// How one program's run went, with the fields of `zimbly-cli run --json`.
struct Outcome {
    std::string end;  // finished, fell, function-too-deep, pickup-failed, time-limit
    double x = 0, z = 0;
    char facing = 'N';
    int coins = 0, coinsTotal = 0, diamonds = 0, diamondsTotal = 0;
    int moves = 0;
    double seconds = 0;
    bool completed = false;
    int stars = 0, score = 0;
    std::optional<std::string> verdictHeading, verdict;
};

struct LevelCheck {
    LevelProgress record;
    int position = 0;  // in the course's level list
    std::optional<Outcome> official;
    std::optional<Outcome> start;  // only for a start program of the level's own
    std::vector<std::string> problems;
};

double RoundToHalf(double value) { return std::round(value * 2) / 2; }
double RoundToMilliseconds(double seconds) { return std::round(seconds * 1000) / 1000; }

std::string ContentFolder() {
    return Application::DefaultContentFolder().string();
}

// A built-in Sampler course, or the records of a course file.
struct CourseSource {
    std::optional<SamplerChooseCourse::Course> sampler;
    CourseText file;
};

// Plays the level at `position` of `course` with `program` on a fresh headless engine; the
// reason when the level cannot be played at all.
Result<Outcome> Play(const CourseSource& course, int position, const std::string& program) {
    HeadlessPlatform platform;
    platform.UseTemporaryDataFolder();
    Engine& engine = platform.engine();
    const Status prepared = course.sampler ? PrepareSamplerCourse(engine, *course.sampler) : PrepareCourseFile(engine, course.file);
    if (!prepared) return Result<Outcome>::Failure("the course cannot be loaded");
    platform.Step();
    if (!GameManager::instance) return Result<Outcome>::Failure("the game state is gone after the level select opened");

    GameManager::instance->SetLevelIndex(position);
    const std::shared_ptr<LevelProgress> level = GameManager::instance->GetActiveLevelProgress();
    if (!level) return Result<Outcome>::Failure("the course has no level at position " + std::to_string(position));
    Result<std::string> file = LevelFilePathForScene(ContentFolder() + "/levels", level->LevelFilename);
    if (!file) return Result<Outcome>::Failure(file.error());
    Result<LevelWorld> world = LoadLevelFile(*file);
    if (!world) return Result<Outcome>::Failure(world.error());

    LevelSceneOptions options;
    options.levelFile = *file;
    options.world = std::make_shared<const LevelWorld>(std::move(*world));
    options.level = level;
    options.program = program;
    engine.Scenes().Register(level->LevelFilename, [options](Scene& scene) { BuildLevelScene(scene, options); });
    engine.LoadScene(level->LevelFilename);
    platform.Step();

    const DetermineActiveCommands* start = engine.FindObjectOfType<DetermineActiveCommands>();
    if (start && !start->startReading.Complete()) return Result<Outcome>::Failure("the program \"" + program + "\" cannot be read");
    GameObject* runButton = engine.Find("Execute Button");
    RunProgram* runProgram = runButton ? runButton->GetComponent<RunProgram>() : nullptr;
    GameObject* robotObject = engine.FindWithTag(Tags::Player);
    MoveRobotScript* robot = robotObject ? robotObject->GetComponent<MoveRobotScript>() : nullptr;
    if (!runProgram || !robot) return Result<Outcome>::Failure(std::string("the level scene has no ") + (runProgram ? "robot" : "run button"));
    GameObject* programObject = engine.Find("Program");
    GameObject* functionObject = engine.Find("Function");
    const CommandBox* programBox = programObject ? programObject->GetComponent<CommandBox>() : nullptr;
    const CommandBox* functionBox = functionObject ? functionObject->GetComponent<CommandBox>() : nullptr;

    Outcome outcome;
    outcome.moves = (programBox ? programBox->GetNumberOfCommmandsUsed() : 0) + (functionBox ? functionBox->GetNumberOfCommmandsUsed() : 0);
    const double startTime = engine.TimeSinceStart();
    runProgram->ButtonClick();
    const bool ended = platform.RunUntil([&] { return runProgram->CurrentState() == RunProgram::State::Reset; }, kMaxRunSeconds);
    outcome.seconds = RoundToMilliseconds(engine.TimeSinceStart() - startTime);
    if (!ended) {
        outcome.end = "time-limit";
    } else if (programBox && programBox->IsComplete()) {
        outcome.end = "finished";
    } else if (robot->HasFallenTooFar()) {
        outcome.end = "fell";
    } else if (functionBox && functionBox->NestedCallDepth() >= CommandBox::kMaxFunctionCallDepth) {
        outcome.end = "function-too-deep";
    } else {
        outcome.end = "pickup-failed";
    }
    const Vector3 at = robot->transform().Position();
    outcome.x = RoundToHalf(at.x);
    outcome.z = RoundToHalf(at.z);
    outcome.facing = "NESW"[robot->currentDir >= 0 && robot->currentDir < 4 ? robot->currentDir : 0];
    GameManager* manager = GameManager::instance.Get();
    if (!manager) return Result<Outcome>::Failure("the game state is gone after the run");
    outcome.coins = manager->NumberOfStarsCollected();
    outcome.coinsTotal = manager->NumberOfStarsOnLevel();
    outcome.diamonds = manager->NumberOfDiamondsCollected();
    outcome.diamondsTotal = manager->NumberOfDiamondsOnLevel();

    const Completion completion = WaitForCompletion(platform);
    outcome.completed = completion.completed;
    outcome.score = completion.score;
    outcome.stars = completion.stars;
    outcome.verdictHeading = completion.verdictHeading;
    outcome.verdict = completion.verdict;
    return outcome;
}

void Check(const CourseSource& course, LevelCheck& level) {
    Result<Outcome> official = Play(course, level.position, level.record.OfficialSolution);
    if (!official) {
        level.problems.push_back(official.error());
        return;
    }
    level.official = *official;
    if (!official->completed) {
        level.problems.push_back("the official program does not complete the level (" + official->end + ")");
    } else if (official->stars != 3) {
        level.problems.push_back("the official program earns " + std::to_string(official->stars) + " stars, not 3");
    }
    if (official->moves != level.record.MovesTarget) {
        level.problems.push_back("the official program takes " + std::to_string(official->moves) + " moves; the target is " +
                                 std::to_string(level.record.MovesTarget));
    }
    const std::string& startProgram = level.record.StartSolution;
    if (startProgram.empty() || startProgram == level.record.OfficialSolution) return;
    Result<Outcome> start = Play(course, level.position, startProgram);
    if (!start) {
        level.problems.push_back(start.error());
        return;
    }
    level.start = *start;
    if (start->completed && start->stars == 3) level.problems.push_back("the start program earns three stars");
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value == 0 ? 0.0 : value);
    return text;
}

void WriteOutcome(JsonWriter& json, const std::optional<Outcome>& outcome) {
    if (!outcome) {
        json.Null();
        return;
    }
    json.BeginObject()
        .Key("end").String(outcome->end)
        .Key("tile").BeginArray().Number(outcome->x).Number(outcome->z).EndArray()
        .Key("facing").String(std::string(1, outcome->facing))
        .Key("coins").Int(outcome->coins)
        .Key("coinsTotal").Int(outcome->coinsTotal)
        .Key("diamonds").Int(outcome->diamonds)
        .Key("diamondsTotal").Int(outcome->diamondsTotal)
        .Key("moves").Int(outcome->moves)
        .Key("seconds").Number(outcome->seconds)
        .Key("completed").Bool(outcome->completed)
        .Key("stars").Int(outcome->stars)
        .Key("score").Int(outcome->score);
    for (auto [key, text] : {std::pair{"verdictHeading", &outcome->verdictHeading}, std::pair{"verdict", &outcome->verdict}}) {
        json.Key(key);
        if (*text) {
            json.String(**text);
        } else {
            json.Null();
        }
    }
    json.EndObject();
}

std::string Describe(const std::optional<Outcome>& outcome) {
    if (!outcome) return "-";
    const std::string rating = !outcome->completed ? "not completed" : std::to_string(outcome->stars) + (outcome->stars == 1 ? " star" : " stars");
    return rating + ", " + std::to_string(outcome->moves) + " moves, " + outcome->end + " at (" + Number(outcome->x) + ", " + Number(outcome->z) + ")";
}

int VerifyCourse(const std::vector<std::string>& args) {
    CourseSource course;
    std::optional<std::string> courseName;
    bool asJson = false;
    for (const std::string& arg : args) {
        if (arg == "--json") {
            asJson = true;
        } else if (courseName) {
            return UsageError("verify-course: unexpected argument \"" + arg + "\"");
        } else if (arg == "easy" || arg == "hard") {
            course.sampler = arg == "hard" ? SamplerChooseCourse::Course::Hard : SamplerChooseCourse::Course::Easy;
            courseName = SamplerChooseCourse::CourseName(*course.sampler);
        } else if (arg.ends_with(".course")) {
            std::ifstream in(arg, std::ios::binary);
            if (!in) return UsageError("verify-course: cannot read the course file \"" + arg + "\"");
            std::ostringstream text;
            text << in.rdbuf();
            auto parsed = CourseText::Parse(text.str(), arg);
            if (!parsed) {
                std::fprintf(stderr, "%s\n", parsed.error().c_str());
                return ExitFailed;
            }
            course.file = std::move(*parsed);
            courseName = course.file.name;
        } else {
            return UsageError("verify-course: unexpected argument \"" + arg + "\"");
        }
    }
    if (!courseName) return UsageError("verify-course needs a course: easy, hard or a course file (FILE.course)");

    // A Sampler table's element 0 is not a record; element i is the level at position i - 1. A
    // course file's records are the list as it is. The topics' introduction pages have no
    // official program and nothing to play.
    std::vector<std::pair<int, Result<LevelProgress>>> records;
    if (course.sampler) {
        const auto& table = *course.sampler == SamplerChooseCourse::Course::Hard ? SamplerLevelData::courseHard : SamplerLevelData::courseEasy;
        for (std::size_t i = 1; i < table.size(); ++i) {
            records.emplace_back(static_cast<int>(i) - 1, ParseLevelRecord(table[i], LevelRecordForm::Sampler));
        }
    } else {
        for (std::size_t i = 0; i < course.file.records.size(); ++i) {
            records.emplace_back(static_cast<int>(i), ParseLevelRecord(course.file.records[i], LevelRecordForm::Server));
        }
    }
    std::vector<LevelCheck> levels;
    for (auto& [position, record] : records) {
        if (!record || record->OfficialSolution.empty()) continue;
        LevelCheck level;
        level.record = *record;
        level.position = position;
        Check(course, level);
        levels.push_back(std::move(level));
    }
    int failed = 0;
    for (const LevelCheck& level : levels) failed += !level.problems.empty();

    if (asJson) {
        JsonWriter json;
        json.BeginArray();
        for (const LevelCheck& level : levels) {
            json.BeginObject()
                .Key("levelId").Int(level.record.LevelID)
                .Key("scene").String(level.record.LevelFilename)
                .Key("target").Int(level.record.MovesTarget)
                .Key("official");
            WriteOutcome(json, level.official);
            json.Key("start");
            WriteOutcome(json, level.start);
            json.Key("pass").Bool(level.problems.empty()).Key("problems").BeginArray();
            for (const std::string& problem : level.problems) json.String(problem);
            json.EndArray().EndObject();
        }
        json.EndArray();
        std::printf("%s\n", json.Text().c_str());
    } else {
        std::printf("course %s: %zu playable levels\n", courseName->c_str(), levels.size());
        for (const LevelCheck& level : levels) {
            std::printf("%5d  %-28s target %2d  official: %-42s start: %-50s %s\n", level.record.LevelID, level.record.LevelFilename.c_str(),
                        level.record.MovesTarget, Describe(level.official).c_str(), Describe(level.start).c_str(),
                        level.problems.empty() ? "ok" : "FAIL");
            for (const std::string& problem : level.problems) std::printf("       %s\n", problem.c_str());
        }
        if (failed == 0) {
            std::printf("all %zu levels pass\n", levels.size());
        } else {
            std::printf("%d of %zu levels fail\n", failed, levels.size());
        }
    }
    return failed == 0 ? ExitOk : ExitFailed;
}

const CliCommand command("verify-course",
                         "verify-course easy|hard|FILE.course [--json]   play every level of a course with its official and start programs",
                         VerifyCourse);

}  // namespace

}  // namespace zimbly::cli
