// `zimbly-cli solve --level FILE --commands LETTERS [--layout Ln] [--max-moves N] [--max-seconds N]
// [--max-states N] [--json]`: the shortest program that finishes the level with every coin and
// diamond collected, using only the given commands, searched on the solver's model of the board;
// then the program is played through the real level scene, as `run` plays it, with the palette
// of those commands. A run that does not finish the level as the model said is a fault of the
// model, reported as an error (exit 1). Exit 0 when a program was found and confirmed; 1 when
// there is none within the bounds, the level cannot be modelled, or the scene disagrees; 2 for a
// usage mistake.
#include "apps/zimbly-cli/CliCommand.h"
#include "apps/zimbly-cli/LevelCompletion.h"
#include "editor/DetermineActiveCommands.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "execution/CommandBox.h"
#include "execution/RunProgram.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "game_state/LevelProgress.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/LevelScene.h"
#include "solver/Solver.h"
#include "world/LevelFileParser.h"
#include "world/MoveRobotScript.h"

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zimbly::cli {

namespace {

// Searches for the shortest program that finishes a level and then checks it by playing it. Solve
// parses the options, loads the level and passes both to solver::Solve. Only when a program is
// found does Confirm build the level scene in a headless engine, press its run button and compare
// the end of the run with what the model promised. The report goes to stdout as text or JSON, and
// the exit code is ExitOk only if a program was found and the scene agreed. This constant bounds
// that one run, separately from the search limits.
constexpr float kMaxRunSeconds = 600;

// The limits hold their defaults until Parse overwrites them. An empty `layout` is passed on to
// the solver as it is, while the confirming run replaces it with the level's default layout.
struct SolveOptions {
    std::string level;
    std::string commands;
    std::optional<int> layout;
    int maxMoves = 18;
    double maxSeconds = 60;
    std::int64_t maxStates = 2'000'000'000;
    bool asJson = false;
};

// Accepts plain digits only, so signs, spaces and decimals yield nullopt, as does a value outside
// low to high. At most 12 characters are read, which keeps the sum at or below 999999999999 and so
// far from overflowing a long long.
std::optional<long long> WholeNumber(const std::string& text, long long low, long long high) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    long long value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    if (value < low || value > high) return std::nullopt;
    return value;
}

// Returns nullopt when all is well and an exit code when the command must stop, so a value here
// means failure. When an option is repeated, the last one wins.
std::optional<int> Parse(const std::vector<std::string>& args, SolveOptions& options) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--json") {
            options.asJson = true;
            continue;
        }
        // Unknown names are refused before the check for a value. A misspelt option at the end of
        // the line is thus reported as unknown, not as lacking its value.
        if (arg != "--level" && arg != "--commands" && arg != "--layout" && arg != "--max-moves" && arg != "--max-seconds" &&
            arg != "--max-states") {
            return UsageError("solve: unknown argument \"" + arg + "\"");
        }
        if (i + 1 >= args.size()) return UsageError("solve: " + arg + " needs a value");
        const std::string& value = args[++i];
        if (arg == "--level") {
            options.level = value;
        } else if (arg == "--commands") {
            options.commands = value;
        } else if (arg == "--layout") {
            // "L12" is split into the letter and "12", giving layout 12. "L", "12" and "L100" are
            // all refused: the first has no digits, the second no letter, and the third is above
            // 99.
            const std::optional<long long> number = value.size() > 1 && value[0] == 'L' ? WholeNumber(value.substr(1), 0, 99) : std::nullopt;
            if (!number) return UsageError("solve: --layout is L0 to L99, not \"" + value + "\"");
            options.layout = static_cast<int>(*number);
        } else if (arg == "--max-moves") {
            const std::optional<long long> number = WholeNumber(value, 0, 30);
            if (!number) return UsageError("solve: --max-moves needs a whole number from 0 to 30, not \"" + value + "\"");
            options.maxMoves = static_cast<int>(*number);
        } else if (arg == "--max-seconds") {
            const std::optional<long long> number = WholeNumber(value, 1, 86400);
            if (!number) return UsageError("solve: --max-seconds needs a whole number of seconds from 1 to 86400, not \"" + value + "\"");
            options.maxSeconds = static_cast<double>(*number);
        } else {
            // Only --max-states is left at this point, because the test at the top of the loop let
            // no other name through. An option added there needs its own branch above this one.
            const std::optional<long long> number = WholeNumber(value, 1, 1'000'000'000'000LL);
            if (!number) return UsageError("solve: --max-states needs a whole number above 0, not \"" + value + "\"");
            options.maxStates = *number;
        }
    }
    // An option given with an empty value counts as missing too.
    if (options.level.empty()) return UsageError("solve needs --level FILE");
    if (options.commands.empty()) return UsageError("solve needs --commands LETTERS, such as W,L,R,P,D");
    return std::nullopt;
}

// How the level scene played the solver's program.
struct Confirmation {
    bool agrees = false;
    // Set on every path that leaves `agrees` false, so the caller can print it without checking
    // whether it is empty.
    std::string problem;  // what differs from the model, when it does not agree
    // How the run ended: "finished", "fell", "pickup-failed" or "time-limit". It stays empty when
    // the scene could not be started.
    std::string end;
    // Counted from the filled boxes of the scene, not copied from the model, so that the two can
    // be compared.
    int moves = 0;
};

// Normalises the letters whichever way they were typed: "WLR", "W L R" and "W,L,R" all become
// "W,L,R". Repeated letters are kept, and the list never starts or ends with a comma.
std::string CommaList(const std::string& letters) {
    std::string list;
    for (char ch : letters) {
        if (ch == ',' || ch == ' ') continue;
        if (!list.empty()) list += ',';
        list += ch;
    }
    return list;
}

// The program in the boxes of the real level scene, built headless with a level record that
// offers exactly `commands` (so the palette and the boxes are set up as the editor sets them),
// on `layout`, the run button pressed, and the finish detector watched.
Confirmation Confirm(const std::string& file, LevelWorld world, int layout, const std::string& commands, const std::string& program,
                     int modelMoves) {
    // `world` arrives by value because its default layout is changed here and it is then moved
    // into the scene, while the caller goes on using its own level.
    Confirmation confirmation;
    HeadlessPlatform platform;
    Engine& engine = platform.engine();
    // Nobody is logged in: the scene shows its own layout choice, so it is set to the one solved.
    world.defaultLayout = layout;
    auto record = std::make_shared<LevelProgress>();
    record->LevelFilename = LevelSceneName(file);
    record->Commands = CommaList(commands);
    // The target is the model's own count, so the record describes a level to be solved in exactly
    // that many moves.
    record->MovesTarget = modelMoves;
    record->Layout = layout;
    LevelSceneOptions scene;
    scene.levelFile = file;
    // `world` must not be read after this line, as its contents now belong to the shared scene
    // options.
    scene.world = std::make_shared<const LevelWorld>(std::move(world));
    scene.level = record;
    scene.program = program;
    const std::string sceneName = LevelSceneName(file);
    // The lambda captures the options by copy, so building the scene does not depend on the local
    // variable. The scene must be registered under its name before LoadScene asks for it, and the
    // step after that lets the engine run a frame before objects are looked up.
    engine.Scenes().Register(sceneName, [scene](Scene& built) { BuildLevelScene(built, scene); });
    engine.LoadScene(sceneName);
    platform.Step();

    // The reading is checked only if the scene has such a component. A program that was not read
    // completely must not be run, since its result would say nothing about the solver's program.
    const DetermineActiveCommands* reader = engine.FindObjectOfType<DetermineActiveCommands>();
    if (reader && !reader->startReading.Complete()) {
        confirmation.problem = "the level scene cannot read the program";
        return confirmation;
    }
    GameObject* runButton = engine.Find("Execute Button");
    RunProgram* runProgram = runButton ? runButton->GetComponent<RunProgram>() : nullptr;
    GameObject* robotObject = engine.FindWithTag(Tags::Player);
    MoveRobotScript* robot = robotObject ? robotObject->GetComponent<MoveRobotScript>() : nullptr;
    if (!runProgram || !robot) {
        // If both are missing, the message names the run button.
        confirmation.problem = std::string("the level scene has no ") + (runProgram ? "robot" : "run button");
        return confirmation;
    }
    GameObject* programObject = engine.Find("Program");
    GameObject* functionObject = engine.Find("Function");
    const CommandBox* programBox = programObject ? programObject->GetComponent<CommandBox>() : nullptr;
    const CommandBox* functionBox = functionObject ? functionObject->GetComponent<CommandBox>() : nullptr;
    // Counted before the button is pressed, so the run cannot affect the number. A box that the
    // scene lacks counts as zero moves.
    confirmation.moves = (programBox ? programBox->GetNumberOfCommmandsUsed() : 0) + (functionBox ? functionBox->GetNumberOfCommmandsUsed() : 0);

    runProgram->ButtonClick();
    // Reaching the Reset state is taken as the end of the run, whether it went well or not.
    // RunUntil's result tells such an end from running out of time.
    const bool ended = platform.RunUntil([&] { return runProgram->CurrentState() == RunProgram::State::Reset; }, kMaxRunSeconds);
    // The order matters. A run that hit the limit is named so whatever the other states say, a
    // completed Program box comes before a fall, and what remains is reported as a failed pickup.
    confirmation.end = !ended                                    ? "time-limit"
                       : programBox && programBox->IsComplete() ? "finished"
                       : robot->HasFallenTooFar()               ? "fell"
                                                                : "pickup-failed";
    GameManager* state = GameManager::instance.Get();
    // Compares collected with present, so a level without coins or diamonds passes with 0 equal to
    // 0. Without a GameManager the answer is false.
    const bool everything = state && state->NumberOfStarsCollected() == state->NumberOfStarsOnLevel() &&
                            state->NumberOfDiamondsCollected() == state->NumberOfDiamondsOnLevel();
    const Completion completion = WaitForCompletion(platform);
    // Only the first difference is reported, from the most basic to the most specific. If the
    // scene counts 6 moves and the model 7, that is the problem shown even when the run also
    // failed to finish, because the two did not play the same program.
    if (confirmation.moves != modelMoves) {
        confirmation.problem = "the scene counts " + std::to_string(confirmation.moves) + " moves, the model " + std::to_string(modelMoves);
    } else if (confirmation.end != "finished") {
        confirmation.problem = "the run ended with \"" + confirmation.end + "\"";
    } else if (!completion.completed) {
        confirmation.problem = "the program ended off the finish";
    } else if (!everything) {
        confirmation.problem = "coins or diamonds were left on the level";
    } else {
        confirmation.agrees = true;
    }
    return confirmation;
}

// The switch has no default, so a compiler can warn when a new status is not handled. The return
// after it covers values outside the listed ones.
const char* StatusName(solver::SolveStatus status) {
    switch (status) {
        case solver::SolveStatus::Found: return "found";
        case solver::SolveStatus::NotFound: return "none";
        case solver::SolveStatus::Refused: return "refused";
    }
    return "none";
}

int Solve(const std::vector<std::string>& args) {
    SolveOptions options;
    // A value from Parse is the exit code of a usage error that has already been reported.
    if (std::optional<int> exit = Parse(args, options)) return *exit;
    Result<LevelWorld> world = LoadLevelFile(options.level);
    if (!world) {
        std::fprintf(stderr, "%s\n", world.error().c_str());
        return ExitFailed;
    }
    solver::SolveRequest request;
    // The request only borrows the level through a pointer, so `world` has to outlive the call to
    // solver::Solve.
    request.world = &*world;
    request.commands = options.commands;
    request.layout = options.layout;
    request.maxMoves = options.maxMoves;
    request.maxSeconds = options.maxSeconds;
    request.maxStates = options.maxStates;
    const solver::SolveResult result = solver::Solve(request);

    std::optional<Confirmation> confirmation;
    if (result.status == solver::SolveStatus::Found) {
        // Without --layout the scene is played on the level's own default layout. The level is
        // copied into the call, so Confirm can change its copy.
        confirmation = Confirm(options.level, *world, options.layout.value_or(world->defaultLayout), options.commands, result.programText,
                               result.moves);
    }

    // The JSON object has the same keys for every status, with null where something does not
    // apply. "confirmed" is null if no program was played, true if the scene agreed and false if
    // it did not; only in the last case does "mismatch" hold text.
    if (options.asJson) {
        JsonWriter json;
        json.BeginObject().Key("status").String(StatusName(result.status));
        json.Key("program");
        if (result.status == solver::SolveStatus::Found) {
            json.String(result.programText);
        } else {
            json.Null();
        }
        json.Key("moves").Int(result.moves)
            .Key("programMoves").Int(result.programMoves)
            .Key("functionMoves").Int(result.functionMoves)
            .Key("provenMinimal").Bool(result.provenMinimal)
            .Key("searchedUpTo").Int(result.searchedUpTo)
            .Key("stoppedBy").String(result.stoppedBy)
            .Key("seconds").Number(result.seconds)
            .Key("states").Number(static_cast<double>(result.states));
        json.Key("refusals").BeginArray();
        for (const std::string& text : result.refusals) json.String(text);
        json.EndArray().Key("unmodelled").BeginArray();
        for (const std::string& text : result.unmodelled) json.String(text);
        json.EndArray().Key("confirmed");
        if (confirmation) {
            json.Bool(confirmation->agrees);
        } else {
            json.Null();
        }
        json.Key("mismatch");
        if (confirmation && !confirmation->agrees) {
            json.String(confirmation->problem);
        } else {
            json.Null();
        }
        json.EndObject();
        std::printf("%s\n", json.Text().c_str());
    } else {
        if (result.status == solver::SolveStatus::Refused) {
            std::printf("refused: the model cannot stand for this level:\n");
            for (const std::string& text : result.refusals) std::printf("  %s\n", text.c_str());
        } else if (result.status == solver::SolveStatus::Found) {
            std::printf("program: %s\n", result.programText.c_str());
            std::printf("moves: %d (Program box %d, Function box %d)\n", result.moves, result.programMoves, result.functionMoves);
            // `provenMinimal` decides which claim may be printed. Without it the line states only
            // how far the search was complete, and mentions programs left out if the solver listed
            // any.
            if (result.provenMinimal) {
                std::printf("proven minimal: yes, no program of fewer moves finishes the level\n");
            } else {
                std::printf("proven minimal: no, every program of up to %d moves searched%s\n", result.searchedUpTo,
                            result.unmodelled.empty() ? "" : ", some left out (below)");
            }
        } else {
            std::printf("no program: none of up to %d moves finishes the level with everything collected (stopped by %s)\n",
                        result.searchedUpTo, result.stoppedBy.c_str());
        }
        // Printed for every status, since programs left out limit a "none" answer as much as a
        // found one.
        for (const std::string& text : result.unmodelled) std::printf("left out: programs that meet %s\n", text.c_str());
        if (result.status != solver::SolveStatus::Refused) {
            std::printf("seconds: %.3f (%lld search nodes)\n", result.seconds, static_cast<long long>(result.states));
        }
        if (confirmation && confirmation->agrees) std::printf("confirmed: the level scene finishes it with everything collected\n");
    }
    // A disagreement goes to stderr in both output modes and after the normal report. The JSON may
    // therefore say "found" with "confirmed" false while the exit code is ExitFailed, so scripts
    // should look at more than the status.
    if (confirmation && !confirmation->agrees) {
        std::fprintf(stderr, "zimbly-cli: solve: the model and the level scene disagree on %s: %s\n", result.programText.c_str(),
                     confirmation->problem.c_str());
        return ExitFailed;
    }
    return result.status == solver::SolveStatus::Found ? ExitOk : ExitFailed;
}

const CliCommand command("solve",
                         "solve --level FILE --commands LETTERS [--layout Ln] [--max-moves N] [--max-seconds N] [--max-states N] [--json]\n"
                         "      the shortest program that finishes a level with every coin and diamond, using those commands,\n"
                         "      confirmed in the level scene (bounds: 18 moves, 60 s, 2e9 search nodes by default)",
                         Solve);

}  // namespace

}  // namespace zimbly::cli
