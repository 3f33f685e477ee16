// A family's whole journey through the Sampler edition, headless, through the real scenes and
// the pointer: the splash screen, the easy course, every topic's introduction page and tutorial
// video, every level solved with its official program entered by taps in the editor, the
// certificate at the end, and every result found again in the save file.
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
#include "execution/CommandBox.h"
#include "game_state/GameManager.h"
#include "game_state/LevelRecords.h"
#include "game_state/Loader.h"
#include "game_state/SamplerLevelData.h"
#include "menus/SamplerLevelSelectMenu.h"
#include "menus/SceneNames.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/headless/HeadlessVideo.h"
#include "scenes/GameScenes.h"
#include "scoring/LevelCompletePopup.h"
#include "sound/SoundPlayer.h"
#include "tests/engine/PointerScript.h"
#include "tests/support/GameStart.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zimbly {
namespace {

// One command of a program as the child builds it: its letter, the value its editor shows and,
// for a block, the commands inside it.
struct Planned {
    char letter;
    int value;
    std::vector<Planned> body;
};

struct Plan {
    std::vector<Planned> program;
    std::vector<Planned> function;
    // The program text the boxes write back for it.
    std::string text;
};

bool IsCommand(const GameObject& child) {
    return !child.IsDestroyed() && child.name != "Button" && child.name != "Parameter" && FindCommandByName(child.name);
}

std::vector<Planned> PlanOf(const GameObject& box) {
    std::vector<Planned> commands;
    const CommandBox* holder = box.GetComponent<CommandBox>();
    for (int i = 0; i < box.ChildCount(); ++i) {
        const GameObject& child = *box.Child(i);
        if (!IsCommand(child)) continue;
        const CommandInfo* row = FindCommandByName(child.name);
        Planned command{row->letter, holder ? holder->GetParameter(i) : 1, {}};
        if (row->IsBlock()) command.body = PlanOf(child);
        commands.push_back(std::move(command));
    }
    return commands;
}

// What the official programs of a course look like as elements: each is read by the game's own
// reader into boxes of an engine of its own, before the journey's engine exists, so the journey
// only ever sees the boxes the taps fill.
std::map<std::string, Plan> PlanCourse(const std::array<std::string_view, SamplerLevelData::courseSize>& course) {
    std::map<std::string, Plan> plans;
    HeadlessPlatform platform;
    Engine& engine = platform.engine();
    testing::RegisterLoaderTemplates(engine);
    RegisterCommandTemplates(engine.Templates());
    int scenes = 0;
    for (std::size_t i = 1; i < course.size(); ++i) {
        Result<LevelProgress> level = ParseLevelRecord(course[i], LevelRecordForm::Sampler);
        if (!level || level->OfficialSolution.empty()) continue;
        ProgramBoxes boxes;
        const std::string name = "Plan " + std::to_string(++scenes);
        engine.Scenes().Register(name, [&boxes](Scene& scene) {
            scene.CreateObject("Loader")->AddComponent<Loader>();
            GameObject* canvas = scene.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            boxes = CreateProgramBoxes(scene, canvas);
        });
        engine.LoadScene(name);
        platform.Step();
        GameManager::instance->SetIsFunctionActive(true);
        const ProgramReading reading = boxes.reader->SetupProgramAndFunction(level->OfficialSolution);
        EXPECT_TRUE(reading.Complete()) << level->LevelFilename;
        Plan plan{PlanOf(*boxes.program), PlanOf(*boxes.function), ""};
        plan.text = "Program=" + boxes.program->GetComponent<CommandBox>()->GetCommandString() +
                    "-Function=" + boxes.function->GetComponent<CommandBox>()->GetCommandString();
        plans[level->LevelFilename] = std::move(plan);
    }
    return plans;
}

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
    void Tap(Vector2 where) {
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
    // offers are tapped in; a command it does not offer (the misplaced pick-up of a debugging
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
                if (!box->GetComponent<ClickCommandBox>()->isHighlighted) Tap(EndOf(box));
                const std::size_t before = CommandsIn(box).size();
                Tap(CentreOf(PaletteElement(command.letter)->Find("Button")));
                ASSERT_EQ(CommandsIn(box).size(), before + 1) << command.letter << " did not land in " << box->name;
                added = CommandsIn(box).back();
            } else {
                GameObject* kept = CommandsIn(box).front();
                ASSERT_EQ(FindCommandByName(kept->name)->letter, command.letter);
                mouse.Drag(CentreOf(kept->Find("Button")), EndOf(box));
                platform.RunSeconds(0.2f);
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

    static std::map<std::string, Plan>* plans;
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

}  // namespace
}  // namespace zimbly
