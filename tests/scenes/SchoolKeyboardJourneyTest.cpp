// The school edition by keys alone, headless, through the real scenes against the real school
// server in the same process: the players' choice, the login screen's fields and button, the
// level select's buttons and start-game popup, the topic page, the first level built by keys and
// run to its result, and on to the next level; two players' whose-turn popup; a teacher's
// course popup.
#include "editor/CommandTable.h"
#include "editor/KeyboardPlay.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/InputField.h"
#include "execution/CommandBox.h"
#include "game_state/GameManager.h"
#include "menus/LoginScript.h"
#include "menus/SceneNames.h"
#include "platform/headless/HeadlessVideo.h"
#include "scenes/GameScenes.h"
#include "scoring/LevelCompletePopup.h"
#include "tests/support/KeyRing.h"
#include "tests/support/SchoolGame.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zimbly {
namespace {

using testing::SchoolGame;
using Area = KeyboardPlay::Area;

class SchoolKeyboardJourneyTest : public ::testing::Test {
protected:
    // The fixture's first screen, with no tap on it.
    void SetUp() override {
        video.lengthSeconds = 2;
        RegisterSchoolScenes(game.engine());
        game.engine().LoadScene(SceneNames::SchoolStart);
        game.Step(2);
    }

    Engine& engine() { return game.engine(); }
    const std::string& Scene() { return engine().ActiveSceneName(); }
    GameObject* Find(const std::string& name) { return engine().Find(name); }
    bool Reaches(const std::string& scene) { return game.StepUntilScene(scene, 900); }
    const LevelList& Levels() { return GameManager::instance->LevelProgressList(); }

    void Press(Key key) { keyboard.Press(key); }
    void PressWith(Key held, Key key) { keyboard.PressWith(held, key); }

    // --- the screens' ring

    KeyboardFocus& ring() { return keyboard.Ring(); }
    std::string RingOn() { return keyboard.On(); }
    // Tab until the ring is on `name`, the arrows inside each area on the way.
    void RingTo(const std::string& name) {
        std::vector<std::string> visited;
        keyboard.To(name, visited);
        ASSERT_EQ(RingOn(), name) << "on " << Scene() << ", visited " << ::testing::PrintToString(visited);
    }
    void PressButton(const std::string& name) {
        RingTo(name);
        if (HasFatalFailure()) return;
        Press(Key::Return);
    }
    std::string FieldText(const std::string& name) { return Find(name)->GetComponent<InputField>()->text; }

    // The login screen by keys: Tab to each field, the text typed, then Enter in the password
    // field or on the Login button Tab goes on to.
    enum class Send { EnterInField, LoginButton };
    void LogInByKeys(const std::string& username, Send send = Send::EnterInField) {
        ASSERT_TRUE(Reaches(SceneNames::Initialise)) << Scene();
        game.Step(60);  // the panels slide in
        RingTo("Username");
        if (HasFatalFailure()) return;
        game.Type(username);
        Press(Key::Tab);
        ASSERT_EQ(RingOn(), "Password");
        game.Type(SchoolGame::PasswordOf(username));
        EXPECT_EQ(FieldText("Username"), username);
        EXPECT_EQ(FieldText("Password"), SchoolGame::PasswordOf(username));
        if (send == Send::LoginButton) {
            Press(Key::Tab);
            ASSERT_EQ(RingOn(), "Button");
            EXPECT_EQ(FieldText("Password"), SchoolGame::PasswordOf(username)) << "Tab typed into the field";
        }
        Press(Key::Return);
    }

    // --- the level's editor

    KeyboardPlay& keys() { return *engine().FindObjectOfType<KeyboardPlay>(); }
    void FocusArea(Area area) {
        for (int i = 0; i < 6 && keys().FocusedArea() != area; ++i) Press(Key::Tab);
        ASSERT_EQ(keys().FocusedArea(), area);
    }
    std::string ProgramText() { return Find("Program")->GetComponent<CommandBox>()->GetCommandString(); }
    // A flat program's text (W,1,L,1) as letters and values.
    static std::vector<std::pair<char, int>> CommandsOf(const std::string& solution) {
        std::vector<std::pair<char, int>> commands;
        const std::size_t from = solution.find('=') + 1;
        const std::string program = solution.substr(from, solution.find("-Function=") - from);
        for (std::size_t at = 0; at + 2 < program.size() + 1; at += 4) commands.emplace_back(program[at], program[at + 2] - '0');
        return commands;
    }
    // Empties the Program box by Delete at its start, then builds `commands` at its end from the
    // palette by Enter and + , checking the text after each edit.
    void BuildByKeys(const std::vector<std::pair<char, int>>& commands) {
        GameObject* box = Find("Program");
        FocusArea(Area::Program);
        for (int i = 0; i < 60 && keys().TargetPoint().index != 0; ++i) Press(Key::LeftArrow);
        for (int i = 0; i < 60 && !KeyboardPlay::CommandsIn(*box).empty(); ++i) Press(Key::Delete);
        ASSERT_EQ(ProgramText(), "");
        std::string expected;
        for (const auto& [letter, value] : commands) {
            // From the box to the palette, the arrows to the letter, Enter.
            FocusArea(Area::Program);
            Press(Key::Tab);
            ASSERT_EQ(keys().FocusedArea(), Area::Palette);
            for (int i = 0; i < 20 && FindCommandByName(keys().FocusedItem()->name)->letter != letter; ++i) Press(Key::RightArrow);
            ASSERT_EQ(FindCommandByName(keys().FocusedItem()->name)->letter, letter) << "the palette has no " << letter;
            Press(Key::Return);
            GameObject* added = KeyboardPlay::CommandsIn(*box).back();
            ASSERT_EQ(FindCommandByName(added->name)->letter, letter);
            FocusArea(Area::Program);
            ASSERT_EQ(keys().CommandAtPoint(), added);
            const CommandBox& holder = *box->GetComponent<CommandBox>();
            for (int i = 0; i < 12 && holder.GetParameter(added->SiblingIndex()) != value; ++i) Press(Key::Plus);
            if (!expected.empty()) expected += ",";
            expected += std::string(1, letter) + "," + std::to_string(value);
            ASSERT_EQ(ProgramText(), expected);
        }
    }
    // Builds the level's official program by keys, runs it by Space, waits for the result popup.
    void SolveByKeys() {
        const LevelProgress& level = *GameManager::instance->GetActiveLevelProgress();
        SCOPED_TRACE(level.LevelFilename);
        ASSERT_EQ(level.OfficialSolution.find('{'), std::string::npos) << "not a flat program";
        BuildByKeys(CommandsOf(level.OfficialSolution));
        if (HasFatalFailure()) return;
        Press(Key::Space);
        ASSERT_TRUE(game.StepUntil(
            [&] {
                auto* popup = engine().FindObjectOfType<LevelCompletePopup>();
                return popup && popup->HasFinishedOpening();
            },
            1800))
            << "the level was not completed";
        EXPECT_EQ(engine().FindObjectOfType<LevelCompletePopup>()->starRating, 3);
        game.Step();
    }

    HeadlessVideo video;  // before the game: it must outlive the engine's teardown
    SchoolGame game;
    testing::KeyRing keyboard{game.Platform()};
};

TEST_F(SchoolKeyboardJourneyTest, APupilLogsInPicksALevelAndPlaysOnToTheNextByKeysAlone) {
    ASSERT_EQ(Scene(), SceneNames::PlayerSelect);
    PressButton("One Player Button");
    LogInByKeys(SchoolGame::pupil);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(Reaches(SceneNames::LevelSelect)) << Scene() << ": " << game.TextOf("Error Message");
    game.Step(30);

    // The level buttons first; Enter opens the start-game popup with the ring on its Play.
    EXPECT_EQ(RingOn(), "Level Button 0");
    Press(Key::Return);
    game.Platform().RunSeconds(1);
    ASSERT_TRUE(Find("Start Game Popup"));
    EXPECT_EQ(RingOn(), "Play Button");
    // Escape closes it, and the ring is back on the level button.
    Press(Key::Escape);
    game.Platform().RunSeconds(1);
    EXPECT_FALSE(Find("Start Game Popup"));
    EXPECT_EQ(RingOn(), "Level Button 0");
    Press(Key::Return);
    game.Platform().RunSeconds(1);
    PressButton("Play Button");
    if (HasFatalFailure()) return;

    // The topic page and its video.
    ASSERT_TRUE(Reaches(SceneNames::IntroTemplate)) << Scene();
    PressButton("Continue Button");
    ASSERT_TRUE(Reaches(SceneNames::IntroVideo)) << Scene();
    PressButton("Thumbnail Panel");
    ASSERT_TRUE(Reaches(Levels()[1]->LevelFilename)) << Scene();
    game.Step(30);

    SolveByKeys();
    if (HasFatalFailure()) return;
    PressButton("Next Level Button");
    ASSERT_TRUE(Reaches(Levels()[2]->LevelFilename)) << Scene();
    EXPECT_EQ(GameManager::instance->LevelIndex(), 2);
    EXPECT_EQ((*game.Store().FindUserByName(SchoolGame::pupil))->lastLevel.value_or(-1), Levels()[2]->LevelID);
}

TEST_F(SchoolKeyboardJourneyTest, TwoPupilsLogInOneAfterTheOtherAndTheWhoseTurnPopupIsAnsweredByKeys) {
    PressButton("Two Players Button");
    LogInByKeys(SchoolGame::pupil);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(game.StepUntil([&] { return GameManager::instance->activePlayer == 1; }));
    // The same screen again for the second pupil, its fields empty.
    LogInByKeys(SchoolGame::secondPupil, Send::LoginButton);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(game.StepUntil([&] { return Find("Whose Turn Popup") != nullptr; }));
    game.Step(30);
    EXPECT_EQ(RingOn(), "Ready Button");
    Press(Key::Return);
    ASSERT_TRUE(Reaches(SceneNames::LevelSelect)) << Scene();
    EXPECT_EQ(GameManager::instance->activePlayer, 0);
}

TEST_F(SchoolKeyboardJourneyTest, ATeacherChoosesTheCourseInThePopupByKeys) {
    PressButton("One Player Button");
    LogInByKeys(SchoolGame::teacher);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(game.StepUntil([&] { return Find(LoginScript::coursePopupName) != nullptr; }));
    game.Step(30);  // the popup opens
    // Its buttons only, from the top: the easy course, then the hard one by the arrow.
    EXPECT_EQ(RingOn(), "Course 2");
    Press(Key::DownArrow);
    EXPECT_EQ(RingOn(), "Course 3");
    Press(Key::Return);
    ASSERT_TRUE(Reaches(SceneNames::LevelSelect)) << Scene();
    EXPECT_EQ(GameManager::instance->LevelProgressList().size(), (*game.Store().GetCourse(SchoolGame::hardCourse))->records.size());
}

}  // namespace
}  // namespace zimbly
