#include "game_state/CourseText.h"
#include "game_state/LevelRecords.h"
#include "game_state/SamplerLevelData.h"
#include "solver/Solver.h"
#include "world/LevelFileParser.h"

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace {

// The palette's letters and every command letter the level's programs hold.
std::string CommandsOf(const zimbly::LevelProgress& record) {
    std::string letters;
    for (const std::string* text : {&record.Commands, &record.OfficialSolution, &record.StartSolution}) {
        std::string_view boxes = *text;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // Skip the words "Program" and "Function" of a program text.
            if (boxes.substr(i, 7) == "Program" || boxes.substr(i, 8) == "Function") {
                i = boxes.find('=', i);
                if (i == std::string_view::npos) break;
                continue;
            }
            const char ch = boxes[i];
            if (std::string_view("WLRTCGPFMDUBNIESAXYH").find(ch) != std::string_view::npos && letters.find(ch) == std::string::npos) letters += ch;
        }
    }
    return letters;
}

// One level of a course solved once, with its target as the bound of moves.
void SolveLevel(benchmark::State& state, zimbly::LevelProgress record) {
    const std::string file = std::string(ZIMBLY_CONTENT_DIR) + "/levels/" + record.LevelFilename + ".level";
    zimbly::Result<zimbly::LevelWorld> world = zimbly::LoadLevelFile(file);
    if (!world) {
        state.SkipWithError(world.error().c_str());
        return;
    }
    zimbly::solver::SolveRequest request;
    request.world = &*world;
    request.commands = CommandsOf(record);
    request.layout = record.Layout;
    request.maxMoves = record.MovesTarget;
    request.maxSeconds = 60;
    zimbly::solver::SolveResult result;
    for (auto _ : state) {
        result = zimbly::solver::Solve(request);
        benchmark::DoNotOptimize(result);
    }
    state.counters["moves"] = result.status == zimbly::solver::SolveStatus::Found ? result.moves : -1;
    state.counters["target"] = record.MovesTarget;
    state.counters["proven"] = result.provenMinimal ? 1 : 0;
    state.counters["nodes"] = static_cast<double>(result.states);
}

const bool registered = [] {
    for (const auto& [course, table] : {std::pair{"easy", &zimbly::SamplerLevelData::courseEasy}, std::pair{"hard", &zimbly::SamplerLevelData::courseHard}}) {
        for (std::size_t i = 1; i < table->size(); ++i) {
            zimbly::Result<zimbly::LevelProgress> record = zimbly::ParseLevelRecord((*table)[i], zimbly::LevelRecordForm::Sampler);
            if (!record || record->OfficialSolution.empty()) continue;
            const std::string name = std::string("BM_Solve/") + course + "/" + std::to_string(record->LevelID) + "/" + record->LevelFilename;
            benchmark::RegisterBenchmark(name.c_str(), SolveLevel, *record)->Iterations(1)->Unit(benchmark::kMillisecond);
        }
    }
    // The year course file: its crate levels are refused (moves -1), its counter levels unproven.
    std::ifstream in(std::string(ZIMBLY_CONTENT_DIR) + "/courses/Year.course", std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (auto year = zimbly::CourseText::Parse(text.str(), "Year.course")) {
        for (const std::string& line : year->records) {
            zimbly::Result<zimbly::LevelProgress> record = zimbly::ParseLevelRecord(line, zimbly::LevelRecordForm::Server);
            if (!record || record->OfficialSolution.empty()) continue;
            const std::string name = "BM_Solve/year/" + std::to_string(record->LevelID) + "/" + record->LevelFilename;
            benchmark::RegisterBenchmark(name.c_str(), SolveLevel, *record)->Iterations(1)->Unit(benchmark::kMillisecond);
        }
    }
    return true;
}();

}  // namespace
