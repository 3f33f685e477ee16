// A class's day with the school edition, headless, through the real scenes, the pointer and the
// keyboard only, against the real school server in the same process: a pupil logs in, plays the
// first levels by dragging commands from the palette, logs out and comes back to the same level
// with the same stars; a teacher's course and a class's locked topic; an administrator's
// corrected solution reaching the next login; a Trial account going straight into its level.
#include "editor/CommandTable.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "execution/CommandBox.h"
#include "game_state/GameManager.h"
#include "menus/LevelSelectMenu.h"
#include "menus/LoginScript.h"
#include "menus/SceneNames.h"
#include "school_server/TeacherStore.h"
#include "scoring/LevelCompletePopup.h"
#include "platform/headless/HeadlessVideo.h"
#include "server/Keystile.h"
#include "tests/support/SchoolCourse.h"
#include "tests/support/SchoolGame.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace zimbly {
namespace {

using testing::SchoolGame;
using testing::builtinTopicLength;

// The commands of a program text's Program box ("Program=W,1,L,1-Function=" gives W 1, L 1),
// for the flat programs of the course's first levels.
std::vector<std::pair<char, int>> ProgramOf(const std::string& solution) {
    std::vector<std::pair<char, int>> commands;
    const std::size_t from = solution.find('=') + 1;
    const std::string program = solution.substr(from, solution.find("-Function=") - from);
    for (std::size_t at = 0; at + 2 < program.size() + 1; at += 4) {
        commands.emplace_back(program[at], program[at + 2] - '0');
    }
    return commands;
}

class SchoolJourneyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(game.Start()); }

    GameManager& Manager() { return *GameManager::instance; }
    const std::string& Scene() { return game.engine().ActiveSceneName(); }
    bool Reaches(const std::string& scene) { return game.StepUntilScene(scene, 900); }
    void RunSeconds(float seconds) { game.Platform().RunSeconds(seconds); }

    // The login screen's fields and button, as the child types and taps.
    void TypeLogin(const std::string& username, const std::string& password) {
        game.TypeInto("Username", username);
        game.TypeInto("Password", password);
        game.Tap(LoginScript::buttonPath);
    }
    // A teacher's or Trial account's login: the course chosen in the popup.
    void LogInChoosing(const std::string& username, std::int64_t course) {
        TypeLogin(username, SchoolGame::PasswordOf(username));
        ASSERT_TRUE(game.StepUntil([&] { return game.Find(LoginScript::coursePopupName) != nullptr; }));
        game.Step(30);  // the popup opens
        game.Tap(*game.Find(LoginScript::coursePopupName)->Find("Course " + std::to_string(course)));
    }
    // The level select's logout, back through the players' choice to the login screen.
    void LogOut() {
        game.Tap("Logout Button");
        ASSERT_TRUE(Reaches(SceneNames::PlayerSelect)) << Scene();
        game.Tap("One Player Button");
        ASSERT_TRUE(Reaches(SceneNames::Initialise)) << Scene();
        game.Step(60);  // the panels slide in
    }
    // From a level, by its menu button and the level select's logout.
    void LogOutFromALevel() {
        game.Tap("Menu Button");
        ASSERT_TRUE(Reaches(SceneNames::LevelSelect)) << Scene();
        LogOut();
    }

    LevelSelectMenu& Menu() { return *game.engine().FindObjectOfType<LevelSelectMenu>(); }
    // The normal row as the child sees it: "L" a padlock; otherwise the number, "!" on the next
    // level to play, and ":" with the stars earned where stars are shown.
    std::string Row() {
        std::string shown;
        for (GameObject* button : game.Find("Slide1")->Children()) {
            if (!button->ActiveSelf()) continue;
            if (!shown.empty()) shown += " ";
            if (button->Child(5)->ActiveSelf()) {
                shown += "L";
                continue;
            }
            shown += button->Child(4)->GetComponent<Text>()->text;
            if (button->Child(0)->GetComponent<Image>()->color == Menu().colour_circle_highlight) shown += "!";
            if (!button->Child(1)->ActiveSelf()) continue;
            int earned = 0;
            for (int star = 1; star <= 3; ++star) earned += button->Child(star)->GetComponent<Image>()->color == Menu().colour_star;
            shown += ":" + std::to_string(earned);
        }
        return shown;
    }
    // The rows of every topic, paged through with the arrow, back on the first one after.
    std::vector<std::string> EveryTopicsRow() {
        std::vector<std::string> rows{Row()};
        while (game.Find("Next Slide")) {
            game.Tap("Next Slide", 2);
            rows.push_back(Row());
        }
        while (game.Find("Previous Slide")) game.Tap("Previous Slide", 2);
        return rows;
    }

    // A level button's start-game popup, and its play button.
    void PlayFromTheLevelSelect(int slot) {
        game.Tap("Canvas/Slide1/Level Button " + std::to_string(slot));
        RunSeconds(1);
        ASSERT_TRUE(game.Find("Start Game Popup")) << "slot " << slot;
        game.Tap("Canvas/Start Game Popup/Play Button");
    }
    // A topic page, and its video's "Play the level" before the video has played.
    void ThroughTheTopicPage() {
        ASSERT_TRUE(Reaches(SceneNames::IntroTemplate)) << Scene();
        game.Tap("Continue Button");
        ASSERT_TRUE(Reaches(SceneNames::IntroVideo)) << Scene();
        game.Tap("Play Level Button");
    }

    // --- the editor, by drags

    std::vector<GameObject*> CommandsIn(GameObject* box) {
        std::vector<GameObject*> commands;
        for (GameObject* child : box->Children()) {
            if (!child->IsDestroyed() && child->name != "Button" && child->name != "Parameter" && FindCommandByName(child->name)) {
                commands.push_back(child);
            }
        }
        return commands;
    }
    GameObject* PaletteElement(char letter) {
        const CommandInfo* row = FindCommandByLetter(letter);
        for (GameObject* element : game.Find("Commands")->Children()) {
            if (row && FindCommandByName(element->name) == row && element->ActiveInHierarchy()) return element;
        }
        return nullptr;
    }
    // Inside the box, right of everything it holds.
    static Vector2 EndOf(const GameObject* box) {
        const RectTransform* rect = box->GetComponent<RectTransform>();
        const Vector3 point = box->transform.TransformPoint({rect->LocalLeft() + rect->Width() - 12, 0, 0});
        return {point.x, point.y};
    }
    // Empties the Program box by tapping each command out, then drags `commands` in from the
    // palette, tapping each value round to the one wanted.
    void DragIn(const std::vector<std::pair<char, int>>& commands) {
        GameObject* program = game.Find("Program");
        ASSERT_TRUE(program);
        // One at a time from the end: each tap lays the box out again.
        for (int taps = 0; taps < 40 && !CommandsIn(program).empty(); ++taps) {
            game.Tap(*CommandsIn(program).back()->Find("Button"));
            RunSeconds(0.2f);
        }
        ASSERT_TRUE(CommandsIn(program).empty());
        const CommandBox& box = *program->GetComponent<CommandBox>();
        for (const auto& [letter, value] : commands) {
            GameObject* element = PaletteElement(letter);
            ASSERT_TRUE(element) << "the palette has no " << letter;
            const std::size_t before = CommandsIn(program).size();
            game.Drag(SchoolGame::CentreOf(element->Find("Button")), EndOf(program));
            RunSeconds(0.2f);
            ASSERT_EQ(CommandsIn(program).size(), before + 1) << letter << " did not land";
            // The value editor counts on with every tap; the box may lay itself out anew between taps.
            auto added = [&] { return CommandsIn(program).size() > before ? CommandsIn(program)[before] : nullptr; };
            for (int taps = 0; taps < 12 && added() && box.GetParameter(added()->SiblingIndex()) != value; ++taps) {
                game.Tap(*added()->Find("Parameter"));
                RunSeconds(0.2f);
            }
            ASSERT_TRUE(added()) << letter << " went on a tap on its value";
            ASSERT_EQ(box.GetParameter(added()->SiblingIndex()), value) << letter;
        }
    }
    // Builds the level's official program, runs it and waits for the result popup's three stars.
    void Solve() {
        const LevelProgress& level = *Manager().GetActiveLevelProgress();
        SCOPED_TRACE(level.LevelFilename);
        ASSERT_EQ(level.OfficialSolution.find('{'), std::string::npos) << "not a flat program";
        DragIn(ProgramOf(level.OfficialSolution));
        if (HasFatalFailure()) return;
        game.Tap("Execute Button");
        ASSERT_TRUE(game.StepUntil(
            [&] {
                auto* popup = game.engine().FindObjectOfType<LevelCompletePopup>();
                return popup && popup->HasFinishedOpening();
            },
            1800))
            << "the level was not completed";
        EXPECT_EQ(game.engine().FindObjectOfType<LevelCompletePopup>()->starRating, 3);
        game.Step();
    }
    // The result popup's arrow on to the next level.
    void OnFromTheResult() {
        auto* popup = game.engine().FindObjectOfType<LevelCompletePopup>();
        ASSERT_TRUE(popup);
        game.Tap(*popup->gameObject().Find("Next Level Button"));
    }

    const LevelList& Levels() { return Manager().LevelProgressList(); }
    std::int64_t StoredPosition(const std::string& username) { return (*game.Store().FindUserByName(username))->lastLevel.value_or(-1); }

    HeadlessVideo video;  // before the game: it must outlive the engine's teardown
    SchoolGame game;
};

TEST_F(SchoolJourneyTest, APupilPlaysTheFirstLevelsLogsOutAndComesBackToTheSameLevelWithTheSameStars) {
    TypeLogin("Ada Lovelace", "ADALOVELACE-Pass");
    ASSERT_TRUE(Reaches(SceneNames::LevelSelect)) << Scene() << ": " << game.TextOf("Error Message");
    EXPECT_EQ(Menu().slideNumber, 0);
    EXPECT_EQ(game.TextOf("LevelsText"), Levels().front()->TopicName);
    EXPECT_EQ(Row(), "1! L L L L");

    // The topic page first, then its first two levels, each moved on from with the result's arrow.
    PlayFromTheLevelSelect(0);
    ThroughTheTopicPage();
    for (int index = 1; index <= 2; ++index) {
        ASSERT_TRUE(Reaches(Levels()[static_cast<std::size_t>(index)]->LevelFilename)) << Scene();
        ASSERT_EQ(Manager().LevelIndex(), index);
        Solve();
        if (HasFatalFailure()) return;
        OnFromTheResult();
        // Through "LoadingGame", which saves the position reached on the server.
        ASSERT_TRUE(Reaches(Levels()[static_cast<std::size_t>(index + 1)]->LevelFilename)) << Scene();
        EXPECT_EQ(StoredPosition(SchoolGame::pupil), Levels()[static_cast<std::size_t>(index + 1)]->LevelID);
    }
    const int stoppedAt = Manager().LevelIndex();
    const int stoppedAtId = Levels()[static_cast<std::size_t>(stoppedAt)]->LevelID;
    LogOutFromALevel();
    if (HasFatalFailure()) return;
    EXPECT_FALSE(KeystileAsset::Keystile::Session().LoggedIn);
    EXPECT_TRUE(Levels().empty());

    // Another day: the same login, the same place, the stars on the buttons.
    TypeLogin("Ada Lovelace", "ADALOVELACE-Pass");
    ASSERT_TRUE(Reaches(SceneNames::LevelSelect)) << Scene();
    EXPECT_EQ(Levels()[static_cast<std::size_t>(Manager().LevelIndex())]->LevelID, stoppedAtId);
    EXPECT_EQ(Row(), "1 2:3 3:3 4!:0 L");
    EXPECT_EQ(game.TextOf("Star Total Text").substr(0, 2), "6/");
    game.Tap("Play On Button");
    EXPECT_TRUE(Reaches(Levels()[static_cast<std::size_t>(stoppedAt)]->LevelFilename)) << Scene();
}

TEST_F(SchoolJourneyTest, ATeacherSeesNoLocksButATopicTheServerHasNotEnabledAndAClassesLockReachesItsPupils) {
    // The hard course as this server ships it, with its third topic not enabled.
    auto hard = *game.Store().GetCourse(SchoolGame::hardCourse);
    ASSERT_TRUE(hard);
    for (int record = 2 * builtinTopicLength; record < 3 * builtinTopicLength; ++record) {
        testing::SetField(hard->records[static_cast<std::size_t>(record)], testing::enabledField, "0");
    }
    ASSERT_TRUE(game.Store().PutCourse(*hard, true, SchoolGame::t0).ok());
    // The class's teacher locks the easy course's second topic for Class 1.
    const auto easy = *game.Store().GetCourse(SchoolGame::easyCourse);
    const std::int64_t secondTopic =
        std::stoll(std::string(RecordText::SplitFields(easy->records[builtinTopicLength])[testing::topicField]));
    ASSERT_TRUE(school::TeacherStore(game.Store()).SetClassTopics(game.ClassId(), SchoolGame::easyCourse, {{secondTopic, false}}).ok());

    LogInChoosing(SchoolGame::teacher, SchoolGame::hardCourse);
    ASSERT_TRUE(Reaches(SceneNames::LevelSelect)) << Scene();
    const std::vector<std::string> teachers = EveryTopicsRow();
    ASSERT_GE(teachers.size(), 4u);
    for (std::size_t topic = 0; topic < teachers.size(); ++topic) {
        EXPECT_EQ(teachers[topic].find('L') != std::string::npos, topic == 2) << "topic " << topic << ": " << teachers[topic];
    }
    LogOut();

    // A pupil of the class: the second topic locked, with the teacher named.
    TypeLogin(SchoolGame::pupil, SchoolGame::PasswordOf(SchoolGame::pupil));
    ASSERT_TRUE(Reaches(SceneNames::LevelSelect)) << Scene();
    game.Tap("Next Slide", 2);
    EXPECT_EQ(Row(), "L L L L L");
    EXPECT_EQ(game.TextOf("Unlock Text"), LevelSelectMenu::lockedTopicMessage);
    game.Tap("Canvas/Slide1/Level Button 0", 2);
    EXPECT_EQ(game.Find("Start Game Popup"), nullptr);
    EXPECT_EQ(game.TextOf("Unlock Text"), LevelSelectMenu::lockedTopicMessage);
}

TEST_F(SchoolJourneyTest, AnAdministratorsUploadedSolutionIsWhatTheNextLoginReceives) {
    LogInChoosing(SchoolGame::admin, SchoolGame::easyCourse);
    ASSERT_TRUE(Reaches(SceneNames::LevelSelect)) << Scene();
    PlayFromTheLevelSelect(1);
    const LevelProgress& level = *Levels()[1];
    const int id = level.LevelID;
    ASSERT_TRUE(Reaches(level.LevelFilename)) << Scene();
    // The level's first topic edits no values: a shorter program than its own.
    ASSERT_NE(level.OfficialSolution, "Program=W,1,W,1-Function=");
    const std::vector<std::pair<char, int>> corrected = {{'W', 1}, {'W', 1}};
    DragIn(corrected);
    if (HasFatalFailure()) return;
    game.Tap("Upload Solution Button");
    RunSeconds(1);
    LogOutFromALevel();
    if (HasFatalFailure()) return;

    TypeLogin(SchoolGame::pupil, SchoolGame::PasswordOf(SchoolGame::pupil));
    ASSERT_TRUE(Reaches(SceneNames::LevelSelect)) << Scene();
    const LevelProgress* received = nullptr;
    for (const auto& record : Levels()) {
        if (record->LevelID == id) received = record.get();
    }
    ASSERT_TRUE(received);
    EXPECT_EQ(received->OfficialSolution, "Program=W,1,W,1-Function=");
    EXPECT_EQ(ProgramOf(received->OfficialSolution), corrected);
}

TEST_F(SchoolJourneyTest, ATrialAccountGoesStraightIntoItsLevelAndHasNoWayToTheLevelSelect) {
    LogInChoosing(SchoolGame::trial, SchoolGame::easyCourse);
    // No position yet: the first level of the course, its topic page, with no level select between.
    ThroughTheTopicPage();
    ASSERT_TRUE(Reaches(Levels()[1]->LevelFilename)) << Scene();
    EXPECT_FALSE(game.Find("Menu Button"));
    Solve();
    if (HasFatalFailure()) return;
    OnFromTheResult();
    ASSERT_TRUE(Reaches(Levels()[2]->LevelFilename)) << Scene();
    const std::string second = Levels()[2]->LevelFilename;

    // The next visitor at this computer starts the game afresh: straight into the level reached.
    KeystileAsset::Keystile::Session().ClearSession();
    Manager().ResetGame();
    game.engine().LoadScene(SceneNames::Initialise);
    game.Step(60);
    LogInChoosing(SchoolGame::trial, SchoolGame::easyCourse);
    ASSERT_TRUE(Reaches(second)) << Scene();
    EXPECT_FALSE(game.Find("Menu Button"));
}

}  // namespace
}  // namespace zimbly
