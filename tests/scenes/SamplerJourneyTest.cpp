// A family's whole journey through the Sampler edition, headless, through the real scenes and
// the pointer: the splash screen, the easy course, every topic's introduction page and tutorial
// video, every level solved with its official program entered by taps in the editor, the
// certificate at the end, and every result found again in the save file; and the same course as a
// new child plays it, with its mistakes, a hint, an undo, a padlock and the bin at the end.
#include "editor/ClickCommandBox.h"
#include "editor/CommandTable.h"
#include "editor/CommandTemplates.h"
#include "editor/DetermineActiveCommands.h"
#include "editor/ProgramBoxes.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Popup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/Image.h"
#include "execution/CommandBox.h"
#include "execution/HintButton.h"
#include "execution/RunProgram.h"
#include "game_state/GameManager.h"
#include "game_state/LevelRecords.h"
#include "game_state/Loader.h"
#include "game_state/SamplerDeleteSaveData.h"
#include "game_state/SamplerLevelData.h"
#include "menus/SamplerLevelSelectMenu.h"
#include "menus/SceneNames.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessVideo.h"
#include "scenes/GameScenes.h"
#include "scoring/CatBubble.h"
#include "scoring/LevelCompletePopup.h"
#include "sound/SoundPlayer.h"
#include "tests/engine/PointerScript.h"
#include "tests/support/CoursePlans.h"
#include "tests/support/GameStart.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zimbly {
namespace {

using testing::Plan;
using testing::Planned;
using testing::PlanCourse;

bool IsCommand(const GameObject& child) { return testing::IsPlacedCommand(child); }

class SamplerJourneyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { plans = new std::map<std::string, Plan>(PlanCourse(SamplerLevelData::courseEasy)); }
    static void TearDownTestSuite() {
        delete plans;
        plans = nullptr;
    }

    void SetUp() override {
        platform.UseTemporaryDataFolder();
        video.lengthSeconds = 2;
        RegisterGameScenes(engine());
        engine().LoadScene(SceneNames::SamplerSplash);
        platform.StepFrames(2);
    }

    Engine& engine() { return platform.engine(); }
    GameManager& manager() { return *GameManager::instance; }
    const std::string& Scene() { return engine().ActiveSceneName(); }
    GameObject* Find(const std::string& name) { return engine().Find(name); }
    std::string TextOf(const char* name) { return Find(name)->GetComponent<Text>()->text; }

    // The centre of an object's rectangle, in interface units (every canvas is at the origin).
    static Vector2 CentreOf(const GameObject* object) {
        return object->GetComponent<RectTransform>()->CanvasBounds().Centre();
    }
    // Inside a box, right of everything it holds: a tap there makes it the box taps add to.
    static Vector2 EndOf(const GameObject* box) {
        const RectTransform* rect = box->GetComponent<RectTransform>();
        const Vector3 point = box->transform.TransformPoint({rect->LocalLeft() + rect->Width() - 12, 0, 0});
        return {point.x, point.y};
    }
    // A tap with the mouse, then the frames the editor's re-layout (0.1 s) and a scene change take.
    // A press off the visible screen is one no child can make.
    void ExpectOnScreen(Vector2 where) {
        const Vector2 pixel = mouse.Pixels(where);
        EXPECT_TRUE(pixel.x >= 0 && pixel.y >= 0 && pixel.x < static_cast<float>(engine().ScreenWidth()) &&
                    pixel.y < static_cast<float>(engine().ScreenHeight()))
            << "a press at (" << where.x << ", " << where.y << ") on " << Scene();
    }
    void Drag(Vector2 from, Vector2 to) {
        ExpectOnScreen(from);
        ExpectOnScreen(to);
        mouse.Drag(from, to);
        platform.RunSeconds(0.2f);
    }
    void Tap(Vector2 where) {
        ExpectOnScreen(where);
        mouse.Tap(where);
        platform.RunSeconds(0.2f);
    }
    void Tap(const GameObject* object) {
        ASSERT_TRUE(object);
        Tap(CentreOf(object));
    }

    // --- the editor, by taps

    std::vector<GameObject*> CommandsIn(GameObject* box) {
        std::vector<GameObject*> commands;
        for (GameObject* child : box->Children()) {
            if (IsCommand(*child)) commands.push_back(child);
        }
        return commands;
    }
    GameObject* PaletteElement(char letter) {
        const CommandInfo* row = FindCommandByLetter(letter);
        for (GameObject* element : Find("Commands")->Children()) {
            if (row && FindCommandByName(element->name) == row && element->ActiveInHierarchy()) return element;
        }
        return nullptr;
    }
    // Builds `commands` in `box` as a child would with the level's palette: commands the palette
    // offers are tapped in (or dragged in, with `dragFromPalette`); a command it does not offer (the misplaced pick-up of a debugging
    // level) is kept from the level's start program and dragged to where it belongs. Every other
    // command of the start program is tapped out first.
    void Build(GameObject* box, const std::vector<Planned>& commands) {
        std::map<char, int> reused;
        for (const Planned& command : commands) {
            if (!PaletteElement(command.letter)) ++reused[command.letter];
        }
        std::vector<GameObject*> placed = CommandsIn(box);
        for (auto it = placed.rbegin(); it != placed.rend(); ++it) {
            const char letter = FindCommandByName((*it)->name)->letter;
            if (!PaletteElement(letter) && reused[letter] > 0) {
                --reused[letter];
            } else {
                Tap(CentreOf((*it)->Find("Button")));
            }
        }
        for (const auto& [letter, missing] : reused) ASSERT_EQ(missing, 0) << "the level gives no " << letter;
        // The kept commands stay at the front, in order; each is dragged behind what is built.
        for (const Planned& command : commands) {
            GameObject* added = nullptr;
            if (PaletteElement(command.letter)) {
                const std::size_t before = CommandsIn(box).size();
                const Vector2 header = CentreOf(PaletteElement(command.letter)->Find("Button"));
                if (dragFromPalette) {
                    Drag(header, EndOf(box));
                } else {
                    if (!box->GetComponent<ClickCommandBox>()->isHighlighted) Tap(EndOf(box));
                    Tap(header);
                }
                ASSERT_EQ(CommandsIn(box).size(), before + 1) << command.letter << " did not land in " << box->name;
                added = CommandsIn(box).back();
            } else {
                GameObject* kept = CommandsIn(box).front();
                ASSERT_EQ(FindCommandByName(kept->name)->letter, command.letter);
                Drag(CentreOf(kept->Find("Button")), EndOf(box));
                added = CommandsIn(box).back();
                ASSERT_EQ(added, kept) << command.letter << " was not moved to the end of " << box->name;
            }
            ASSERT_EQ(FindCommandByName(added->name)->letter, command.letter);
            // The value editor counts on with every tap.
            const CommandBox& holder = *box->GetComponent<CommandBox>();
            for (int taps = 0; taps < 12 && holder.GetParameter(added->SiblingIndex()) != command.value; ++taps) {
                Tap(CentreOf(added->Find("Parameter")));
            }
            ASSERT_EQ(holder.GetParameter(added->SiblingIndex()), command.value) << command.letter;
            if (!command.body.empty()) Build(added, command.body);
        }
    }
    std::string ProgramText() {
        GameObject* function = Find("Function");
        return "Program=" + Find("Program")->GetComponent<CommandBox>()->GetCommandString() +
               "-Function=" + (function ? function->GetComponent<CommandBox>()->GetCommandString() : "");
    }

    // Solves the level on screen with its official program, then waits for the result popup.
    void Solve(const LevelProgress& level) {
        SCOPED_TRACE(level.LevelFilename);
        ASSERT_TRUE(plans->count(level.LevelFilename)) << "no official program";
        const Plan& plan = plans->at(level.LevelFilename);
        GameObject* program = Find("Program");
        GameObject* function = Find("Function");
        Build(program, plan.program);
        if (function) Build(function, plan.function);
        ASSERT_EQ(ProgramText(), plan.text);
        RunToTheResult();
    }
    // Presses run and waits for the result popup of a level solved with three stars.
    void RunToTheResult() {
        Tap(Find("Execute Button"));
        ASSERT_TRUE(platform.RunUntil(
            [&] {
                auto* popup = engine().FindObjectOfType<LevelCompletePopup>();
                return popup && popup->HasFinishedOpening();
            },
            600))
            << "the level was not completed";
        EXPECT_EQ(engine().FindObjectOfType<LevelCompletePopup>()->starRating, 3);
        platform.Step();  // the popup's arrow checks the progress rules as it starts
    }

    // From the topic page through its tutorial video to the topic's first level.
    void WatchTheTopicsVideo() {
        ASSERT_EQ(Scene(), SceneNames::SamplerIntroTemplate);
        Tap(Find("Continue Button"));
        ASSERT_EQ(Scene(), SceneNames::IntroVideo);
        Tap(Find("Thumbnail Panel"));
        ASSERT_TRUE(platform.RunUntil([&] { return Scene() != SceneNames::IntroVideo; }, 5)) << "the video did not end";
        platform.StepFrames(2);
    }

    // The topic page, and its video's "Play the level" button pressed before the video starts.
    void PlayTheLevelFromTheTopicsVideo() {
        ASSERT_EQ(Scene(), SceneNames::SamplerIntroTemplate);
        Tap(Find("Continue Button"));
        ASSERT_EQ(Scene(), SceneNames::IntroVideo);
        GameObject* button = Find("Play Level Button");
        ASSERT_TRUE(button);
        EXPECT_EQ(button->Find("Text")->GetComponent<Text>()->text, "Play the level");
        Tap(button);
        platform.StepFrames(2);
    }

    // The level select by the level's menu button: the padlock of the level after this one says
    // to finish this one first, and this one's button opens it again.
    void TapThePadlockBeyond(const LevelProgress& level, int slot) {
        Tap(Find("Menu Button"));
        ASSERT_TRUE(platform.RunUntil([&] { return Scene() == SceneNames::SamplerLevelSelect; }, 5));
        platform.StepFrames(2);
        EXPECT_FALSE(Find("Lock Message"));
        GameObject* padlock = Find("Level Button " + std::to_string(slot + 1))->Find("Lock");
        ASSERT_TRUE(padlock && padlock->ActiveInHierarchy());
        Tap(padlock);
        EXPECT_EQ(Scene(), SceneNames::SamplerLevelSelect);
        ASSERT_TRUE(Find("Lock Message"));
        EXPECT_EQ(TextOf("Lock Message Text"), "Finish " + ToLower(level.LevelTitle) + " first!");
        Tap(Find("Level Button " + std::to_string(slot)));
        ASSERT_TRUE(platform.RunUntil([&] { return Scene() == level.LevelFilename; }, 5));
        platform.StepFrames(2);
    }
    static std::string ToLower(std::string text) {
        for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return text;
    }

    // Presses run on a program that fails: the words drawn in the cat's bubble once the run is over.
    std::string RunThatFails() {
        Tap(Find("Execute Button"));
        const CatBubble* bubble = Find("Cat Bubble")->GetComponent<CatBubble>();
        const RunProgram* run = Find("Execute Button")->GetComponent<RunProgram>();
        if (!platform.RunUntil([&] { return bubble->IsShown() && run->CurrentState() != RunProgram::State::Pause; }, 60)) {
            return "(the run did not end in words)";
        }
        platform.Step();
        EXPECT_FALSE(engine().FindObjectOfType<LevelCompletePopup>());
        GameObject* words = Find("Cat Bubble")->Find("Text");
        if (!words || !words->ActiveInHierarchy() || !words->GetComponent<Text>()->Enabled()) return "(no words drawn)";
        ExpectOnScreen(CentreOf(words));
        return words->GetComponent<Text>()->text;
    }

    // A loop level as a child who forgets the loop's count plays it: three failed runs with the
    // cat's words for each, the hint that comes after them, the count put right, a mistaken tap
    // that takes the loop out and the undo that brings it back, and the run that solves it.
    void FailThreeTimesTakeTheHintUndoAMistakeAndSolve(const LevelProgress& level) {
        const Plan& plan = plans->at(level.LevelFilename);
        // The loop as it is dropped counts 2: two passes where three are wanted.
        std::vector<Planned> twoPasses = plan.program;
        ASSERT_EQ(twoPasses.front().letter, 'D');
        ASSERT_EQ(twoPasses.front().value, 3);
        twoPasses.front().value = 2;
        Build(Find("Program"), twoPasses);
        if (HasFatalFailure()) return;
        GameObject* loop = CommandsIn(Find("Program")).front();
        const HintButton& hint = *Find("Hint Button")->GetComponent<HintButton>();
        EXPECT_EQ(RunThatFails(), "I didn't reach the flag.");
        EXPECT_FALSE(hint.IsShown());
        // Two more passes on the loop's badge: the cat walks on past the flag to an empty tile, twice.
        Tap(Find("Execute Button"));
        Tap(loop->Find("Parameter"));
        Tap(loop->Find("Parameter"));
        EXPECT_EQ(RunThatFails(), "There is no coin here!");
        EXPECT_FALSE(hint.IsShown());
        Tap(Find("Execute Button"));
        EXPECT_EQ(RunThatFails(), "There is no coin here!");
        // The third failed run brings the hint; pressed where it is drawn, it lights the loop.
        ASSERT_TRUE(hint.IsShown());
        Tap(Find("Hint Button"));
        EXPECT_EQ(hint.LitBlock(), loop);
        const Text& hintWord = *engine().Find("Hint Mark")->Find("Text")->GetComponent<Text>();
        EXPECT_TRUE(hintWord.Enabled());
        EXPECT_EQ(hintWord.text, HintButton::changeText);
        hintTaken = true;
        // Its count, tapped round to 3.
        const CommandBox& box = *Find("Program")->GetComponent<CommandBox>();
        for (int taps = 0; taps < 9 && box.GetParameter(0) != 3; ++taps) Tap(loop->Find("Parameter"));
        ASSERT_EQ(ProgramText(), plan.text);
        EXPECT_EQ(hint.LitBlock(), nullptr);
        // A tap on the loop's header by mistake takes it out, body and all; undo brings it back.
        Tap(loop->Find("Button"));
        ASSERT_EQ(ProgramText(), "Program=-Function=");
        Tap(Find("Undo Button"));
        EXPECT_EQ(ProgramText(), plan.text);
        ASSERT_EQ(CommandsIn(Find("Program")).size(), 1u);
        EXPECT_EQ(CommandsIn(CommandsIn(Find("Program")).front()).size(), plan.program.front().body.size());
        RunToTheResult();
    }

    static std::map<std::string, Plan>* plans;
    // Whether Build drags the palette's commands into the boxes rather than tapping them in.
    bool dragFromPalette = false;
    // Whether the hint button was pressed on the way.
    bool hintTaken = false;
    HeadlessVideo video;
    HeadlessPlatform platform;
    testing::PointerScript mouse{platform};
};

std::map<std::string, Plan>* SamplerJourneyTest::plans = nullptr;

TEST_F(SamplerJourneyTest, FromTheSplashScreenToTheCertificateAndBackToEveryResult) {
    LogCapture journeyLog;
    Tap(Find("Easy Button"));
    ASSERT_EQ(Scene(), SceneNames::SamplerLevelSelect);
    Tap(engine().Find("Canvas/Level Buttons/Slide1/Level Button 0"));

    const LevelList levels = manager().LevelProgressList();
    ASSERT_EQ(levels.size(), 25u);
    int solved = 0;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelProgress& level = *levels[i];
        ASSERT_EQ(manager().LevelIndex(), static_cast<int>(i));
        if (level.LevelFilename.find("Intro-") != std::string::npos) {
            WatchTheTopicsVideo();
            continue;
        }
        ASSERT_EQ(Scene(), level.LevelFilename);
        Solve(level);
        if (HasFatalFailure()) return;
        ++solved;
        // The popup's arrow: on to the next level, or after the last one to the certificate.
        // The level's own arrow shows too once the level has a result, behind the popup.
        LevelCompletePopup* popup = engine().FindObjectOfType<LevelCompletePopup>();
        ASSERT_TRUE(popup);
        Tap(popup->gameObject().Find("Next Level Button"));
        platform.StepFrames(2);
    }
    EXPECT_EQ(solved, 20);
    ASSERT_EQ(Scene(), SceneNames::SamplerLevelSelect);
    EXPECT_EQ(TextOf("Certificate Heading"), "Congratulations!");
    EXPECT_EQ(TextOf("Certificate Message"), "You completed Zimbly - Sampler");
    EXPECT_EQ(TextOf("Star Total Text"), "60/60");
    EXPECT_EQ(journeyLog.Count("Game Saved"), 20);
    EXPECT_EQ(journeyLog.CountLevel(Log::Level::Error), 0);
    EXPECT_EQ(journeyLog.CountLevel(Log::Level::Warning), 0);

    // Another day: the easy course again, every result read back from its save file.
    Tap(Find("Home Button"));
    ASSERT_EQ(Scene(), SceneNames::SamplerSplash);
    LogCapture log;
    Tap(Find("Easy Button"));
    ASSERT_EQ(Scene(), SceneNames::SamplerLevelSelect);
    EXPECT_TRUE(log.Contains("Game Loaded"));
    EXPECT_EQ(manager().LevelIndex(), 0);
    EXPECT_EQ(manager().Points(), 6000);
    for (const auto& level : manager().LevelProgressList()) {
        if (!plans->count(level->LevelFilename)) continue;
        EXPECT_EQ(level->Score, 300) << level->LevelFilename;
        EXPECT_EQ(level->PlayerSolution, plans->at(level->LevelFilename).text) << level->LevelFilename;
    }
    // The certificate was shown once: this visit opens on the first topic.
    EXPECT_FALSE(manager().shouldShowCertificate);
    EXPECT_EQ(engine().FindObjectOfType<SamplerLevelSelectMenu>()->slideNumber, 0);
    EXPECT_EQ(TextOf("LevelsText"), "Sequencing - Movement");
}

// The same course as a new child plays it: every command dragged from the palette, the first
// video left for "Play the level", a padlock tapped on the way, three failed runs on a loop
// level with the cat's words for each, the hint, a mistaken tap undone, and at the end the
// bin's dialog answered No and then Yes where its buttons are drawn.
TEST_F(SamplerJourneyTest, ANewChildDragsFailsTakesTheHintUndoesAMistakeAndDeletesTheStarsAtTheEnd) {
    LogCapture journeyLog;
    dragFromPalette = true;
    Tap(Find("Easy Button"));
    ASSERT_EQ(Scene(), SceneNames::SamplerLevelSelect);
    Tap(engine().Find("Canvas/Level Buttons/Slide1/Level Button 0"));

    const LevelList levels = manager().LevelProgressList();
    ASSERT_EQ(levels.size(), 25u);
    int videos = 0;
    bool padlockTapped = false;
    for (std::size_t i = 0; i < levels.size(); ++i) {
        const LevelProgress& level = *levels[i];
        SCOPED_TRACE(level.LevelFilename);
        ASSERT_EQ(manager().LevelIndex(), static_cast<int>(i));
        if (level.LevelFilename.find("Intro-") != std::string::npos) {
            if (videos++ == 0) {
                PlayTheLevelFromTheTopicsVideo();
            } else {
                WatchTheTopicsVideo();
            }
            if (HasFatalFailure()) return;
            continue;
        }
        ASSERT_EQ(Scene(), level.LevelFilename);
        // The runs go at the fast speed, switched on the first level's own button; the setting stays.
        auto speedShown = [&] { return Find("Speed Button")->Find("Text")->GetComponent<Text>()->text; };
        if (speedShown() == "x1") Tap(Find("Speed Button"));
        ASSERT_EQ(speedShown(), "x2");
        // The third level of turning, not played yet: the fourth waits for it.
        const int slot = static_cast<int>(i) - manager().TopicData()[static_cast<std::size_t>(level.TopicIndex)].OffsetIndex;
        if (level.TopicIndex == 1 && slot == 3) {
            TapThePadlockBeyond(level, slot);
            padlockTapped = true;
        }
        if (HasFatalFailure()) return;
        if (level.LevelFilename == "Sampler-Loop-1-Straight") {
            FailThreeTimesTakeTheHintUndoAMistakeAndSolve(level);
        } else {
            Solve(level);
        }
        if (HasFatalFailure()) return;
        LevelCompletePopup* popup = engine().FindObjectOfType<LevelCompletePopup>();
        ASSERT_TRUE(popup);
        Tap(popup->gameObject().Find("Next Level Button"));
        platform.StepFrames(2);
    }
    EXPECT_EQ(videos, 5);
    EXPECT_TRUE(padlockTapped);
    EXPECT_TRUE(hintTaken);
    ASSERT_EQ(Scene(), SceneNames::SamplerLevelSelect);
    EXPECT_EQ(TextOf("Certificate Heading"), "Congratulations!");
    EXPECT_EQ(TextOf("Star Total Text"), "60/60");
    EXPECT_EQ(journeyLog.CountLevel(Log::Level::Error), 0);
    EXPECT_EQ(journeyLog.CountLevel(Log::Level::Warning), 0);

    // What the first level's button shows: its three gold stars, or its padlock once the course
    // starts again.
    auto firstLevelsStar = [&] {
        GameObject* star = Find("Level Button 1")->Find("Star1");
        if (!star || !star->ActiveInHierarchy()) return std::string(Find("Level Button 1")->Find("Lock")->ActiveInHierarchy() ? "padlock" : "nothing");
        const Color shown = star->GetComponent<Image>()->color;
        const SamplerLevelSelectMenu& menu = *engine().FindObjectOfType<SamplerLevelSelectMenu>();
        return std::string(shown == menu.colour_star ? "gold" : shown == menu.colour_no_star ? "empty" : "other");
    };

    // The first level played again, its program spoilt and run: the stars earned stay.
    Tap(Find("Home Button"));
    Tap(Find("Easy Button"));
    ASSERT_EQ(Scene(), SceneNames::SamplerLevelSelect);
    Tap(Find("Level Button 1"));
    ASSERT_TRUE(platform.RunUntil([&] { return Scene() == levels[1]->LevelFilename; }, 5));
    platform.StepFrames(2);
    ASSERT_EQ(ProgramText(), plans->at(levels[1]->LevelFilename).text);
    Tap(CommandsIn(Find("Program")).back()->Find("Button"));
    EXPECT_EQ(RunThatFails(), "I didn't reach the flag.");
    Tap(Find("Menu Button"));
    ASSERT_TRUE(platform.RunUntil([&] { return Scene() == SceneNames::SamplerLevelSelect; }, 5));
    platform.StepFrames(2);
    EXPECT_EQ(TextOf("Star Total Text"), "60/60");
    EXPECT_EQ(firstLevelsStar(), "gold");

    // Back on the splash screen, the bin: "No" keeps every star, "Yes" takes them all.
    const std::filesystem::path save = GameManager::SaveFilePath("easy");
    for (const char* answer : {"No", "Yes"}) {
        SCOPED_TRACE(answer);
        Tap(Find("Home Button"));
        ASSERT_EQ(Scene(), SceneNames::SamplerSplash);
        ASSERT_TRUE(std::filesystem::exists(save));
        Tap(Find(std::string(SamplerDeleteSaveData::buttonName)));
        platform.RunSeconds(0.5f);
        GameObject* dialog = Find("Delete Save Data Popup");
        ASSERT_TRUE(dialog);
        Tap(dialog->Find(answer));
        platform.RunSeconds(0.5f);
        EXPECT_FALSE(Find("Delete Save Data Popup"));
        EXPECT_EQ(Scene(), SceneNames::SamplerSplash);
        const bool kept = std::string_view(answer) == "No";
        EXPECT_EQ(std::filesystem::exists(save), kept);
        Tap(Find("Easy Button"));
        ASSERT_EQ(Scene(), SceneNames::SamplerLevelSelect);
        EXPECT_EQ(engine().FindObjectOfType<SamplerLevelSelectMenu>()->slideNumber, 0);
        EXPECT_EQ(TextOf("Star Total Text"), kept ? "60/60" : "0/60");
        EXPECT_EQ(firstLevelsStar(), kept ? "gold" : "padlock");
        EXPECT_EQ(manager().Points(), kept ? 6000 : 0);
    }
}

}  // namespace
}  // namespace zimbly
