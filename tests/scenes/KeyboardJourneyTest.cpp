// The easy course by keys alone, headless, through the real scenes: from the splash screen through
// every topic's page and video and every level, each official program built by keys with its text
// checked after every edit, to the certificate; the stars and the save file as the mouse leaves them.
#include "editor/CommandTable.h"
#include "editor/KeyboardPlay.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/ui/KeyboardFocus.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "execution/CommandBox.h"
#include "game_state/GameManager.h"
#include "game_state/SamplerLevelData.h"
#include "menus/SceneNames.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessVideo.h"
#include "scenes/GameScenes.h"
#include "scoring/LevelCompletePopup.h"
#include "tests/support/CoursePlans.h"
#include "tests/support/KeyRing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace zimbly {
namespace {

using testing::Plan;
using testing::Planned;
using Area = KeyboardPlay::Area;

// The text a box writes for `commands`: a block's body between its letter and its count.
std::string TextOf(const std::vector<Planned>& commands) {
    // Commands are joined by commas without one at the end, so no commands give an empty text. A
    // block A with count 3 around a command B of value 2 becomes "A,B,2,3"; with nothing in it,
    // "A,,3".
    std::string text;
    for (const Planned& command : commands) {
        if (!text.empty()) text += ",";
        text += command.letter;
        text += ",";
        if (FindCommandByLetter(command.letter)->IsBlock()) text += TextOf(command.body) + ",";
        text += std::to_string(command.value);
    }
    return text;
}

// Drives the headless game by key presses alone and keeps its own copy of the program being built.
// Each edit is made in the real box and in the copy, and the two texts are then compared, so a key
// that does something else shows at that edit and not only when the level is run.
class KeyboardJourneyTest : public ::testing::Test {
protected:
    // The plans are worked out once for the suite and only read by the tests; each test gets a
    // fixture of its own but shares this map.
    static void SetUpTestSuite() { plans = new std::map<std::string, Plan>(testing::PlanCourse(SamplerLevelData::courseEasy)); }
    static void TearDownTestSuite() {
        delete plans;
        plans = nullptr;
    }

    void SetUp() override {
        // Comes before the first scene is loaded, so that the journey's save file goes to a
        // temporary folder.
        platform.UseTemporaryDataFolder();
        // Short enough to end within the limit of 5 that the journey allows each video.
        video.lengthSeconds = 2;
        RegisterGameScenes(engine());
        engine().LoadScene(SceneNames::SamplerSplash);
        platform.StepFrames(2);
    }

    Engine& engine() { return platform.engine(); }
    const std::string& Scene() { return engine().ActiveSceneName(); }
    GameObject* Find(const std::string& name) { return engine().Find(name); }

    void Press(Key key) { keyboard.Press(key); }
    void PressWith(Key held, Key key) { keyboard.PressWith(held, key); }

    // --- the screens' ring

    KeyboardFocus& ring() { return keyboard.Ring(); }
    std::string RingOn() { return keyboard.On(); }
    // Tab, and the arrows inside an area, until the ring is on the button `name`; then Enter.
    void PressButton(const std::string& name) {
        std::vector<std::string> visited;
        keyboard.To(name, visited);
        // A failed ASSERT leaves only this function: Enter is then not pressed on the wrong
        // button, but the caller runs on unless it checks HasFatalFailure itself.
        ASSERT_EQ(RingOn(), name) << "on " << Scene() << ", visited " << ::testing::PrintToString(visited);
        Press(Key::Return);
    }

    // --- the level's editor

    KeyboardPlay& keys() { return *engine().FindObjectOfType<KeyboardPlay>(); }
    void FocusArea(Area area) {
        for (int i = 0; i < 6 && keys().FocusedArea() != area; ++i) Press(Key::Tab);
        ASSERT_EQ(keys().FocusedArea(), area);
    }
    GameObject* BoxOf(Area area) { return Find(area == Area::Function ? "Function" : "Program"); }
    // Kept in child order, since EnterFromPalette uses the positions to choose between the left
    // and right arrow.
    std::vector<GameObject*> PaletteShown() {
        std::vector<GameObject*> shown;
        for (GameObject* element : Find("Commands")->Children()) {
            if (element->ActiveSelf()) shown.push_back(element);
        }
        return shown;
    }
    // Decides how a planned command is obtained: a letter shown here is added afresh, any other
    // has to come from the level's start program. Hidden elements do not count.
    bool PaletteHas(char letter) {
        for (GameObject* element : PaletteShown()) {
            if (FindCommandByName(element->name)->letter == letter) return true;
        }
        return false;
    }
    // The point of `area`'s box to its end, by the right arrow.
    void PointToEnd(Area area) {
        FocusArea(area);
        GameObject* box = BoxOf(area);
        for (int i = 0; i < 80; ++i) {
            const KeyboardPlay::Point& point = keys().TargetPoint();
            // Both parts are needed: the point can also be inside a block's body, where the same
            // index means another place. An index equal to the number of commands lies behind the
            // last one.
            if (point.box.Get() == box && point.index == static_cast<int>(KeyboardPlay::CommandsIn(*box).size())) return;
            Press(Key::RightArrow);
        }
        FAIL() << "the point did not reach the end of " << box->name;
    }
    // From `area`'s box to the palette without passing the other box (which would become the box
    // Enter adds to), the arrows to `letter`, Enter.
    void EnterFromPalette(Area area, char letter) {
        // Going to the box first makes it the one that Enter in the palette adds to.
        FocusArea(area);
        if (area == Area::Function) {
            PressWith(Key::LeftShift, Key::Tab);
        } else {
            Press(Key::Tab);
        }
        ASSERT_EQ(keys().FocusedArea(), Area::Palette);
        const std::vector<GameObject*> shown = PaletteShown();
        int want = -1;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (FindCommandByName(shown[i]->name)->letter == letter) want = static_cast<int>(i);
        }
        ASSERT_GE(want, 0) << "the palette has no " << letter;
        for (int i = 0; i < 20 && keys().FocusedItem() != shown[static_cast<std::size_t>(want)]; ++i) {
            // The position is read again after every press. With the ring on item 1 and the wanted
            // item at 3, the right arrow is pressed twice; an item that is not in the list counts
            // as past the end, so the way is left.
            const int at = static_cast<int>(std::find(shown.begin(), shown.end(), keys().FocusedItem()) - shown.begin());
            Press(at < want ? Key::RightArrow : Key::LeftArrow);
        }
        ASSERT_EQ(keys().FocusedItem(), shown[static_cast<std::size_t>(want)]);
        Press(Key::Return);
    }
    std::string ProgramText() {
        GameObject* function = Find("Function");
        // Has the same form as Expected, so the two compare as plain strings. A level without a
        // function box gives an empty text after "-Function=", just as an empty built[1] does.
        return "Program=" + Find("Program")->GetComponent<CommandBox>()->GetCommandString() +
               "-Function=" + (function ? function->GetComponent<CommandBox>()->GetCommandString() : "");
    }
    std::string Expected() { return "Program=" + TextOf(built[0]) + "-Function=" + TextOf(built[1]); }
    std::vector<Planned>& Built(Area area) { return built[area == Area::Function ? 1 : 0]; }

    // Takes out the start program's commands that the plan does not keep (a command the palette
    // does not offer is kept for the plan to move into place), by Delete at the box's start.
    void ClearByKeys(Area area, const std::vector<Planned>& plan) {
        GameObject* box = BoxOf(area);
        // How many commands of each letter must be kept, counted over the plan's outermost
        // commands. If the plan uses such a letter twice, the first two in the start program stay
        // and a third is deleted.
        std::map<char, int> reused;
        for (const Planned& command : plan) {
            if (!PaletteHas(command.letter)) ++reused[command.letter];
        }
        FocusArea(area);
        for (int i = 0; i < 60 && (keys().TargetPoint().box.Get() != box || keys().TargetPoint().index != 0); ++i) Press(Key::LeftArrow);
        // Counts the kept commands the point has passed, and so is also the index of the next one
        // to judge. From X, Y, Z with only Y wanted: Delete removes X, the right arrow passes Y,
        // Delete removes Z, and the loop ends with one kept out of one. The list is fetched anew
        // each turn because Delete shortens it.
        int kept = 0;
        for (int guard = 0; guard < 60; ++guard) {
            const std::vector<GameObject*> commands = KeyboardPlay::CommandsIn(*box);
            if (kept >= static_cast<int>(commands.size())) break;
            const CommandInfo* row = FindCommandByName(commands[static_cast<std::size_t>(kept)]->name);
            if (!PaletteHas(row->letter) && reused[row->letter] > 0) {
                --reused[row->letter];
                // Recorded with the value it has now, which BuildByKeys raises later, and with an
                // empty body.
                Built(area).push_back({row->letter, box->GetComponent<CommandBox>()->GetParameter(commands[static_cast<std::size_t>(kept)]->SiblingIndex()), {}});
                ++kept;
                Press(Key::RightArrow);
            } else {
                Press(Key::Delete);
            }
        }
        // A count left over means the plan needs a command that neither the palette nor the start
        // program supplies, so building could not succeed.
        for (const auto& [letter, missing] : reused) ASSERT_EQ(missing, 0) << "the level gives no " << letter;
        EXPECT_EQ(ProgramText(), Expected());
    }

    // Builds `plan` at the end of `box` (in `area`), checking the program text after every edit.
    void BuildByKeys(Area area, GameObject* box, const std::vector<Planned>& plan, std::vector<Planned>& mirror) {
        // The point must be at the end of the box on entry, and each turn leaves it there again.
        // The mirror has to be the list inside built that stands for this very box, because
        // Expected always writes the whole program, even from within a nested body.
        for (const Planned& command : plan) {
            GameObject* added = nullptr;
            if (PaletteHas(command.letter)) {
                const std::size_t before = KeyboardPlay::CommandsIn(*box).size();
                EnterFromPalette(area, command.letter);
                // One more command in this box proves that Enter added it here and not to another
                // box; only then is the last command surely the new one.
                ASSERT_EQ(KeyboardPlay::CommandsIn(*box).size(), before + 1) << command.letter << " not added to " << box->name;
                added = KeyboardPlay::CommandsIn(*box).back();
                mirror.push_back({command.letter, box->GetComponent<CommandBox>()->GetParameter(added->SiblingIndex()), {}});
            } else {
                // The kept command at the front, moved along to the end by Ctrl+Right.
                FocusArea(area);
                for (int i = 0; i < 60 && (keys().TargetPoint().box.Get() != box || keys().TargetPoint().index != 0); ++i) Press(Key::LeftArrow);
                // Kept commands wait at the front in their start order while everything finished
                // gathers at the end. With K and L kept and the plan A, K, L, the box goes from K
                // L to K L A, then L A K, then A K L, so the next one needed is at the front each
                // time. The plan must use them in that order, which the letter check confirms.
                added = KeyboardPlay::CommandsIn(*box).front();
                ASSERT_EQ(FindCommandByName(added->name)->letter, command.letter);
                for (int i = 0; i < 40 && KeyboardPlay::CommandsIn(*box).back() != added; ++i) PressWith(Key::LeftControl, Key::RightArrow);
                ASSERT_EQ(KeyboardPlay::CommandsIn(*box).back(), added) << command.letter << " was not moved to the end";
                // Copied before the erase, which would leave a reference to the front invalid. The
                // mirror makes the same turn from front to end as the box.
                Planned moved = mirror.front();
                mirror.erase(mirror.begin());
                mirror.push_back(moved);
                ASSERT_EQ(ProgramText(), Expected());
                // The point went along with it: back to the box's end for the next command.
                PointToEnd(area);
                ASSERT_EQ(keys().CommandAtPoint(), added);
            }
            ASSERT_EQ(ProgramText(), Expected());
            // + until the value is the plan's.
            FocusArea(area);
            ASSERT_EQ(keys().CommandAtPoint(), added);
            const CommandBox& holder = *box->GetComponent<CommandBox>();
            // A start value of 1 and a planned 4 take three presses. A start value above the
            // plan's is reached only if the plus key wraps round; otherwise the limit of 12 ends
            // the loop and the check after it fails.
            for (int i = 0; i < 12 && holder.GetParameter(added->SiblingIndex()) != command.value; ++i) {
                Press(Key::Plus);
                // Taken from the box, so the comparison shows that the written text follows the
                // parameter; whether it is the planned value is checked after the loop.
                mirror.back().value = holder.GetParameter(added->SiblingIndex());
                ASSERT_EQ(ProgramText(), Expected());
            }
            ASSERT_EQ(holder.GetParameter(added->SiblingIndex()), command.value) << command.letter;
            if (FindCommandByLetter(command.letter)->IsBlock()) {
                // Into its body the point went; out again past its end.
                ASSERT_EQ(keys().TargetPoint().box.Get(), added);
                // The reference to this body stays valid during the recursion, since the inner
                // call adds to the body and never to the list that holds it.
                BuildByKeys(area, added, command.body, mirror.back().body);
                FocusArea(area);
                Press(Key::RightArrow);
                ASSERT_EQ(keys().TargetPoint().box.Get(), box);
            }
        }
    }

    void Solve(const LevelProgress& level) {
        SCOPED_TRACE(level.LevelFilename);
        ASSERT_TRUE(plans->count(level.LevelFilename)) << "no official program";
        const Plan& plan = plans->at(level.LevelFilename);
        // Both copies still hold the previous level's program, as one fixture plays the whole
        // course.
        built[0].clear();
        built[1].clear();
        ClearByKeys(Area::Program, plan.program);
        // Runs even when the plan has no function, so that commands the level put there are taken
        // out as well.
        if (Find("Function") && Find("Function")->ActiveInHierarchy()) ClearByKeys(Area::Function, plan.function);
        // The helpers' ASSERTs return only from the helpers, so the failure has to be asked for
        // before the next step builds on it.
        if (HasFatalFailure()) return;
        PointToEnd(Area::Program);
        BuildByKeys(Area::Program, Find("Program"), plan.program, built[0]);
        if (HasFatalFailure()) return;
        if (!plan.function.empty()) {
            PointToEnd(Area::Function);
            BuildByKeys(Area::Function, Find("Function"), plan.function, built[1]);
        }
        if (HasFatalFailure()) return;
        // Until here the program was compared with the test's own copy; this compares it with the
        // official text.
        ASSERT_EQ(ProgramText(), plan.text);
        // Space runs it; the result popup's stars.
        Press(Key::Space);
        // A popup that exists may still be opening, so its stars are read only once that has
        // finished.
        ASSERT_TRUE(platform.RunUntil(
            [&] {
                auto* popup = engine().FindObjectOfType<LevelCompletePopup>();
                return popup && popup->HasFinishedOpening();
            },
            600))
            << "the level was not completed";
        EXPECT_EQ(engine().FindObjectOfType<LevelCompletePopup>()->starRating, 3);
        platform.Step();
    }

    static std::map<std::string, Plan>* plans;
    // What the boxes should hold now: index 0 is the program, index 1 the function.
    std::vector<Planned> built[2];
    HeadlessVideo video;
    HeadlessPlatform platform;
    // Declared after platform because it is built from it, and members are constructed in the
    // order of declaration.
    testing::KeyRing keyboard{platform};
};

std::map<std::string, Plan>* KeyboardJourneyTest::plans = nullptr;

TEST_F(KeyboardJourneyTest, TheEasyCourseFromTheSplashScreenToTheCertificateByKeysAlone) {
    // Created before the first key press, so that the counts at the end cover the whole journey.
    LogCapture journeyLog;
    // No pointer at all: the mouse never moves or presses.
    PressButton("Easy Button");
    ASSERT_EQ(Scene(), SceneNames::SamplerLevelSelect);
    PressButton("Level Button 0");

    const LevelList levels = GameManager::instance->LevelProgressList();
    // The 20 levels to solve and 5 introduction pages.
    ASSERT_EQ(levels.size(), 25u);
    int solved = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelProgress& level = *levels[i];
        SCOPED_TRACE(level.LevelFilename);
        // The game moves on by itself through the videos and the next-level button, and must never
        // skip or repeat an entry.
        ASSERT_EQ(GameManager::instance->LevelIndex(), static_cast<int>(i));
        if (level.LevelFilename.find("Intro-") != std::string::npos) {
            ASSERT_EQ(Scene(), SceneNames::SamplerIntroTemplate);
            PressButton("Continue Button");
            ASSERT_EQ(Scene(), SceneNames::IntroVideo);
            PressButton("Thumbnail Panel");
            // Waits only for the scene to change; the next turn checks that it is the right one.
            ASSERT_TRUE(platform.RunUntil([&] { return Scene() != SceneNames::IntroVideo; }, 5)) << "the video did not end";
            platform.StepFrames(2);
            continue;
        }
        ASSERT_EQ(Scene(), level.LevelFilename);
        Solve(level);
        if (HasFatalFailure()) return;
        ++solved;
        PressButton("Next Level Button");
        platform.StepFrames(2);
    }
    EXPECT_EQ(solved, 20);
    ASSERT_EQ(Scene(), SceneNames::SamplerLevelSelect);
    EXPECT_EQ(Find("Certificate Heading")->GetComponent<Text>()->text, "Congratulations!");
    // Twenty levels with three stars each.
    EXPECT_EQ(Find("Star Total Text")->GetComponent<Text>()->text, "60/60");
    // One save for each solved level, with none added by the introduction pages.
    EXPECT_EQ(journeyLog.Count("Game Saved"), 20);
    EXPECT_EQ(journeyLog.CountLevel(Log::Level::Error), 0);
    EXPECT_EQ(journeyLog.CountLevel(Log::Level::Warning), 0);

    // The save file holds what the mouse's journey leaves: every level's three stars and program.
    PressButton("Home Button");
    ASSERT_EQ(Scene(), SceneNames::SamplerSplash);
    PressButton("Easy Button");
    ASSERT_EQ(Scene(), SceneNames::SamplerLevelSelect);
    // Twenty levels at 300 points each, read after the course has been left and opened again.
    EXPECT_EQ(GameManager::instance->Points(), 6000);
    for (const auto& level : GameManager::instance->LevelProgressList()) {
        // Entries without an official program have no score or solution to compare.
        if (!plans->count(level->LevelFilename)) continue;
        EXPECT_EQ(level->Score, 300) << level->LevelFilename;
        EXPECT_EQ(level->PlayerSolution, plans->at(level->LevelFilename).text) << level->LevelFilename;
    }
    EXPECT_TRUE(std::filesystem::exists(GameManager::SaveFilePath("easy")));
}

}  // namespace
}  // namespace zimbly
