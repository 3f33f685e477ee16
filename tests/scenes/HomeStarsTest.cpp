// Stars won at home brought into a school account: a pupil at the school level select opens
// "Home stars", taps this computer's Sampler save file, and its finished levels reach the school
// server and the level buttons; a damaged file sends nothing; teachers have no such button.
#include "engine/DataFolder.h"
#include "engine/FileChooser.h"
#include "engine/FileSystem.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "game_state/GameManager.h"
#include "game_state/LevelRecords.h"
#include "game_state/SamplerLevelData.h"
#include "game_state/SamplerSaveFile.h"
#include "menus/HomeStarsScript.h"
#include "menus/LevelSelectMenu.h"
#include "menus/LoginScript.h"
#include "menus/SceneNames.h"
#include "tests/support/SchoolGame.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zimbly {
namespace {

using testing::SchoolGame;

// The Sampler's easy course with its first `finished` levels won at home with three stars by
// their official programs, as the Sampler edition saves it.
std::string SamplerSaveWith(int finished) {
    LevelList levels;
    EXPECT_TRUE(ProcessLevelData(SamplerLevelData::courseEasy, levels).status.ok());
    int done = 0;
    for (auto& level : levels) {
        if (done == finished) break;
        if (level->MovesTarget <= 0) continue;  // a topic's introduction page
        level->Score = 300;
        level->MovesTaken = level->MovesTarget;
        level->PlayerSolution = level->OfficialSolution;
        ++done;
    }
    return EncodeSamplerSave({levels, 0});
}

class HomeStarsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game.Start()); }

    void LogIn(const std::string& username) {
        game.TypeInto("Username", username);
        game.TypeInto("Password", SchoolGame::PasswordOf(username));
        game.Tap(LoginScript::buttonPath);
    }
    bool AtTheLevelSelect() { return game.StepUntilScene(SceneNames::LevelSelect, 900); }
    int SendsOfResults() {
        const auto actions = game.ActionsSent();
        return static_cast<int>(std::count(actions.begin(), actions.end(), "SendProgressData"));
    }
    // Stars on the first topic's level buttons as the child sees them, by the gold stars drawn.
    int GoldStarsOnTheButtons() {
        const auto& menu = *game.engine().FindObjectOfType<LevelSelectMenu>();
        int stars = 0;
        for (GameObject* button : game.Find("Slide1")->Children()) {
            if (!button->ActiveSelf() || !button->Child(1)->ActiveSelf()) continue;
            for (int star = 1; star <= 3; ++star) stars += button->Child(star)->GetComponent<Image>()->color == menu.colour_star;
        }
        return stars;
    }
    // The panel and its pieces, shown or not (the engine's look-up by name finds shown ones only).
    GameObject* Panel() { return game.Find("Canvas")->Find("Home Stars Panel"); }
    GameObject* InPanel(const std::string& name) { return Panel()->Find(name); }
    std::string Message() { return InPanel("Home Stars Message")->GetComponent<Text>()->text; }
    bool Says(const std::string& start) {
        return game.StepUntil([&] { return Message().starts_with(start); }, 300);
    }

    SchoolGame game;
};

TEST_F(HomeStarsTest, APupilBringsTheSamplerSaveOfThisComputerAndItsLevelsComeAcrossWithTheirStars) {
    ASSERT_TRUE(WriteFileAtomic(DataFolder::Path() / "sampler-easy.save", SamplerSaveWith(3)).ok());
    LogIn(SchoolGame::pupil);
    ASSERT_TRUE(AtTheLevelSelect()) << game.TextOf("Error Message");
    EXPECT_EQ(GoldStarsOnTheButtons(), 0);

    game.Tap("Home Stars Button");
    ASSERT_TRUE(Panel()->ActiveSelf());
    GameObject* file = InPanel("Home Stars File 1");
    ASSERT_TRUE(file && file->ActiveSelf());
    EXPECT_EQ(InPanel("Home Stars File 1/Text")->GetComponent<Text>()->text, "sampler-easy.save");
    EXPECT_FALSE(InPanel("Home Stars File 2")->ActiveSelf());
    // The desktop has no file picker of its own: the folder is the way in.
    EXPECT_FALSE(InPanel("Home Stars Choose")->ActiveSelf());

    game.Tap(*file);
    ASSERT_TRUE(Says("These levels came across: ")) << Message();
    const LevelList& levels = GameManager::instance->LevelProgressList();
    for (int index : {1, 2, 3}) {
        EXPECT_NE(Message().find(levels[static_cast<std::size_t>(index)]->LevelTitle), std::string::npos) << Message();
    }
    EXPECT_EQ(SendsOfResults(), 3);
    auto stored = game.Store().ResultsOf(game.UserId(SchoolGame::pupil));
    ASSERT_TRUE(stored.ok());
    ASSERT_EQ(stored->size(), 3u);
    for (const auto& result : *stored) {
        EXPECT_EQ(result.score, 300);
        EXPECT_EQ(result.courseId, SchoolGame::easyCourse);
    }
    game.Tap("Home Stars Close");
    EXPECT_FALSE(Panel()->ActiveSelf());
    EXPECT_EQ(GoldStarsOnTheButtons(), 9);
    EXPECT_EQ(game.TextOf("Star Total Text").substr(0, 2), "9/");

    // Brought again, nothing is sent twice.
    game.Tap("Home Stars Button");
    game.Tap("Home Stars File 1");
    EXPECT_TRUE(Says("Your school already has these stars: ")) << Message();
    EXPECT_EQ(SendsOfResults(), 3);
}

TEST_F(HomeStarsTest, ADamagedSaveFileIsRefusedWithAClearMessageAndNothingIsSent) {
    const std::string whole = SamplerSaveWith(2);
    ASSERT_TRUE(std::filesystem::create_directories(HomeStarsScript::Folder()) || FileExists(HomeStarsScript::Folder()));
    ASSERT_TRUE(WriteFileAtomic(HomeStarsScript::Folder() / "from-home.save", whole.substr(0, whole.size() / 2)).ok());
    LogIn(SchoolGame::pupil);
    ASSERT_TRUE(AtTheLevelSelect());
    game.Tap("Home Stars Button");
    EXPECT_EQ(InPanel("Home Stars File 1/Text")->GetComponent<Text>()->text, "from-home.save");
    game.Tap("Home Stars File 1");
    EXPECT_EQ(Message(), "This file is not a Zimbly save file or it is damaged, so nothing was sent.");
    game.Step(30);
    EXPECT_EQ(SendsOfResults(), 0);
    EXPECT_TRUE(game.Store().ResultsOf(game.UserId(SchoolGame::pupil))->empty());
}

// The browser's way: its own picker hands the game the file's bytes.
class ChooserAnswering : public FileChooserBackend {
public:
    std::string bytes;
    std::string askedFor;
    void Choose(std::string_view extension, std::size_t) override { askedFor = extension; }
    std::optional<Result<ChosenFile>> TakeChosen() override {
        if (askedFor.empty()) return std::nullopt;
        askedFor.clear();
        return Result<ChosenFile>(ChosenFile{"zimbly.save", bytes});
    }
};

TEST_F(HomeStarsTest, WhereThePlatformHasAFilePickerTheChosenFileComesAcross) {
    ChooserAnswering chooser;
    chooser.bytes = SamplerSaveWith(2);
    game.engine().SetFileChooserBackend(&chooser);
    LogIn(SchoolGame::pupil);
    ASSERT_TRUE(AtTheLevelSelect());
    game.Tap("Home Stars Button");
    EXPECT_FALSE(InPanel("Home Stars File 1")->ActiveSelf());
    ASSERT_TRUE(InPanel("Home Stars Choose")->ActiveSelf());
    game.Tap("Home Stars Choose");
    ASSERT_TRUE(Says("These levels came across: ")) << Message();
    EXPECT_EQ(SendsOfResults(), 2);
    game.engine().SetFileChooserBackend(nullptr);
}

TEST_F(HomeStarsTest, TeachersHaveNoHomeStarsButton) {
    game.TypeInto("Username", SchoolGame::teacher);
    game.TypeInto("Password", SchoolGame::PasswordOf(SchoolGame::teacher));
    game.Tap(LoginScript::buttonPath);
    ASSERT_TRUE(game.StepUntil([&] { return game.Find(LoginScript::coursePopupName) != nullptr; }));
    game.Step(30);
    game.Tap(*game.Find(LoginScript::coursePopupName)->Find("Course " + std::to_string(SchoolGame::easyCourse)));
    ASSERT_TRUE(AtTheLevelSelect());
    EXPECT_FALSE(game.Find("Canvas")->Find("Bottom Bar/Home Stars Button")->ActiveSelf());
    EXPECT_TRUE(game.Find("ClassAdministrationButton")->ActiveSelf());
}

}  // namespace
}  // namespace zimbly
