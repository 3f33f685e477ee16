// The school edition's loading scenes and its level scenes against the real school server, through
// the buttons and keys where the screen shows them.
#include "tests/scenes/SchoolSceneTest.h"

#include "editor/CommandTable.h"
#include "engine/Input.h"
#include "engine/ui/Popup.h"
#include "execution/CommandBox.h"
#include "menus/LevelSelectMessage.h"
#include "menus/NextSceneLoader.h"
#include "menus/SceneNames.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiList.h"
#include "game_state/GameTags.h"
#include "school_server/TeacherStore.h"
#include "scoring/StopPrediction.h"

namespace zimbly::testing {
namespace {

// Drives level scenes as a pupil, teacher, administrator or trial account would: log in, open a
// position of the course list, then tap drawn buttons or press keys. The outcome is checked in up
// to three places: the game manager's state, the requests recorded by Sent, and what the server's
// store holds. LogIn has to come first, because it fills the course list that LevelAt and
// PlayableLevelFrom read, and a later login replaces that list together with changes a test made
// to it. Screens that a test only passes to are registered with StandIn before the step that loads
// them.
class SchoolLevelSceneTest : public SchoolSceneTest {
protected:
    // An empty stand-in for a screen that another part of the game builds, unless it is there.
    void StandIn(const char* name, const std::function<void(Scene&)>& build = {}) {
        // A registered screen wins, and then the build callback is not used either.
        if (engine().Scenes().IndexOf(name) >= 0) return;
        // The callback is captured by value because the scene is built when it is loaded, long
        // after StandIn has returned.
        engine().Scenes().Register(name, [build](Scene& scene) {
            scene.CreateObject("Loader")->AddComponent<Loader>();
            if (build) build(scene);
        });
    }
    // Every topic page of the course played by a level scene instead, so that any position of the
    // list opens a level scene with its buttons.
    void OnlyLevelScenes() {
        // Only the file name is replaced. Each record keeps its LevelID, so a saved position still
        // tells which level was meant. A new login brings fresh records, so this has to be called
        // again after it.
        const std::string level = LevelAt(PlayableLevelFrom(0)).LevelFilename;
        for (auto& record : manager().LevelProgressList()) {
            if (record->LevelFilename.find("Intro-") != std::string::npos) record->LevelFilename = level;
        }
    }
    // The seconds are a limit, not a wait: the game runs on only until the scene is active, and
    // false means that time ran out.
    bool Reaches(const std::string& scene, float seconds = 5) {
        return platform.RunUntil([&] { return engine().ActiveSceneName() == scene; }, seconds);
    }
    // Gives "" both for a scene without a Program box and for an empty box, so a test that needs
    // commands in it checks for a text that is not empty.
    std::string ProgramText() {
        GameObject* program = Find("Program");
        return program ? program->GetComponent<CommandBox>()->GetCommandString() : "";
    }
    // Palette elements carry command names, not letters, so both are looked up in the command
    // table and the entries compared. The short run after the tap lets the game take in the
    // command before the next tap. A letter without an element fails the test but does not stop
    // it.
    void TapPalette(char letter) {
        const CommandInfo* wanted = FindCommandByLetter(letter);
        for (GameObject* element : Find("Commands")->Children()) {
            if (FindCommandByName(element->name) == wanted) {
                finger.Tap(element->Find("Button")->GetComponent<RectTransform>()->CanvasBounds().Centre());
                platform.RunSeconds(0.2f);
                return;
            }
        }
        ADD_FAILURE() << "no palette element for " << letter;
    }
};

TEST_F(SchoolLevelSceneTest, MovingOnSavesThePositionAndOpensTheNextLevelsSceneOrTheTopicPage) {
    LogIn("tess");
    StandIn(SceneNames::IntroTemplate);
    int level = -1;
    int beforeTopic = -1;
    // Finds the first playable level followed by another level, and the first followed by a topic
    // page. In a list of topic, level, level, topic these are positions 1 and 2. The loop ends one
    // before the last position because it reads i + 1.
    for (int i = 1; i + 1 < LevelCount(); ++i) {
        const bool nextIsTopic = LevelAt(i + 1).LevelFilename.find("Intro-") != std::string::npos;
        const bool isTopic = LevelAt(i).LevelFilename.find("Intro-") != std::string::npos;
        if (isTopic) continue;
        if (nextIsTopic && beforeTopic < 0) beforeTopic = i;
        if (!nextIsTopic && level < 0) level = i;
    }
    ASSERT_GE(level, 0);
    ASSERT_GE(beforeTopic, 0);

    OpenLevel(level);
    TapOn("Next Level Button");
    ASSERT_TRUE(Reaches(LevelAt(level + 1).LevelFilename));
    EXPECT_EQ(manager().LevelIndex(), level + 1);
    // The save carries the LevelID of the level being opened, not its position in the list,
    // followed by two empty values.
    const std::vector<std::string> expected = {std::to_string(LevelAt(level + 1).LevelID), "", ""};
    EXPECT_EQ(Sent("SendData").back(), expected);
    EXPECT_EQ(StoredUser("tess")->lastLevel, LevelAt(level + 1).LevelID);

    OpenLevel(beforeTopic);
    TapOn("Next Level Button");
    EXPECT_TRUE(Reaches(SceneNames::IntroTemplate));
}

// A pupil's guess of where the cat stops, made by a finger on the board where it is drawn,
// travels with the attempt as an eleventh value, and the server keeps it beside the result.
TEST_F(SchoolLevelSceneTest, ThePupilsGuessOfWhereTheCatStopsIsUploadedWithTheAttemptAndStored) {
    LogIn("ann");
    // Forward-Demo, the first topic's first level: the finish four tiles ahead.
    const int level = PlayableLevelFrom(0);
    ASSERT_EQ(LevelAt(level).LevelFilename, "Sampler-Forward-Demo");
    OpenLevel(level);
    // Each tap adds one "W,1", so four taps give the four steps to the finish.
    for (int i = 0; i < 4; ++i) TapPalette('W');
    ASSERT_EQ(ProgramText(), "W,1,W,1,W,1,W,1");
    // The finger works in canvas units, so the tile's place goes from the world to a screen pixel
    // and from there to the canvas. The guess has to be made before the program runs.
    const Vector3 flag = engine().FindWithTag(Tags::TileFinish)->transform.Position();
    const int width = engine().ScreenWidth(), height = engine().ScreenHeight();
    const Vector3 pixel = Camera::main()->WorldToScreenPoint(flag, width, height);
    finger.Tap(CanvasSpace::ForScreen(width, height).ToCanvas({pixel.x, pixel.y}));
    auto* prediction = engine().FindObjectOfType<StopPrediction>();
    ASSERT_TRUE(prediction && prediction->Guess());

    TapOn("Execute Button");
    ASSERT_TRUE(platform.RunUntil([&] { return !Sent("SendProgressData").empty(); }, 30));
    // The request is recorded when it is sent; this second gives the server's answer time to be
    // handled before the store is read.
    platform.RunSeconds(1);
    const std::vector<std::string> sent = Sent("SendProgressData").back();
    // Stops here on a shorter request, since the values at 5 (the score) and 10 (the guess, "1"
    // for right) are read next.
    ASSERT_EQ(sent.size(), 11u);
    EXPECT_EQ(sent[5], "300");
    EXPECT_EQ(sent[10], "1");
    auto attempts = school::TeacherStore(*store).Attempts(StoredUser("ann")->id, LevelAt(level).LevelID);
    ASSERT_TRUE(attempts.ok());
    ASSERT_EQ(attempts->size(), 1u);
    EXPECT_EQ(attempts->front().predictionRight, true);
    EXPECT_EQ(attempts->front().score, 300);
}

// LogIn returns the stored position as text: "" for a pupil who has none yet, then the LevelID.
// Opening the level is enough to save it; no button is pressed.
TEST_F(SchoolLevelSceneTest, ThePositionReachedComesBackAtTheNextLogin) {
    EXPECT_EQ(LogIn("ann"), "");
    const int level = PlayableLevelFrom(3);
    OpenLevel(level);
    const int id = LevelAt(level).LevelID;
    EXPECT_EQ(LogIn("ann"), std::to_string(id));
    EXPECT_EQ(manager().LevelIndex(), level);
}

TEST_F(SchoolLevelSceneTest, ASessionThatEndedWhileThePupilWasAwayOpensTheDisconnectPopupOnTheNextSave) {
    StandIn(SceneNames::SchoolStart);
    LogIn("ann");
    const int level = PlayableLevelFrom(1);
    LevelProgress& record = LevelAt(level);
    // The official solution as the pupil's own gives the Program box something that completes the
    // level when executed.
    record.PlayerSolution = record.OfficialSolution;
    // Copied now, because logging out empties the course list and the record must not be used
    // after that.
    const int id = record.LevelID;
    OpenLevel(level);
    clock += 3 * 60 * 60;  // longer than a session lasts without a request

    // The result cannot be stored any more; the child still sees it and the way on.
    TapOn("Execute Button");
    ASSERT_TRUE(platform.RunUntil([&] { return Find("Level Complete Popup/Next Level Button") != nullptr; }, 60));
    platform.RunSeconds(1);
    TapOn("Level Complete Popup/Next Level Button");
    ASSERT_TRUE(platform.RunUntil([&] { return Find("Disconnect Popup") != nullptr; }, 5));
    platform.RunSeconds(2);
    // A refused session holds the game in the loading scene, unlike a server that can't be
    // reached, where the next level opens anyway.
    EXPECT_EQ(engine().ActiveSceneName(), SceneNames::LoadingGame);  // nothing else was loaded
    EXPECT_TRUE(Keystile::Session().LoggedIn);

    TapOn("Log In Again Button");
    ASSERT_TRUE(Reaches(SceneNames::SchoolStart));
    EXPECT_FALSE(Keystile::Session().LoggedIn);
    EXPECT_FALSE(manager().isLoggedIn);
    EXPECT_TRUE(manager().LevelProgressList().empty());

    // The pupil logs in again and is back on the level where the save was refused.
    clock += 60;
    // The id is that of the level just played, not the next one: the refused save left the earlier
    // position in the store.
    EXPECT_EQ(LogIn("ann"), std::to_string(id));
}

TEST_F(SchoolLevelSceneTest, ALevelSceneTheGameDoesNotHaveShowsTheLevelSelectWithAMessage) {
    StandIn(SceneNames::LevelSelect, [](Scene& scene) {
        GameObject* message = scene.CreateObject("Level Select Message");
        message->AddComponent<Text>();
        message->AddComponent<LevelSelectMessage>();
    });
    LogIn("ann");
    const int level = PlayableLevelFrom(1);
    // Changes only the game's copy of the record, so the list names a scene that the engine has
    // not registered.
    LevelAt(level).LevelFilename = "Level-From-A-Newer-Game";
    manager().SetLevelIndex(level);
    engine().LoadScene(SceneNames::LoadingGame);
    ASSERT_TRUE(Reaches(SceneNames::LevelSelect));
    platform.Step();
    EXPECT_EQ(TextOf("Level Select Message"), NextSceneLoader::missingLevelMessage);
    EXPECT_EQ(manager().levelSelectMessage, "");  // shown once
}

TEST_F(SchoolLevelSceneTest, TheMenuButtonLeadsToTheLevelSelectExceptForATrialAccount) {
    StandIn(SceneNames::LevelSelect);
    LogIn("ann");
    OpenLevel(PlayableLevelFrom(1));
    TapOn("Menu Button");
    EXPECT_TRUE(Reaches(SceneNames::LevelSelect));

    LogIn("tim");
    OpenLevel(PlayableLevelFrom(1));
    EXPECT_FALSE(Find("Menu Button"));
}

TEST_F(SchoolLevelSceneTest, WhoSeesTheTeachersAndTheAdministratorsButtons) {
    struct Case {
        // In the "" case the session is cleared before the level opens, yet the teacher's buttons
        // are still expected: they don't depend on a live session.
        const char* who;  // "" logs in as a teacher and then loses the session
        bool teacher;
        bool administrator;
    } cases[] = {{"ann", false, false}, {"tess", true, false}, {"ada", true, true}, {"", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(*c.who ? c.who : "logged out");
        LogIn(*c.who ? c.who : "tess");
        if (!*c.who) Keystile::Session().ClearSession();
        OpenLevel(PlayableLevelFrom(1));
        for (const char* button : {"Skip Next Button", "Skip Previous Button", "Show Solution Button"}) {
            EXPECT_EQ(Find(button) != nullptr, c.teacher) << button;
        }
        for (const char* button : {"Upload Solution Button", "Upload Camera Button", "Test Result Button"}) {
            EXPECT_EQ(Find(button) != nullptr, c.administrator) << button;
        }
        EXPECT_TRUE(Find("Menu Button"));
    }
}

TEST_F(SchoolLevelSceneTest, AnAdministratorsSolutionAndCameraBecomeTheLevelsOwn) {
    LogIn("ada");
    const int level = PlayableLevelFrom(1);
    const int id = LevelAt(level).LevelID;
    // Kept as plain numbers because the second login below replaces the records.
    const int camera = LevelAt(level).Camera;
    // Without a start solution the Program box opens empty, which the blank upload needs.
    LevelAt(level).StartSolution = "";
    OpenLevel(level);
    ASSERT_EQ(ProgramText(), "");

    TapOn("Upload Solution Button");
    platform.RunSeconds(1);
    EXPECT_TRUE(Sent("UpdateSolutionData").empty());  // a blank Program box is not uploaded

    TapPalette('W');
    TapPalette('W');
    ASSERT_NE(ProgramText(), "");
    TapOn("Upload Solution Button");
    platform.TapKey(Key::D);  // the next viewpoint
    // Lets the key take effect before the camera is uploaded. Viewpoints wrap around after four,
    // so from 3 the next one is 0.
    platform.Step();
    TapOn("Upload Camera Button");
    platform.RunSeconds(1);
    // Exactly one request also proves that the blank attempt was not sent late.
    ASSERT_EQ(Sent("UpdateSolutionData").size(), 1u);
    const std::vector<std::string> solution = Sent("UpdateSolutionData").front();
    EXPECT_EQ(solution[0], std::to_string(id));
    // Two taps make this "Program=W,1,W,1-Function=", and the "2" after it comes back as the
    // level's MovesTarget.
    EXPECT_EQ(solution[1], "Program=" + ProgramText() + "-Function=");
    EXPECT_EQ(solution[2], "2");

    // What the next login is given.
    LogIn("ada");
    const auto& list = manager().LevelProgressList();
    // Looked up by LevelID, since the login has built a new list.
    auto it = std::find_if(list.begin(), list.end(), [id](const auto& record) { return record->LevelID == id; });
    ASSERT_NE(it, list.end());
    EXPECT_EQ((*it)->OfficialSolution, solution[1]);
    EXPECT_EQ((*it)->MovesTarget, 2);
    EXPECT_EQ((*it)->Camera, (camera + 1) % 4);

    // The test upload stores a made-up result for the level, without playing it.
    OpenLevel(level);
    TapOn("Test Result Button");
    platform.RunSeconds(1);
    auto stored = store->ResultsOf(StoredUser("ada")->id);
    ASSERT_TRUE(stored.ok());
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(stored->front().levelId, id);
    EXPECT_EQ(stored->front().solution, "F,L,F,F,L,L,P");
}

TEST_F(SchoolLevelSceneTest, ATeachersSkipButtonsGoTenLevelsAtATime) {
    LogIn("tess");
    OnlyLevelScenes();
    // A course longer than the easy one, so that the skips have four blocks of ten to cross.
    LevelList& list = manager().LevelProgressList();
    // Appends copies of the records from position 1 on until there are 35. Each copy is a record
    // of its own but shares its LevelID with the original. A list that is already long enough
    // stays as it is.
    for (int i = 1; list.size() < 35; ++i) list.push_back(std::make_shared<LevelProgress>(*list[static_cast<std::size_t>(i)]));
    const int last = LevelCount() - 1;
    // A skip goes to the nearest multiple of ten in its direction: from 23 to 30 or 20, and from
    // 20, already on one, to 10. Beyond either end it wraps around, so 0 goes back to the last
    // level and the last goes on to 0.
    struct Case {
        int from;
        const char* button;
        int to;
    } cases[] = {{23, "Skip Next Button", 30},
                 {23, "Skip Previous Button", 20},
                 {20, "Skip Previous Button", 10},
                 {5, "Skip Previous Button", 0},
                 {0, "Skip Previous Button", last},
                 {last, "Skip Next Button", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " " + c.button);
        OpenLevel(c.from);
        TapOn(c.button);
        // All levels share one scene name here, so the name alone would match before anything had
        // moved. Seeing the loading scene first proves that a level was really opened again.
        ASSERT_TRUE(Reaches(SceneNames::LoadingGame, 1));
        ASSERT_TRUE(Reaches(LevelAt(c.to).LevelFilename));
        EXPECT_EQ(manager().LevelIndex(), c.to);
        EXPECT_EQ(Sent("SendData").back().front(), std::to_string(LevelAt(c.to).LevelID));
    }
}

TEST_F(SchoolLevelSceneTest, KOnATeachersLevelOpensTheNextLevelAndAPupilsKeysDoNothing) {
    LogIn("tess");
    OnlyLevelScenes();
    OpenLevel(4);
    platform.TapKey(Key::K);
    ASSERT_TRUE(Reaches(SceneNames::LoadingGame, 1));
    ASSERT_TRUE(Reaches(LevelAt(5).LevelFilename));
    EXPECT_EQ(manager().LevelIndex(), 5);

    LogIn("ann");
    OnlyLevelScenes();
    // With the ways open, only the pupil's role can be what keeps the keys from working.
    for (auto& record : manager().LevelProgressList()) record->Score = 300;  // every way open
    OpenLevel(4);
    // Counted after OpenLevel, which saves a position itself. As the scene name is the same for
    // every level here, the index and this count are what would show a move.
    const std::size_t saves = Sent("SendData").size();
    platform.TapKey(Key::K);
    platform.Step();
    platform.TapKey(Key::J);
    platform.RunSeconds(1);
    EXPECT_EQ(manager().LevelIndex(), 4);
    EXPECT_EQ(engine().ActiveSceneName(), LevelAt(4).LevelFilename);
    EXPECT_EQ(Sent("SendData").size(), saves);
}

TEST_F(SchoolLevelSceneTest, TheServerStoppedWhileAPupilPlaysKeepsEverythingOnTheScreen) {
    LogIn("ann");
    // Together with the loop below, picks a level whose successor is playable too, because the
    // test ends by moving on to that level's scene.
    int level = PlayableLevelFrom(1);
    while (LevelAt(level + 1).LevelFilename.find("Intro-") != std::string::npos) level = PlayableLevelFrom(level + 1);
    LevelProgress& record = LevelAt(level);
    record.PlayerSolution = record.OfficialSolution;
    OpenLevel(level);
    const std::string program = ProgramText();
    ASSERT_NE(program, "");
    const int pointsBefore = manager().Points();

    // Stopped only after the level has opened, so the position is already stored and just the
    // result is lost.
    serverRunning = false;
    TapOn("Execute Button");
    Text* status = Find("Send Data Panel")->Find("Text")->GetComponent<Text>();
    ASSERT_TRUE(platform.RunUntil([&] { return status->text == "Saving failed!"; }, 60));
    ASSERT_TRUE(platform.RunUntil([&] { return Find("Level Complete Popup") != nullptr; }, 10));
    platform.RunSeconds(25);  // every retry
    EXPECT_EQ(Sent("SendProgressData").size(), 6u);  // the upload and five retries
    EXPECT_EQ(ProgramText(), program);
    // Score and points grow in the game although the store receives no result.
    EXPECT_GT(record.Score, 0);
    EXPECT_GT(manager().Points(), pointsBefore);
    EXPECT_EQ(StoredUser("ann")->lastLevel, LevelAt(level).LevelID);  // saved before the server stopped
    EXPECT_TRUE(store->ResultsOf(StoredUser("ann")->id)->empty());

    // Moving on still works: the position cannot be saved, the next level opens all the same.
    TapOn("Level Complete Popup/Next Level Button");
    EXPECT_TRUE(Reaches(LevelAt(level + 1).LevelFilename));
}

}  // namespace
}  // namespace zimbly::testing
