#include "server/ProgressUpload.h"

#include "engine/Component.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "platform/headless/HeadlessHttp.h"
#include "platform/headless/HeadlessPlatform.h"
#include "server/Keystile.h"
#include "server/Keystile_LocalSettings.h"
#include "server/Keystile_Manager.h"
#include "server/Keystile_Security.h"
#include "tests/server/FakeSchoolServer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zimbly::KeystileAsset {
namespace {

// The part of the school finish detector that surrounds the upload, recording what it shows.
class UploadingDetector : public Component, public ProgressUploadHost {
public:
    struct Shown {
        std::string message;
        float t;
        float time;
    };
    ProgressUpload upload{*this, *this};
    bool isShowingLevelCompletePanel = false;
    std::vector<Shown> panel;
    std::vector<float> popupStarts;

    bool IsShowingLevelCompletePanel() const override { return isShowingLevelCompletePanel; }
    void ShowSendDataPanel(std::string_view message, float t) override {
        panel.push_back({std::string(message), t, Time::time()});
    }
    void ShowLevelCompletePanel() override {
        isShowingLevelCompletePanel = true;
        popupStarts.push_back(Time::time());
    }

protected:
    void Update() override { upload.Update(Time::deltaTime()); }
};

class ProgressUploadTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        Keystile::Session().ClearSession();
        ASSERT_TRUE(Keystile_LocalSettings::SetURLtoDomain("school.example").ok());
        const std::string certificate = server.Certificate();
        Keystile_Security::SetTextResourceReader([certificate](std::string_view) -> Result<std::string> { return certificate; });
        http.SetHandler(server.Handler());
        platform.engine().Scenes().Register("Level", [this](Scene& scene) {
            scene.CreateObject("Keystile")->AddComponent<Keystile_Manager>();
            detector = &scene.CreateObject("Tile_Finish")->AddComponent<UploadingDetector>();
        });
        platform.engine().LoadScene("Level");
        platform.Step();
        Keystile::Session().LoggedIn = false;
        detector->upload.data = {"131", "Program=F,F-Function=", "2", "3", "3", "300", "12.5", "Headless", "0.1.0", "1"};
    }
    void TearDown() override {
        Keystile::Session().ClearSession();
        Keystile_Security::SetTextResourceReader(nullptr);
        Keystile_LocalSettings::RestoreDefaults();
        Log::SetEcho(true);
    }

    // Simulated times (since the upload began) of every "SendProgressData" request.
    std::vector<float> SendTimes(double start) const {
        std::vector<float> times;
        for (const auto& request : http.Requests()) times.push_back(static_cast<float>(request.time - start));
        return times;
    }

    FakeSchoolServer server;
    HeadlessHttp http;
    HeadlessPlatform platform;
    UploadingDetector* detector = nullptr;
    LogCapture log;
};

void ExpectNear(const std::vector<float>& actual, const std::vector<float>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], 0.05f) << "at " << i;
}

TEST_F(ProgressUploadTest, SuccessShowsSavedOpensThePopupAndSendsTheRecordInOrder) {
    detector->upload.SendProgressData();
    platform.RunSeconds(1);
    EXPECT_EQ(server.Last().action, "SendProgressData");
    EXPECT_EQ(server.Last().values, detector->upload.data);
    ASSERT_EQ(detector->panel.size(), 2u);
    EXPECT_EQ(detector->panel[0].message, "Saving data...");
    EXPECT_EQ(detector->panel[0].t, 0);
    EXPECT_EQ(detector->panel[1].message, "Saved!");
    EXPECT_EQ(detector->panel[1].t, 1);
    EXPECT_EQ(detector->popupStarts.size(), 1u);
    EXPECT_TRUE(detector->upload.shouldResetTimer);
    EXPECT_FALSE(detector->upload.isTryingToSaveData);
    platform.RunSeconds(10);
    EXPECT_EQ(server.Count(), 1u);
    EXPECT_TRUE(log.Contains("Send Progress Data Succeeded!"));
}

TEST_F(ProgressUploadTest, NoAnswerTimesOutAfterFourSecondsAndRetriesAtOnce) {
    server.On("SendProgressData", [](const auto&) {
        FakeSchoolServer::Answer answer;
        answer.never = true;
        return answer;
    });
    const double start = platform.engine().TimeSinceStart();
    detector->upload.SendProgressData();
    platform.RunSeconds(20);
    // The time-out fires in the frame whose time reaches 4 s, and its retry goes in that frame.
    ExpectNear(SendTimes(start), {0, 4});
    ASSERT_EQ(detector->popupStarts.size(), 1u);
    EXPECT_NEAR(detector->popupStarts[0] - start, 4, 0.05);
    ASSERT_EQ(detector->panel.size(), 2u);
    EXPECT_EQ(detector->panel[1].message, "Saving failed!");
    EXPECT_TRUE(log.Contains("Trying to send again... counter = 0"));
}

TEST_F(ProgressUploadTest, ErrorAnswersRetryFiveTimesOneThenThreeSecondsAfterEachError) {
    server.On("SendProgressData", [](const auto&) {
        auto answer = FakeSchoolServer::Answer::Raw("ERROR: the database is busy");
        answer.delaySeconds = 0.1f;
        return answer;
    });
    const double start = platform.engine().TimeSinceStart();
    detector->upload.SendProgressData();
    platform.RunSeconds(30);
    // An error about 0.1 s after each attempt (rounded up to a frame), then the countdown.
    ExpectNear(SendTimes(start), {0, 1.12f, 4.23f, 7.35f, 10.47f, 13.58f});
    EXPECT_EQ(detector->upload.retryCounter, 5);
    ASSERT_EQ(detector->popupStarts.size(), 1u);
    EXPECT_NEAR(detector->popupStarts[0] - start, 0.1, 0.05);
    EXPECT_EQ(detector->panel.size(), 2u) << "retries show nothing";
    EXPECT_TRUE(log.Contains("ERROR: the database is busy"));
}

TEST_F(ProgressUploadTest, RetrySuccessEndsTheRetriesAndResetStartsAfresh) {
    int attempts = 0;
    server.On("SendProgressData", [&attempts](const auto&) {
        return ++attempts == 1 ? FakeSchoolServer::Answer::Raw("ERROR: busy") : FakeSchoolServer::Answer::With({"stored"});
    });
    detector->upload.SendProgressData();
    platform.RunSeconds(10);
    EXPECT_EQ(server.Count(), 2u);
    EXPECT_FALSE(detector->upload.shouldRetrySendData);
    EXPECT_EQ(detector->panel.back().message, "Saving failed!") << "a late success does not correct the message";

    detector->upload.ResetPosition();
    EXPECT_EQ(detector->upload.retryCounter, 0);
    EXPECT_EQ(detector->upload.retryTimer, 1);
    EXPECT_EQ(detector->upload.savingTimer, 4);
    EXPECT_TRUE(detector->upload.data.empty());
    EXPECT_TRUE(detector->upload.shouldResetTimer) << "the detector reads and clears it";
}

TEST_F(ProgressUploadTest, ARecordWithoutALevelIsNeverSent) {
    for (auto record : {std::vector<std::string>{}, std::vector<std::string>(10)}) {
        detector->upload.data = record;
        detector->upload.SendProgressData();
        platform.RunSeconds(6);
        EXPECT_TRUE(http.Requests().empty()) << record.size() << " fields";
        EXPECT_TRUE(detector->panel.empty());
        EXPECT_TRUE(detector->popupStarts.empty());
    }
    EXPECT_TRUE(log.Contains("there is no result record to send"));
}

TEST_F(ProgressUploadTest, WithoutARequestComponentTheResultIsKeptLocallyAndRetried) {
    platform.engine().Destroy(platform.engine().Find("Keystile"));
    platform.Step();
    ASSERT_EQ(Keystile::Manager(), nullptr);
    detector->upload.SendProgressData();
    EXPECT_EQ(detector->popupStarts.size(), 1u);
    EXPECT_TRUE(detector->upload.shouldRetrySendData);
    platform.RunSeconds(30);
    EXPECT_EQ(detector->upload.retryCounter, 5);
    EXPECT_TRUE(http.Requests().empty());
}

}  // namespace
}  // namespace zimbly::KeystileAsset
