// The solver on hand-made boards whose shortest programs are known, searched on its model alone.

#include "solver/Solver.h"
#include "world/LevelFileParser.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

namespace zimbly::solver {
namespace {

const std::filesystem::path kData = std::filesystem::path(ZIMBLY_SOURCE_DIR) / "tests" / "solver" / "data";

SolveResult SolveFile(const std::string& file, const std::string& commands, int maxMoves = 18) {
    Result<LevelWorld> world = LoadLevelFile((kData / file).string());
    EXPECT_TRUE(world) << (world ? "" : world.error());
    if (!world) return {};
    SolveRequest request;
    request.world = &*world;
    request.commands = commands;
    request.maxMoves = maxMoves;
    return Solve(request);
}

struct Board {
    const char* file;
    const char* commands;
    int moves;
    const char* program;  // the one the search finds first among the shortest
};

std::ostream& operator<<(std::ostream& out, const Board& board) { return out << board.file << " with " << board.commands; }

class KnownMinimum : public ::testing::TestWithParam<Board> {};

TEST_P(KnownMinimum, FindsTheShortestProgramAndProvesIt) {
    const Board& board = GetParam();
    const SolveResult result = SolveFile(board.file, board.commands);
    ASSERT_EQ(result.status, SolveStatus::Found);
    EXPECT_EQ(result.moves, board.moves);
    EXPECT_EQ(result.programText, board.program);
    EXPECT_TRUE(result.provenMinimal);
    EXPECT_EQ(result.searchedUpTo, board.moves - 1);
    EXPECT_TRUE(result.unmodelled.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Boards, KnownMinimum,
    ::testing::Values(
        Board{"straight.level", "W", 3, "Program=W,1,W,1,W,1-Function="},
        // A loop beats the straight walk, as soon as the palette has one.
        Board{"corridor.level", "W,L,R", 6, "Program=W,1,W,1,W,1,W,1,W,1,W,1-Function="},
        Board{"corridor.level", "W,L,R,D", 2, "Program=D,W,1,6-Function="},
        // The Function box: its moves count once, its calls once each.
        Board{"function.level", "W", 8, "Program=W,1,W,1,W,1,W,1,W,1,W,1,W,1,W,1-Function="},
        Board{"function.level", "W,F", 6, "Program=F,1,F,1,F,1,F,1-Function=W,1,W,1"},
        // A coin and a stack of two: each pickup takes one coin, the stack counts when emptied.
        Board{"pickup.level", "W,L,R,P", 8, "Program=W,1,P,1,W,1,P,1,P,1,R,1,W,1,W,1-Function="},
        // Conditions on what lies under the robot.
        Board{"colours.level", "W", 5, "Program=W,1,W,1,W,1,W,1,W,1-Function="},
        Board{"colours.level", "W,H", 2, "Program=H,W,1,2-Function="},
        Board{"ifcoins.level", "W,P", 9, "Program=W,1,W,1,P,1,W,1,P,1,W,1,W,1,P,1,W,1-Function="},
        Board{"ifcoins.level", "W,P,D", 7, "Program=W,1,W,1,P,1,D,W,1,P,1,W,1,2-Function="},
        Board{"ifcoins.level", "W,P,D,I", 4, "Program=D,W,1,I,P,1,1,6-Function="},
        // Crates: shoved a tile on by each walk into them, off the board, into a hole that they fill.
        Board{"crate.level", "W", 3, "Program=W,1,W,1,W,1-Function="},
        Board{"crate-hole.level", "W,L,R", 3, "Program=W,1,W,1,W,1-Function="}));

TEST(SolverTest, SaysWhenNoProgramExistsAndWhichBoundStoppedIt) {
    // Every program the boxes hold was searched: there is none.
    const SolveResult none = SolveFile("unreachable.level", "W,L,R");
    EXPECT_EQ(none.status, SolveStatus::NotFound);
    EXPECT_EQ(none.searchedUpTo, 18);
    EXPECT_EQ(none.stoppedBy, "capacity");
    // A bound below the minimum: none within it, and the bound says so.
    const SolveResult bounded = SolveFile("straight.level", "W", 2);
    EXPECT_EQ(bounded.status, SolveStatus::NotFound);
    EXPECT_EQ(bounded.searchedUpTo, 2);
    EXPECT_EQ(bounded.stoppedBy, "moves");
}

TEST(SolverTest, RefusesWhatTheModelCannotStandFor) {
    const SolveResult crates = SolveFile("crates.level", "W");
    EXPECT_EQ(crates.status, SolveStatus::Refused);
    ASSERT_EQ(crates.refusals.size(), 1u);
    EXPECT_NE(crates.refusals[0].find("crates"), std::string::npos);

    const SolveResult letter = SolveFile("straight.level", "W,Q");
    EXPECT_EQ(letter.status, SolveStatus::Refused);
    ASSERT_EQ(letter.refusals.size(), 1u);
    EXPECT_NE(letter.refusals[0].find("\"Q\""), std::string::npos);

    Result<LevelWorld> world = LoadLevelFile((kData / "straight.level").string());
    ASSERT_TRUE(world);
    SolveRequest request;
    request.world = &*world;
    request.commands = "W";
    request.layout = 3;
    EXPECT_EQ(Solve(request).status, SolveStatus::Refused);
}

TEST(SolverTest, LeavesOutWhatItCannotFollowAndClaimsNoProof) {
    // The only way on is a step up: the programs through it are left out, so the search that
    // finds nothing has proven nothing either.
    const SolveResult result = SolveFile("step-up.level", "W");
    EXPECT_EQ(result.status, SolveStatus::NotFound);
    ASSERT_EQ(result.unmodelled.size(), 1u);
    EXPECT_NE(result.unmodelled[0].find("step up"), std::string::npos);
    EXPECT_FALSE(result.provenMinimal);

    // The straight way shoves the crate against the wall, which the model does not follow: the
    // detour it finds is right, but not proven shortest.
    const SolveResult wall = SolveFile("crate-wall.level", "W,L,R");
    ASSERT_EQ(wall.status, SolveStatus::Found);
    EXPECT_FALSE(wall.provenMinimal);
    ASSERT_EQ(wall.unmodelled.size(), 1u);
    EXPECT_NE(wall.unmodelled[0].find("crate"), std::string::npos);
}

TEST(SolverTest, AProgramThatReadsTheDrawnCountersMustWorkForEveryDraw) {
    // Looping c times before setting c walks 2 to 8 tiles, whatever the game drew: only a
    // program that sets c first finishes from every draw.
    const SolveResult result = SolveFile("corridor.level", "W,S,M");
    ASSERT_EQ(result.status, SolveStatus::Found);
    EXPECT_EQ(result.programText, "Program=S,6,M,W,1,0-Function=");
    EXPECT_EQ(result.moves, 3);
    EXPECT_TRUE(result.provenMinimal);
    EXPECT_TRUE(result.unmodelled.empty());
}

TEST(SolverTest, CapacitiesFollowThePalette) {
    EXPECT_EQ(CapacitiesFor("WLRP").program, 18);
    EXPECT_EQ(CapacitiesFor("WLRP").function, 0);
    EXPECT_EQ(CapacitiesFor("WLRPD").program, 12);
    EXPECT_EQ(CapacitiesFor("WU").program, 12);
    EXPECT_EQ(CapacitiesFor("WF").program, 12);
    EXPECT_EQ(CapacitiesFor("WF").function, 12);
}

}  // namespace
}  // namespace zimbly::solver
