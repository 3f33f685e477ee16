// Every playable level of both Sampler courses solved by `zimbly-cli solve`, as a level author
// runs it: the level's commands (the palette and those its programs already hold), its layout
// and its target as the bound of moves. The answer is confirmed in the real level scene by the
// command; it must reach the target. Where it is shorter than the table's target, the test says
// so (the tables stay as they are).

#include "game_state/LevelRecords.h"
#include "game_state/SamplerLevelData.h"
#include "tests/apps/zimbly-cli/CliRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <ostream>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {
namespace {

struct SamplerLevel {
    std::string course;
    LevelProgress record;
};

std::ostream& operator<<(std::ostream& out, const SamplerLevel& level) {
    return out << level.course << " " << level.record.LevelID << " " << level.record.LevelFilename;
}

std::vector<SamplerLevel> PlayableLevels() {
    std::vector<SamplerLevel> levels;
    for (const auto& [course, table] : {std::pair{"easy", &SamplerLevelData::courseEasy}, std::pair{"hard", &SamplerLevelData::courseHard}}) {
        for (std::size_t i = 1; i < table->size(); ++i) {
            Result<LevelProgress> record = ParseLevelRecord((*table)[i], LevelRecordForm::Sampler);
            if (record && !record->OfficialSolution.empty()) levels.push_back({course, *record});
        }
    }
    return levels;
}

// The palette's letters and every command letter the level's programs hold.
std::string CommandsOf(const LevelProgress& record) {
    std::string letters;
    auto add = [&letters](std::string_view text) {
        for (char ch : text) {
            if (std::string_view("WLRTCGPFMDUBNIESAXYH").find(ch) != std::string_view::npos && letters.find(ch) == std::string::npos) letters += ch;
        }
    };
    add(record.Commands);
    for (const std::string& program : {record.OfficialSolution, record.StartSolution}) {
        std::string boxes = std::regex_replace(program, std::regex("Program=|-Function="), ",");
        add(boxes);
    }
    return letters;
}

// Levels whose proof does not end within the solver's time bound: what it answers depends on the
// time the machine gives it (an answer from the narrower searches after the proof's share, or none
// at all for TurnAround, whose seven commands and fifteen moves make the search too wide). A test
// must not hang on the machine's speed, so they are solved in the benchmark (bench/solver) alone.
bool ProvenOnlyWithTime(int levelId) {
    static constexpr int levels[] = {220, 280, 373, 375, 380};
    return std::find(std::begin(levels), std::end(levels), levelId) != std::end(levels);
}

class SamplerLevelsTest : public ::testing::TestWithParam<SamplerLevel> {};

TEST_P(SamplerLevelsTest, SolverReachesTheTarget) {
    const LevelProgress& record = GetParam().record;
    if (ProvenOnlyWithTime(record.LevelID)) GTEST_SKIP() << "solved by the benchmark BM_Solve alone: its answer depends on the time given";
    const std::string command = std::string(ZIMBLY_CLI_PATH) + " solve --json --level " + ZIMBLY_SOURCE_DIR + "/content/levels/" +
                                record.LevelFilename + ".level --commands " + CommandsOf(record) + " --layout L" +
                                std::to_string(record.Layout) + " --max-moves " + std::to_string(record.MovesTarget) + " 2>&1";
    const CliRun run = RunShell(command);
    ASSERT_EQ(run.exitCode, 0) << command << "\n" << run.output;
    EXPECT_NE(run.output.find("\"confirmed\":true"), std::string::npos) << run.output;
    std::smatch moves, program, proven;
    ASSERT_TRUE(std::regex_search(run.output, moves, std::regex("\"moves\":(\\d+)"))) << run.output;
    std::regex_search(run.output, program, std::regex("\"program\":\"([^\"]*)\""));
    std::regex_search(run.output, proven, std::regex("\"provenMinimal\":(true|false)"));
    const int found = std::stoi(moves[1]);
    EXPECT_LE(found, record.MovesTarget);
    if (found < record.MovesTarget) {
        std::printf("shorter than the target: %s %d %s: %d moves against %d (%s), %s\n", GetParam().course.c_str(), record.LevelID,
                    record.LevelFilename.c_str(), found, record.MovesTarget, proven[1] == "true" ? "proven shortest" : "not proven shortest",
                    program[1].str().c_str());
    }
}

std::string TestName(const ::testing::TestParamInfo<SamplerLevel>& info) {
    std::string name = info.param.course + "_" + std::to_string(info.param.record.LevelID) + "_" + info.param.record.LevelFilename;
    std::replace_if(name.begin(), name.end(), [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(BothCourses, SamplerLevelsTest, ::testing::ValuesIn(PlayableLevels()), TestName);

}  // namespace
}  // namespace zimbly
