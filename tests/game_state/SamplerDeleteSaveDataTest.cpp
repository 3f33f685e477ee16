#include "game_state/SamplerDeleteSaveData.h"

#include "engine/Engine.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Popup.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "game_state/Loader.h"
#include "game_state/SamplerChooseCourse.h"
#include "game_state/SamplerDeleteSaveDataDialog.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sound/SoundPlayer.h"
#include "tests/support/GameStart.h"

#include <gtest/gtest.h>

namespace zimbly {
namespace {

// The course choice screen with the easy course's button and the bin; both courses have saves.
class SamplerDeleteSaveDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        platform.UseTemporaryDataFolder();
        testing::RegisterLoaderTemplates(engine());
        engine().Scenes().Register("SamplerSplash", [this](Scene& scene) {
            scene.CreateObject("Loader")->AddComponent<Loader>();
            GameObject* canvas = scene.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            easy = &scene.CreateObject("Easy", canvas)->AddComponent<SamplerChooseCourse>();
            easy->showProblem = [this](std::string_view text) { shownProblem = text; };
            bin = &SamplerDeleteSaveData::CreateButton(scene, canvas);
            bin->onDeleted = [this] { shownProblem.clear(); };
        });
        engine().Scenes().Register("SamplerLevelSelect", [](Scene&) {});
        engine().LoadScene("SamplerSplash");
        platform.Step();
        for (const char* course : {"easy", "hard"}) {
            manager().courseName = course;
            ASSERT_TRUE(manager().SaveGame().ok());
        }
    }
    void TearDown() override { Log::SetEcho(true); }
    Engine& engine() { return platform.engine(); }
    GameManager& manager() { return *GameManager::instance; }
    static bool Saved(const char* course) { return FileExists(GameManager::SaveFilePath(course)); }
    SamplerDeleteSaveDataDialog* Dialog() { return engine().FindObjectOfType<SamplerDeleteSaveDataDialog>(); }

    HeadlessPlatform platform;
    SamplerChooseCourse* easy = nullptr;
    SamplerDeleteSaveData* bin = nullptr;
    std::string shownProblem;
};

TEST_F(SamplerDeleteSaveDataTest, NoKeepsTheFilesYesDeletesBoth) {
    bin->DisplayAreYouSureDialog();
    ASSERT_NE(Dialog(), nullptr);
    EXPECT_TRUE(Dialog()->GetComponent<Popup>()->IsOpen());
    EXPECT_EQ(Dialog()->gameObject().Find("Question")->GetComponent<Text>()->text, "Delete all your stars?");
    platform.RunSeconds(0.5f);
    Dialog()->Cancel();
    platform.RunSeconds(0.5f);
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_TRUE(Saved("easy"));
    EXPECT_TRUE(Saved("hard"));

    LogCapture log;
    bin->DisplayAreYouSureDialog();
    Dialog()->Confirm();
    EXPECT_FALSE(Saved("easy"));
    EXPECT_FALSE(Saved("hard"));
    EXPECT_EQ(log.Count("Deleted: "), 2);
    platform.RunSeconds(0.5f);
    EXPECT_EQ(Dialog(), nullptr);

    // Nothing left to delete: only the lines naming the files.
    log.Clear();
    bin->DeleteSaveData();
    EXPECT_EQ(log.Count("File to delete... "), 2);
    EXPECT_EQ(log.Count("Deleted: "), 0);
}

TEST_F(SamplerDeleteSaveDataTest, IsTheWayOutOfADamagedSaveFile) {
    ASSERT_TRUE(WriteFileAtomic(GameManager::SaveFilePath("easy"), "not a save file").ok());
    easy->GoToLevelSelect();
    platform.Step();
    EXPECT_EQ(engine().ActiveSceneName(), "SamplerSplash");
    EXPECT_EQ(shownProblem, SamplerChooseCourse::damagedSaveMessage);

    bin->DisplayAreYouSureDialog();
    Dialog()->Confirm();
    EXPECT_TRUE(shownProblem.empty());
    easy->GoToLevelSelect();
    platform.Step();
    EXPECT_EQ(engine().ActiveSceneName(), "SamplerLevelSelect");
    EXPECT_EQ(manager().Points(), 0);
}

}  // namespace
}  // namespace zimbly
