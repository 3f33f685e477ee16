#include "tests/apps/zimbly-cli/CliRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace zimbly {

namespace {

const std::string kLevels = std::string(ZIMBLY_SOURCE_DIR) + "/content/levels/";

// Standard output only: the command's result.
CliRun RunCli(const std::string& args) {
    return RunShell(std::string(ZIMBLY_CLI_PATH) + " run " + args + " 2>/dev/null");
}

}  // namespace

TEST(RunCommandTest, PrintsHowTheRunEndedWhereTheRobotIsAndWhatItCollected) {
    const CliRun run = RunCli("--level " + kLevels + "Sampler-Pickup-Demo.level --program 'Program=W,1,W,1,P,1,W,1-Function='");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output,
              "end: finished\ntile: (0, 1.5) facing N\ncoins: 1 of 1\ndiamonds: 0 of 0\nmoves: 4\nseconds: 3.033\n"
              // A level file alone has no record to rate against: the game shows no stars then.
              "completed: true\nstars: 0\nscore: 0\n");
}

TEST(RunCommandTest, JsonHoldsEveryFieldAndTheTraceOneEntryPerCommand) {
    const CliRun run = RunCli("--level " + kLevels + "Sampler-Forward-Demo.level --program 'Program=D,W,1,2,R,1-Function=' --json --trace");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output,
              "{\"end\":\"finished\",\"tile\":[0,0],\"facing\":\"E\",\"coins\":0,\"coinsTotal\":0,\"diamonds\":0,"
              "\"diamondsTotal\":0,\"moves\":3,\"seconds\":2.75,\"completed\":false,\"stars\":0,\"score\":0,"
              "\"verdictHeading\":null,\"verdict\":null,\"trace\":["
              "{\"seconds\":0.017,\"box\":\"Program\",\"command\":\"D\",\"value\":2,\"tile\":[0,-2],\"facing\":\"N\"},"
              "{\"seconds\":0.017,\"box\":\"For Loop Command\",\"command\":\"W\",\"value\":1,\"tile\":[0,-2],\"facing\":\"N\"},"
              "{\"seconds\":0.883,\"box\":\"For Loop Command\",\"command\":\"W\",\"value\":1,\"tile\":[0,-1],\"facing\":\"N\"},"
              "{\"seconds\":1.733,\"box\":\"Program\",\"command\":\"R\",\"value\":1,\"tile\":[0,0],\"facing\":\"N\"}]}\n");
}

TEST(RunCommandTest, NamesEachWayARunEnds) {
    struct Case {
        const char* program;
        const char* options;
        const char* end;
    };
    const Case cases[] = {
        {"Program=W,1,P,1-Function=", "", "end: pickup-failed\n"},
        {"Program=T,1,W,1,W,1,W,1-Function=", "", "end: fell\n"},
        {"Program=H,L,1,2-Function=", "", "end: finished\n"},
        {"Program=U,L,1,2-Function=", "--max-seconds 2", "end: time-limit\n"},
        // The Function box calls itself from inside an If LT c in a loop until c reaches 6.
        {"Program=S,4,F,1,R,1-Function=W,1,A,1,D,B,F,1,6,1", "", "end: finished\ntile: (0, 0) facing E\n"},
        {"Program=F,1,R,1-Function=F,1", "", "end: function-too-deep\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        const CliRun run = RunCli("--level " + kLevels + "Sampler-Forward-Demo.level --program '" + c.program + "' " + c.options);
        EXPECT_EQ(run.exitCode, 0);
        EXPECT_EQ(run.output.rfind(c.end, 0), 0u) << run.output;
    }
}

TEST(RunCommandTest, TheTraceHasALinePerCommandBeforeTheSummary) {
    const CliRun run = RunCli("--trace --level " + kLevels + "Sampler-Forward-Demo.level --program 'Program=W,1,L,1-Function='");
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.rfind("   0.017s  Program              W 1  at (0, -2) facing N\n"
                               "   0.850s  Program              L 1  at (0, -1) facing N\n"
                               "end: finished\n",
                               0),
              0u)
        << run.output;
}

TEST(RunCommandTest, MistakesInTheCallTheLevelOrTheProgramAreRefused) {
    struct Case {
        std::string args;
        int exitCode;
    };
    const std::string level = "--level " + kLevels + "Sampler-Forward-Demo.level ";
    const Case cases[] = {
        {"--program 'Program=W,1-Function='", 2},
        {level, 2},
        {level + "--program 'Program=W,1-Function=' --max-seconds 0", 2},
        {level + "--program 'Program=W,1-Function=' --max-seconds soon", 2},
        {level + "--program 'Program=W,1-Function=' --fast", 2},
        {"--level /nonexistent/x.level --program 'Program=W,1-Function='", 1},
        {"--level " + std::string(ZIMBLY_SOURCE_DIR) + "/tests/world/data/broken.level --program 'Program=W,1-Function='", 1},
        {level + "--program 'Program=W,1,Q,1-Function='", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.output, "");
    }
}

// The Sampler flow: a course's level played as the game plays it, its save file in a folder of
// the test's own.
class RunCourseTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "zimbly-run-course-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    CliRun Course(const std::string& course, const std::string& args) {
        return RunCli("--course " + course + " --data-dir " + folder + " " + args);
    }
    // The save file as `save-file show --json` prints it.
    std::string SaveFile(const std::string& course) {
        return RunShell(std::string(ZIMBLY_CLI_PATH) + " save-file show --json " + folder + "/sampler-" + course + ".save")
            .output;
    }
    std::string folder;
};

TEST_F(RunCourseTest, TheRealDetectorRatesTheRunAndSavesItForItsCourseOnly) {
    // Six moves against the level's target of four: two stars.
    CliRun run = Course("easy", "--level 132 --program 'Program=W,1,W,1,L,1,R,1,W,1,W,1-Function=' --json");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\"completed\":true,\"stars\":2,\"score\":200,\"verdictHeading\":\"WELL DONE!\","
                              "\"verdict\":\"You used 6 commands. See if you can use 4 or fewer to earn 3 stars.\"}"),
              std::string::npos)
        << run.output;
    EXPECT_NE(SaveFile("easy").find("\"LevelID\":132,\"TopicID\":10,\"CourseID\":2,\"LevelFilename\":\"Sampler-Forward-Demo\""),
              std::string::npos);
    EXPECT_NE(SaveFile("easy").find("\"PlayerSolution\":\"Program=W,1,W,1,L,1,R,1,W,1,W,1-Function=\""), std::string::npos);
    EXPECT_NE(SaveFile("easy").find("\"MovesTaken\":6,\"ObjectsCollected\":0,\"ObjectsTotal\":0,\"Score\":200,"),
              std::string::npos)
        << SaveFile("easy");

    // By scene name, with the target met: the improvement shows and reaches the file.
    run = Course("easy", "--level Sampler-Forward-Demo --program 'Program=W,1,W,1,W,1,W,1-Function=' --json");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("\"stars\":3,\"score\":300,\"verdictHeading\":\"IMPROVED SCORE!\""), std::string::npos)
        << run.output;
    EXPECT_NE(SaveFile("easy").find("\"Score\":300,"), std::string::npos);
    // The other course has a file of its own, untouched.
    EXPECT_FALSE(std::filesystem::exists(folder + "/sampler-hard.save"));

    // Without a program, the player's own one from the save file runs again.
    run = Course("easy", "--level 132");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("moves: 4\n"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("completed: true\nstars: 3\nscore: 300\n"), std::string::npos) << run.output;
}

TEST_F(RunCourseTest, ARunThatDoesNotEndOnTheFinishStoresNothing) {
    const CliRun run = Course("easy", "--level 132 --program 'Program=W,1,W,1-Function='");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("completed: false\nstars: 0\nscore: 0\n"), std::string::npos) << run.output;
    EXPECT_FALSE(std::filesystem::exists(folder + "/sampler-easy.save"));
}

TEST_F(RunCourseTest, MistakesAreRefused) {
    struct Case {
        std::string args;
        int exitCode;
    };
    const Case cases[] = {
        {"--course easy --level 132", 2},                       // no folder for the save files
        {"--data-dir /tmp --level 132 --program 'Program=W,1-Function='", 2},
        {"--course medium --data-dir /tmp --level 132", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(RunCli(c.args).exitCode, c.exitCode);
    }
    EXPECT_EQ(Course("easy", "--level 999").exitCode, 1);
    EXPECT_EQ(Course("easy", "--level Sampler-No-Such-Level").exitCode, 1);
    // A level of the course whose world file is missing from the content folder.
    {
        const std::string empty = folder + "/no-content";
        std::filesystem::create_directories(empty + "/levels");
        const std::string command = "ZIMBLY_CONTENT_DIR=" + empty + " " + std::string(ZIMBLY_CLI_PATH) +
                                    " run --course easy --data-dir " + folder +
                                    " --level 136 --program 'Program=W,1-Function=' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    }
    // A damaged save file: the course is not loaded, and the file stays as it was.
    {
        FILE* damaged = fopen((folder + "/sampler-easy.save").c_str(), "wb");
        ASSERT_NE(damaged, nullptr);
        fputs("not a save file", damaged);
        fclose(damaged);
    }
    EXPECT_EQ(Course("easy", "--level 132 --program 'Program=W,1-Function='").exitCode, 1);
    EXPECT_EQ(std::filesystem::file_size(folder + "/sampler-easy.save"), 15u);
}

}  // namespace zimbly
