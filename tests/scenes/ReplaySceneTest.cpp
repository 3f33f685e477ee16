// A teacher's replay of a pupil's attempt: the school server's answer read strictly, then the
// attempt's level with its program in the boxes, read-only to the pointer, run and stepped with
// the level scene's own buttons where they are drawn, and nothing sent to the school server.
#include "scenes/ReplayScene.h"

#include "editor/CommandTable.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "execution/CommandBox.h"
#include "execution/RunProgram.h"
#include "execution/StepProgram.h"
#include "game_state/GameTags.h"
#include "game_state/LevelRecords.h"
#include "platform/headless/HeadlessHttp.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/GameScenes.h"
#include "school_server/BuiltinCourses.h"
#include "scoring/FinishDetector.h"
#include "tests/engine/PointerScript.h"
#include "tests/support/GameStart.h"
#include "world/LayoutManager.h"
#include "world/MoveRobotScript.h"
#include "world/SetCamera.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zimbly::testing {
namespace {

const std::filesystem::path kLevels = std::filesystem::path(ZIMBLY_SOURCE_DIR) / "content" / "levels";

// The school server's record of a level of the easy course, as the replay's answer carries it.
std::string CourseRecord(int levelId) {
    for (const school::Course& course : school::BuiltinCourses()) {
        for (const std::string& record : course.records) {
            auto level = ParseLevelRecord(record, LevelRecordForm::Server);
            if (level && level->LevelID == levelId) return record;
        }
    }
    ADD_FAILURE() << "no level " << levelId;
    return "";
}

std::string Answer(const std::string& record, const std::string& program) {
    return "Level " + record + "\nProgram " + program + "\nPupil 7\n";
}

TEST(ReplayAnswerTest, OnlyTheServersThreeLinesAreAnAttempt) {
    const std::string record = CourseRecord(283);
    auto good = ReadReplayAttempt(Answer(record, "Program=W,1-Function="));
    ASSERT_TRUE(good.ok()) << good.error();
    EXPECT_EQ(good->level.LevelID, 283);
    EXPECT_EQ(good->level.LevelFilename, "Sampler-Pickup-1-Ocean");
    EXPECT_EQ(good->program, "Program=W,1-Function=");

    std::string elsewhere = record;
    elsewhere.replace(elsewhere.find("Sampler-Pickup-1-Ocean"), 22, "../../etc/passwd");
    const std::vector<std::pair<std::string, std::string>> refused = {
        {"", "empty"},
        {"<!doctype html><html>", "a page, as a login page would be"},
        {"Program Program=W,1-Function=\nLevel " + record + "\nPupil 7\n", "lines out of order"},
        {"Level " + record + "\nProgram Program=W,1-Function=\n", "a line missing"},
        {Answer(record, "Program=W,1-Function=") + "Run now\n", "a line too many"},
        {Answer("283|58|x", "Program=W,1-Function="), "a record that does not parse"},
        {Answer(elsewhere, "Program=W,1-Function="), "a scene name that is a path"},
        {Answer(record, "Program=" + std::string(5000, 'W')), "a program longer than any box"},
    };
    for (const auto& [text, why] : refused) EXPECT_FALSE(ReadReplayAttempt(text).ok()) << why;

    ReplayAttempt missing = *good;
    missing.level.LevelFilename = "Sampler-No-Such-Level";
    HeadlessPlatform platform;
    EXPECT_FALSE(RegisterReplayScene(platform.engine(), missing, kLevels).ok());
}

class ReplaySceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Log::SetEcho(false);
        platform.UseTemporaryDataFolder();
        http.SetHandler([](const HeadlessHttp::Request&) { return HeadlessHttp::Reply::Body("ERROR: no server here"); });
        ASSERT_TRUE(BootGame(platform));
        // The school edition's screens as well: a replay must stay read-only and silent in them.
        RegisterSchoolScenes(engine(), kLevels);
        CommandBox::commandListener = [this](const CommandBox&, const GameObject& command, int) {
            const CommandInfo* row = FindCommandByName(command.name);
            issued += row ? row->letter : '?';
        };
    }
    void TearDown() override {
        CommandBox::commandListener = nullptr;
        Log::SetEcho(true);
    }

    void OpenReplay(int levelId, const std::string& program) {
        auto attempt = ReadReplayAttempt(Answer(CourseRecord(levelId), program));
        ASSERT_TRUE(attempt.ok()) << attempt.error();
        ASSERT_TRUE(RegisterReplayScene(engine(), *attempt, kLevels).ok());
        engine().LoadScene(replaySceneName);
        platform.RunSeconds(0.5f);
        issued.clear();
    }

    Engine& engine() { return platform.engine(); }
    CommandBox& Box(const char* name) { return *engine().Find(name)->GetComponent<CommandBox>(); }
    std::string Program() { return Box("Program").GetCommandString() + " | " + Box("Function").GetCommandString(); }
    static Vector2 CentreOf(const GameObject* object) { return object->GetComponent<RectTransform>()->CanvasBounds().Centre(); }
    Vector2 CentreOf(const char* name) {
        GameObject* object = engine().Find(name);
        EXPECT_TRUE(object && object->ActiveInHierarchy()) << name << " is not shown";
        return object ? CentreOf(object) : Vector2{};
    }
    GameObject* PaletteElement(char letter) {
        for (GameObject* element : engine().Find("Commands")->Children()) {
            const CommandInfo* row = FindCommandByName(element->name);
            if (element->ActiveSelf() && row && row->letter == letter) return element;
        }
        return nullptr;
    }
    Vector3 RobotAt() { return engine().FindWithTag(Tags::Player)->transform.Position(); }
    bool Ended() {
        return engine().Find("Execute Button")->GetComponent<RunProgram>()->CurrentState() == RunProgram::State::Reset;
    }

    HeadlessHttp http;  // before the platform: it must outlive the engine's teardown
    HeadlessPlatform platform;
    PointerScript mouse{platform};
    std::string issued;
};

TEST_F(ReplaySceneTest, TheAttemptShowsInTheBoxesOnItsLevelsLayoutAndViewpoint) {
    // Level 284 is seen from viewpoint 2; its palette offers W and F only.
    OpenReplay(284, "Program=W,1,F,1,L,1-Function=W,1,P,1");
    EXPECT_EQ(engine().ActiveSceneName(), replaySceneName);
    EXPECT_EQ(Program(), "W,1,F,1,L,1 | W,1,P,1");
    ASSERT_TRUE(PaletteElement('W'));
    EXPECT_TRUE(PaletteElement('F'));
    EXPECT_FALSE(PaletteElement('L'));
    EXPECT_EQ(engine().FindObjectOfType<SetCamera>()->GetCameraIndex(), 2);
    // The scene's own run controls; none that edits, stores or leads elsewhere.
    for (const char* shown : {"Execute Button", "Step Button", "Speed Button", "Reset Button"}) {
        GameObject* object = engine().Find(shown);
        EXPECT_TRUE(object && object->ActiveInHierarchy()) << shown;
    }
    for (const char* absent : {"Menu Button", "Next Level Button", "Previous Level Button", "Undo Button", "Keystile"}) {
        GameObject* object = engine().Find(absent);
        EXPECT_FALSE(object && object->ActiveInHierarchy()) << absent;
    }
    GameObject* canvas = engine().Find("Canvas");
    ASSERT_TRUE(canvas->Find("Show Solution Button"));
    EXPECT_FALSE(canvas->Find("Show Solution Button")->ActiveSelf());
    ASSERT_TRUE(canvas->Find("Replay Lock/Replay Note"));
    EXPECT_FALSE(canvas->Find("Replay Lock/Replay Note")->ActiveSelf());
}

TEST_F(ReplaySceneTest, TheLayoutIsTheOneTheRecordNames) {
    // Level 373 shows layout L1 to anybody not logged in; its record, changed here, names L0.
    auto attempt = ReadReplayAttempt(Answer(CourseRecord(373), "Program=W,1-Function="));
    ASSERT_TRUE(attempt.ok()) << attempt.error();
    ASSERT_EQ(attempt->level.Layout, 1);
    attempt->level.Layout = 0;
    ASSERT_TRUE(RegisterReplayScene(engine(), *attempt, kLevels).ok());
    engine().LoadScene(replaySceneName);
    platform.RunSeconds(0.2f);
    std::string shown;
    for (GameObject* variant : engine().FindObjectOfType<LayoutManager>()->gameObject().Children()) {
        if (variant->ActiveSelf()) shown += variant->name;
    }
    EXPECT_EQ(shown, "L0");
}

TEST_F(ReplaySceneTest, APointerChangesNothingInTheBoxesOrThePalette) {
    OpenReplay(283, "Program=W,1,F,1,W,1-Function=W,1,P,1");
    const std::string before = Program();
    GameObject* program = engine().Find("Program");
    GameObject* function = engine().Find("Function");
    const Vector2 programEnd{CentreOf(program).x + 300, CentreOf(program).y};
    // Looked up again before each gesture: an editor that let one through may have moved it.
    auto first = [&](const char* part) {
        GameObject* block = program->ChildCount() > 0 ? program->Child(0)->Find(part) : nullptr;
        return block ? CentreOf(block) : Vector2{};
    };

    // A block dragged out of its box (a delete), along it (a move) and into the other box; a
    // palette command dragged into a box and tapped (which adds it); a block's value tapped.
    mouse.Drag(first("Button"), {0, 100});
    platform.RunSeconds(0.5f);
    mouse.Drag(first("Button"), programEnd);
    platform.RunSeconds(0.5f);
    mouse.Drag(first("Button"), CentreOf(function));
    platform.RunSeconds(0.5f);
    mouse.Drag(CentreOf(PaletteElement('W')->Find("Button")), CentreOf(program));
    platform.RunSeconds(0.5f);
    mouse.Tap(CentreOf(PaletteElement('F')->Find("Button")));
    platform.RunSeconds(0.5f);
    mouse.Tap(first("Parameter"));
    platform.RunSeconds(0.5f);
    EXPECT_EQ(Program(), before);
    EXPECT_EQ(issued, "") << "nothing ran";
}

TEST_F(ReplaySceneTest, TheStepButtonRunsOneCommandAndTheRunReachesTheFinishSilently) {
    // The level's own solution, so that the run ends on the finish, where a pupil's would be stored.
    const std::string solution = "Program=F,1,F,1,W,1-Function=W,1,P,1";
    OpenReplay(283, solution);
    const Vector3 start = RobotAt();

    mouse.Tap(CentreOf("Step Button"));
    platform.RunSeconds(3);
    EXPECT_EQ(issued, "FW") << "the call and the function's first move";
    const Vector3 afterStep = RobotAt();
    EXPECT_NE(afterStep, start);
    platform.RunSeconds(3);
    EXPECT_EQ(RobotAt(), afterStep) << "a step is one command";

    mouse.Tap(CentreOf("Execute Button"));
    ASSERT_TRUE(platform.RunUntil([&] { return Ended(); }, 60));
    platform.RunSeconds(3);
    EXPECT_EQ(issued, "FWPFWPW");
    EXPECT_TRUE(engine().FindObjectsOfType<FinishDetector>().empty());
    EXPECT_TRUE(http.Requests().empty()) << http.Requests().front().url;
    EXPECT_EQ(Program(), "F,1,F,1,W,1 | W,1,P,1");
    // And from the start again, for another look: the reset button, where it is drawn.
    mouse.Tap(CentreOf("Reset Button"));
    platform.RunSeconds(1);
    EXPECT_EQ(RobotAt(), start);
    EXPECT_EQ(Program(), "F,1,F,1,W,1 | W,1,P,1");
}

TEST_F(ReplaySceneTest, AProgramReadOnlyInPartSaysSo) {
    OpenReplay(283, "Program=W,1,Q,1-Function=");
    EXPECT_EQ(Box("Program").GetCommandString(), "W,1");
    GameObject* note = engine().Find("Canvas/Replay Lock/Replay Note");
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->ActiveInHierarchy());
}

}  // namespace
}  // namespace zimbly::testing
