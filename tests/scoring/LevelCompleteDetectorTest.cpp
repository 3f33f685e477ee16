#include "scoring/LevelCompleteDetector.h"

#include "DetectorTestScene.h"
#include "platform/headless/HeadlessHttp.h"
#include "server/Keystile_LocalSettings.h"
#include "server/Keystile_Manager.h"
#include "server/Keystile_Security.h"
#include "tests/server/FakeSchoolServer.h"

namespace zimbly {
namespace {

using KeystileAsset::FakeSchoolServer;
using KeystileAsset::Keystile;

// The school stand-in and the HTTP backend, built before the platform and gone after it.
struct SchoolStandIn {
    FakeSchoolServer server;
    HeadlessHttp http;
};

class LevelCompleteDetectorTest : public SchoolStandIn, public testing::DetectorTestScene<LevelCompleteDetector> {
protected:
    static constexpr const char* threeMoves = "Program=W,1,W,1,R,1-Function=";

    void SetUp() override {
        DetectorTestScene::SetUp();
        // The school edition: the course comes from the server, the login is the session's.
        manager().isLoggedIn = false;
        ASSERT_TRUE(KeystileAsset::Keystile_LocalSettings::SetURLtoDomain("school.example").ok());
        const std::string certificate = server.Certificate();
        KeystileAsset::Keystile_Security::SetTextResourceReader(
            [certificate](std::string_view) -> Result<std::string> { return certificate; });
        http.SetHandler(server.Handler());
        addToLevel = [](Scene& scene) { scene.CreateObject("Keystile")->AddComponent<KeystileAsset::Keystile_Manager>(); };
    }
    void TearDown() override {
        DetectorTestScene::TearDown();
        KeystileAsset::Keystile_Security::SetTextResourceReader(nullptr);
        KeystileAsset::Keystile_LocalSettings::RestoreDefaults();
    }
    void LogIn() {
        bool answered = false;
        Keystile::Manager()->Login(
            "pupil", "secret",
            [&](const std::vector<std::string>& fields) {
                answered = true;
                Keystile::Session().Session_id = fields.at(1);
                Keystile::Session().LoggedIn = true;
            },
            [&](const std::string&) { answered = true; });
        ASSERT_TRUE(platform.RunUntil([&] { return answered; }, 5));
        ASSERT_TRUE(Keystile::Session().LoggedIn);
    }
    void PlayLoggedIn(const char* program, int coins, int coinsTotal) {
        server.On("Login", [this](const FakeSchoolServer::Received& r) { return server.LoginAnswer(r); });
        Play(program, coins, coinsTotal);
        LogIn();
        Pickups(coins, coinsTotal, 0, 0);
    }
};

TEST_F(LevelCompleteDetectorTest, UploadsTheResultRecordThenShowsSavedAndThePopup) {
    PlayLoggedIn(threeMoves, 1, 1);
    const int pointsBefore = manager().Points();
    Finish();
    EXPECT_EQ(PanelText(), "Saving data...");
    EXPECT_TRUE(Panel().IsInView());
    // The school keeps the record as the server answers: nothing changes before the answer.
    EXPECT_EQ(Record().Score, 0);
    ASSERT_TRUE(platform.RunUntil([&] { return PanelText() == "Saved!"; }, 2));
    const float answeredAt = Time::time();
    EXPECT_EQ(server.Last().action, "SendProgressData");
    EXPECT_EQ(server.Last().values, detector->data);
    ASSERT_EQ(detector->data.size(), 10u);
    EXPECT_EQ(detector->data[0], "136");
    EXPECT_EQ(detector->data[1], threeMoves);
    EXPECT_EQ(detector->data[5], "300");
    EXPECT_EQ(Record().Score, 300);
    EXPECT_EQ(Record().PlayerSolution, threeMoves);
    EXPECT_EQ(manager().Points(), pointsBefore + 300);

    ASSERT_TRUE(platform.RunUntil([&] { return PopupCount() > 0; }, 5));
    EXPECT_NEAR(Time::time() - answeredAt, 3, 2 * HeadlessPlatform::kFrameTime);
    EXPECT_EQ(LastPopup()->ratingHeading->text, "SUPERB!");
    EXPECT_EQ(server.Count(), 2u) << "the login and one upload";

    // A worse replay changes nothing in the school edition.
    Reset();
    Pickups(0, 1, 0, 0);
    Finish();
    platform.RunSeconds(4);
    EXPECT_EQ(detector->score, 100);
    EXPECT_EQ(Record().Score, 300);
    EXPECT_EQ(manager().Points(), pointsBefore + 300);
    EXPECT_EQ(LastPopup()->ratingHeading->text, "GOOD START!");
}

TEST_F(LevelCompleteDetectorTest, ErrorAnswersShowSavingFailedOpenThePopupOnceAndRetryFiveTimes) {
    PlayLoggedIn(threeMoves, 1, 1);
    server.On("SendProgressData", [](const auto&) { return FakeSchoolServer::Answer::Raw("ERROR: the database is busy"); });
    Finish();
    ASSERT_TRUE(platform.RunUntil([&] { return PanelText() == "Saving failed!"; }, 2));
    EXPECT_EQ(Record().Score, 300) << "kept locally";
    platform.RunSeconds(30);
    EXPECT_EQ(detector->upload.retryCounter, 5);
    EXPECT_EQ(server.Count(), 1u + 6u) << "the login, the upload and five retries";
    EXPECT_EQ(PopupCount(), 1);
    EXPECT_TRUE(log.Contains("Trying to send again... counter = 4"));
    // The next reset clears the retries and restarts the timer.
    Reset();
    EXPECT_EQ(detector->upload.retryCounter, 0);
    EXPECT_TRUE(log.Contains("Resetting Timer"));
}

TEST_F(LevelCompleteDetectorTest, AnAnswerThatArrivesAfterALevelResetChangesNothing) {
    struct Case {
        const char* name;
        bool lateError;
        // The child completes the level again before the late answer arrives.
        bool completesAgain;
    };
    const Case cases[] = {
        {"a late error", true, false},
        {"a late success", false, false},
        {"a late error while the next result is saving", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int attempts = 0;
        server.On("SendProgressData", [&attempts, &c](const auto&) {
            FakeSchoolServer::Answer answer = ++attempts == 1 && c.lateError ? FakeSchoolServer::Answer::Raw("ERROR: busy")
                                                                             : FakeSchoolServer::Answer::With({"stored"});
            answer.delaySeconds = attempts == 1 ? 1 : 2;
            return answer;
        });
        Record().Score = 0;
        PlayLoggedIn(threeMoves, 1, 1);
        const int pointsBefore = manager().Points();
        const std::size_t requestsBefore = server.Count();
        Finish();
        platform.RunSeconds(0.5f);
        Reset();
        EXPECT_FALSE(Panel().IsInView()) << "the reset takes \"Saving data...\" away";
        if (c.completesAgain) Finish();
        platform.RunSeconds(10);

        const std::vector<FakeSchoolServer::Received> requests = server.Requests();
        const std::size_t uploads = c.completesAgain ? 2 : 1;
        ASSERT_EQ(requests.size() - requestsBefore, uploads) << "no retry for the run left behind";
        for (std::size_t i = requestsBefore; i < requests.size(); ++i) {
            EXPECT_EQ(requests[i].values.size(), 10u);
            EXPECT_EQ(requests[i].values[0], "136");
        }
        if (c.completesAgain) {
            EXPECT_EQ(PanelText(), "Saved!");
            EXPECT_EQ(PopupCount(), 1);
            EXPECT_EQ(Record().Score, 300);
            EXPECT_EQ(manager().Points(), pointsBefore + 300);
        } else {
            EXPECT_EQ(PanelText(), "Saving data...");
            EXPECT_FALSE(Panel().IsInView());
            EXPECT_EQ(PopupCount(), 0);
            EXPECT_EQ(Record().Score, 0);
            EXPECT_EQ(manager().Points(), pointsBefore);
        }
        EXPECT_TRUE(log.Contains("left behind is ignored"));
    }
}

TEST_F(LevelCompleteDetectorTest, NotLoggedInToTheSchoolSendsNothing) {
    Play(threeMoves, 1, 1);
    // The Sampler edition's flag does not count here.
    manager().isLoggedIn = true;
    Finish();
    platform.RunSeconds(3.1f);
    EXPECT_EQ(server.Count(), 0u);
    ASSERT_NE(LastPopup(), nullptr);
    EXPECT_EQ(LastPopup()->starRating, 0);
    EXPECT_EQ(Record().Score, 0);
}

}  // namespace
}  // namespace zimbly
