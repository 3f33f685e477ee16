#include "scoring/SamplerLevelCompleteDetector.h"

#include "DetectorTestScene.h"
#include "engine/Application.h"
#include "engine/DataFolder.h"
#include "engine/FileSystem.h"
#include "game_state/ProgressRules.h"
#include "game_state/SamplerSaveFile.h"
#include "tests/support/SmallDisk.h"

#include <filesystem>
#include <optional>

namespace zimbly {
namespace {

using SamplerLevelCompleteDetectorTest = testing::DetectorTestScene<SamplerLevelCompleteDetector>;

// Three, four and five moves against the level's target of 3.
constexpr const char* threeMoves = "Program=W,1,W,1,R,1-Function=";
constexpr const char* fourMoves = "Program=W,1,W,1,R,1,W,1-Function=";
constexpr const char* fiveMoves = "Program=W,1,W,1,R,1,W,1,W,1-Function=";

TEST_F(SamplerLevelCompleteDetectorTest, ScoresFromPickupsAndMoves) {
    struct Case {
        const char* name;
        const char* program;
        int coins, coinsTotal, diamonds, diamondsTotal;
        int score;
    };
    const Case cases[] = {
        {"everything, moves on target", threeMoves, 2, 2, 1, 1, 300},
        {"everything, one move over", fourMoves, 2, 2, 1, 1, 200},
        {"a coin missed", threeMoves, 1, 2, 1, 1, 100},
        {"a diamond missed, many moves", "Program=W,1,W,1,W,1,W,1,W,1,W,1,W,1-Function=", 2, 2, 0, 1, 100},
        {"no pickups on the level", threeMoves, 0, 0, 0, 0, 300},
    };
    for (const Case& c : cases) {
        Record().Score = 0;
        Play(c.program, c.coins, c.coinsTotal, c.diamonds, c.diamondsTotal);
        Finish();
        EXPECT_EQ(detector->score, c.score) << c.name;
        EXPECT_EQ(detector->data[5], std::to_string(c.score)) << c.name;
    }
}

TEST_F(SamplerLevelCompleteDetectorTest, ThePassOverTheFinishWhileTheProgramRunsDoesNotCount) {
    Play(threeMoves);
    robot->transform.SetPosition(finishPosition);
    platform.RunSeconds(0.5f);
    robot->transform.SetPosition({5, 0, 0});
    platform.RunSeconds(0.2f);
    // The program ends off the tile: nothing either.
    ProgramBox().isComplete = true;
    platform.RunSeconds(0.5f);
    EXPECT_FALSE(detector->isComplete);
    // Something else on the tile is not the robot.
    GameObject* crate = engine().ActiveScene().CreateObject("Crate");
    crate->AddComponent<Rigidbody>().isKinematic = true;
    crate->AddComponent<BoxCollider>();
    crate->transform.SetPosition(finishPosition);
    platform.RunSeconds(0.2f);
    EXPECT_FALSE(detector->isComplete);
    EXPECT_EQ(PopupCount(), 0);
}

TEST_F(SamplerLevelCompleteDetectorTest, CompletionBuildsTheRecordSavesItAndOpensThePopupThreeSecondsLater) {
    Play(threeMoves, 2, 2, 0, 0);
    manager().SetUsername("ada");
    platform.RunSeconds(1);
    Finish();
    const float completedAt = Time::time();
    EXPECT_EQ(detector->transform().Position(), (Vector3{-1000, 0, 0}));
    EXPECT_TRUE(log.Contains("Time taken = "));
    const std::vector<std::string> expected = {"136", threeMoves, "3", "2", "2", "300",
                                               FinishDetector::TimeText(manager().TimeTaken()),
                                               Application::PlatformName(), Application::Version(), "2"};
    EXPECT_EQ(detector->data, expected);
    std::string email = "ada";
    for (const auto& field : expected) email += "|" + field;
    EXPECT_EQ(detector->emailData, email);
    EXPECT_TRUE(log.Contains(email));
    EXPECT_TRUE(log.Contains("The number of moves you took this time is: 3"));

    // Stored before "Saved!" shows: the file holds the program, the score and the moves.
    EXPECT_TRUE(log.Contains("Game Saved"));
    EXPECT_EQ(PanelText(), "Saved!");
    EXPECT_TRUE(Panel().IsInView());
    auto saved = manager().LoadGame("easy");
    ASSERT_TRUE(saved.ok() && saved->has_value());
    const LevelProgress& inFile = *(*saved)->progressList[activeLevel];
    EXPECT_EQ(inFile.Score, 300);
    EXPECT_EQ(inFile.PlayerSolution, threeMoves);
    EXPECT_EQ(inFile.MovesTaken, 3);
    EXPECT_EQ(Record().Score, 300);
    EXPECT_EQ(manager().Points(), 300);

    platform.RunSeconds(1.05f);
    EXPECT_FALSE(Panel().IsInView());
    ASSERT_TRUE(platform.RunUntil([&] { return PopupCount() > 0; }, 5));
    EXPECT_NEAR(Time::time() - completedAt, 3, 2 * HeadlessPlatform::kFrameTime);
    EXPECT_EQ(LastPopup()->starRating, 3);
    EXPECT_EQ(LastPopup()->ratingHeading->text, "SUPERB!");
    EXPECT_TRUE(manager().ShouldSwapPlayer());
    platform.RunSeconds(5);
    EXPECT_EQ(PopupCount(), 1);
}

TEST_F(SamplerLevelCompleteDetectorTest, ReplaysKeepTheBestResultInTheRecordAndTheFile) {
    const int pointsBefore = manager().Points();
    const int playedBefore = manager().NumberOfLevelsPlayed();
    Play(fiveMoves, 1, 1, 0, 0);
    Finish();
    platform.RunSeconds(3.1f);
    EXPECT_EQ(detector->score, 200);
    EXPECT_EQ(manager().Points(), pointsBefore + 200);
    EXPECT_EQ(manager().NumberOfLevelsPlayed(), playedBefore + 1);
    EXPECT_EQ(Record().MovesTaken, 5);
    EXPECT_EQ(LastPopup()->ratingHeading->text, "WELL DONE!");
    EXPECT_EQ(LastPopup()->ratingVerdict->text, "You used 5 commands. See if you can use 3 or fewer to earn 3 stars.");

    struct Replay {
        const char* name;
        const char* program;
        int coins;
        // What the record, and the file, hold afterwards.
        int score;
        int moves;
        const char* solution;
        int points;
        const char* heading;
    };
    const Replay replays[] = {
        {"as good in fewer moves", fourMoves, 1, 200, 4, fourMoves, 200, "WELL DONE!"},
        {"better", threeMoves, 1, 300, 3, threeMoves, 300, "IMPROVED SCORE!"},
        {"worse: the coin missed", fourMoves, 0, 300, 3, threeMoves, 300, "GOOD START!"},
        {"worse: over the target", fiveMoves, 1, 300, 3, threeMoves, 300, "WELL DONE!"},
    };
    for (const Replay& r : replays) {
        SCOPED_TRACE(r.name);
        Reset();
        Program(r.program);
        Pickups(r.coins, 1, 0, 0);
        Finish();
        platform.RunSeconds(3.1f);
        EXPECT_EQ(LastPopup()->ratingHeading->text, r.heading);
        EXPECT_EQ(Record().Score, r.score);
        EXPECT_EQ(Record().MovesTaken, r.moves);
        EXPECT_EQ(Record().PlayerSolution, r.solution);
        EXPECT_EQ(manager().Points(), pointsBefore + r.points);
        EXPECT_EQ(manager().NumberOfLevelsPlayed(), playedBefore + 1);
        auto saved = manager().LoadGame("easy");
        ASSERT_TRUE(saved.ok() && saved->has_value());
        const LevelProgress& inFile = *(*saved)->progressList[activeLevel];
        EXPECT_EQ(inFile.Score, r.score);
        EXPECT_EQ(inFile.MovesTaken, r.moves);
        EXPECT_EQ(inFile.PlayerSolution, r.solution);
    }

    // The next day the stars are all there, and the progress rules count the best result.
    engine().LoadScene("Choose");
    platform.Step();
    ASSERT_TRUE(chooser->LoadCourseLevelData().ok());
    EXPECT_EQ(manager().Points(), 300);
    EXPECT_EQ(Record().Score, 300);
    manager().SetLevelIndex(activeLevel);
    EXPECT_TRUE(Helpers::GetOneStarLevelList().empty());
}

TEST_F(SamplerLevelCompleteDetectorTest, ACompletedLevelComesBackWhenTheCourseIsChosenAgain) {
    Play(fourMoves, 1, 1, 0, 0);
    Finish();
    platform.RunSeconds(3.1f);
    engine().LoadScene("Choose");
    platform.Step();
    ASSERT_TRUE(chooser->LoadCourseLevelData().ok());
    EXPECT_TRUE(log.Contains("Found saved game"));
    EXPECT_EQ(manager().LevelIndex(), 0);
    EXPECT_EQ(manager().Points(), 200);
    EXPECT_EQ(Record().Score, 200);
    EXPECT_EQ(Record().MovesTaken, 4);
    EXPECT_EQ(Record().PlayerSolution, fourMoves);
    // The other course knows nothing of it.
    chooser->course = SamplerChooseCourse::Course::Hard;
    ASSERT_TRUE(chooser->LoadCourseLevelData().ok());
    EXPECT_EQ(manager().Points(), 0);
}

TEST_F(SamplerLevelCompleteDetectorTest, NotLoggedInShowsAPopupWithoutStarsAndStoresNothing) {
    manager().isLoggedIn = false;
    manager().SetTimeTaken(42);
    Play(threeMoves, 1, 1, 0, 0);
    EXPECT_LT(manager().TimeTaken(), 1);
    Finish();
    platform.RunSeconds(3.1f);
    ASSERT_NE(LastPopup(), nullptr);
    EXPECT_EQ(LastPopup()->starRating, 0);
    EXPECT_EQ(LastPopup()->ratingHeading->text, "NICE ONE!");
    EXPECT_EQ(Record().Score, 0);
    EXPECT_TRUE(detector->data.empty());
    EXPECT_FALSE(std::filesystem::exists(GameManager::SaveFilePath("easy")));
    EXPECT_EQ(PanelText(), "");
    // A reset after it leaves the timer running: nothing was stored.
    Reset();
    EXPECT_FALSE(log.Contains("Resetting Timer"));
}

TEST_F(SamplerLevelCompleteDetectorTest, AFileThatCannotBeWrittenSaysSavingFailedAndKeepsTheResult) {
    // A folder where the file should be: the rename over it fails, whoever runs the test.
    std::filesystem::create_directories(GameManager::SaveFilePath("easy"));
    Play(threeMoves, 1, 1, 0, 0);
    Finish();
    EXPECT_EQ(PanelText(), "Saving failed!");
    EXPECT_TRUE(log.Contains("Could not save the game"));
    EXPECT_FALSE(log.Contains("Game Saved"));
    platform.RunSeconds(3.1f);
    EXPECT_EQ(Record().Score, 300);
    EXPECT_EQ(LastPopup()->starRating, 3);
}

// A platform that copies its files to lasting storage after the write (the browser's IndexedDB):
// "Saving data..." until the copy has ended, then what became of it.
TEST_F(SamplerLevelCompleteDetectorTest, ASaveWhoseLastingCopyFailsSaysSavingFailed) {
    LastingWrites::Reset();
    std::uint64_t ticket = 0;
    FileWriteHook previous = SetFileWriteHook([&ticket](const std::filesystem::path&) -> Status {
        ticket = LastingWrites::Begin();
        return Success();
    });
    // The second run improves on the first, so that its result is written too.
    for (const bool lasts : {true, false}) {
        SCOPED_TRACE(lasts ? "the copy lasts" : "the copy fails");
        Play(lasts ? fourMoves : threeMoves, 1, 1, 0, 0);
        Finish();
        ASSERT_NE(ticket, 0u);
        platform.RunSeconds(0.5f);
        EXPECT_EQ(PanelText(), "Saving data...");
        LastingWrites::Finish(ticket, lasts ? Success() : Status::Failure("QuotaExceededError"));
        platform.RunSeconds(0.1f);
        EXPECT_EQ(PanelText(), lasts ? "Saved!" : "Saving failed!");
    }
    EXPECT_EQ(Record().Score, 300) << "the result stays in memory";
    SetFileWriteHook(std::move(previous));
    LastingWrites::Reset();
}

// The save file on a disk with no room left, mounted for the test (root only).
class SamplerFullDiskTest : public SamplerLevelCompleteDetectorTest {
protected:
    void SetUp() override {
        disk.emplace();
        if (!disk->Mounted()) GTEST_SKIP() << disk->WhyNot();
        SamplerLevelCompleteDetectorTest::SetUp();
        DataFolder::SetOverride(disk->Path());
    }
    void TearDown() override {
        SamplerLevelCompleteDetectorTest::TearDown();
        disk.reset();
    }
    std::optional<testing::SmallDisk> disk;
};

TEST_F(SamplerFullDiskTest, SavingFailsWithTheOldFileWholeAndTheResultKeptThenSavesWhenRoomReturns) {
    const std::filesystem::path file = GameManager::SaveFilePath("easy");
    ASSERT_EQ(file.parent_path(), disk->Path());
    Play(fourMoves, 1, 1, 0, 0);
    Finish();
    ASSERT_EQ(PanelText(), "Saved!");
    const std::string before = *ReadFile(file);

    ASSERT_TRUE(disk->Fill());
    Play(threeMoves, 1, 1, 0, 0);
    Finish();
    EXPECT_EQ(PanelText(), "Saving failed!");
    EXPECT_EQ(*ReadFile(file), before);
    EXPECT_EQ(disk->FileCount(), 1u) << "a half-written file was left behind";
    EXPECT_EQ(Record().Score, 300);

    disk->Free();
    Play(threeMoves, 1, 1, 0, 0);
    Finish();
    EXPECT_EQ(PanelText(), "Saved!");
    Result<std::optional<SamplerSave>> saved = DecodeSamplerSave(*ReadFile(file));
    ASSERT_TRUE(saved.ok() && saved->has_value());
    EXPECT_EQ((*saved)->progressList.at(activeLevel)->Score, 300);
}

TEST_F(SamplerLevelCompleteDetectorTest, TheLevelTimerKeepsCountingOnAReloadAndRestartsAfterAStoredResult) {
    Play(threeMoves);
    platform.RunSeconds(2);
    // The same level again: counting goes on from where it was.
    Play(threeMoves);
    EXPECT_GT(manager().TimeTaken(), 1.9f);
    // Another level: from 0.
    manager().SetLevelIndex(activeLevel + 1);
    Play(threeMoves);
    EXPECT_LT(manager().TimeTaken(), 0.1f);
    manager().SetLevelIndex(activeLevel);
    Play(threeMoves);
    platform.RunSeconds(1);
    Finish();
    EXPECT_GT(manager().TimeTaken(), 0.9f);
    Reset();
    EXPECT_TRUE(log.Contains("Resetting Position"));
    EXPECT_TRUE(log.Contains("Resetting Timer"));
    EXPECT_LT(manager().TimeTaken(), 0.1f);
    EXPECT_FALSE(detector->isComplete);
    EXPECT_TRUE(detector->data.empty());
    // The finish tile is back, and the level can be completed again.
    EXPECT_EQ(detector->transform().Position(), finishPosition);
    Finish();
}

}  // namespace
}  // namespace zimbly
