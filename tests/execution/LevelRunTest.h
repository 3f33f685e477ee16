#pragma once

// The real level scene for tests of running programs: a level world from a file's text, the
// program read into the boxes from its program text, the controls pressed as a child presses
// them, and frames of 1/60 s. Every command a box issues is recorded.

#include "editor/CommandTable.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "execution/CommandBox.h"
#include "execution/ResetOrReloadLevel.h"
#include "execution/RunProgram.h"
#include "execution/StepProgram.h"
#include "game_state/GameManager.h"
#include "game_state/GameTags.h"
#include "game_state/Loader.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/LevelScene.h"
#include "editor/DetermineActiveCommands.h"
#include "sound/SoundPlayer.h"
#include "world/LevelFileParser.h"
#include "world/MoveRobotScript.h"
#include "tests/support/GameStart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zimbly::testing {

// An open floor of 5 x 7 tiles, the robot at the South edge's middle (0, -3) facing North, the
// finish at the North edge's middle (0, 3).
inline const char* const kOpenFloor =
    "board\n"
    "..F..\n"
    ".....\n"
    ".....\n"
    ".....\n"
    ".....\n"
    ".....\n"
    "..^..\n";

class LevelRunTest : public ::testing::Test {
protected:
    struct Issued {
        char letter;
        int value;
        std::string box;
        int frame;
        double time;
    };

    void SetUp() override {
        // A first scene makes the game state, so a test can prepare it before the level opens.
        ASSERT_TRUE(BootGame(platform));
        CommandBox::commandListener = [this](const CommandBox& box, const GameObject& command, int value) {
            const CommandInfo* row = FindCommandByName(command.name);
            issued.push_back({row ? row->letter : '?', value, box.gameObject().name, engine().FrameCount(),
                              engine().TimeSinceStart()});
        };
    }
    void TearDown() override { CommandBox::commandListener = nullptr; }

    // Opens the level scene of `levelText` with `programText` in its boxes and runs its first
    // frame (every Start, the program read).
    void Open(const std::string& levelText, const std::string& programText, std::shared_ptr<LevelProgress> level = nullptr) {
        Result<LevelWorld> world = ParseLevelFile(levelText, "test.level");
        ASSERT_TRUE(world.ok()) << world.error();
        LevelSceneOptions options;
        options.levelFile = "test.level";
        options.world = std::make_shared<const LevelWorld>(*world);
        options.level = std::move(level);
        if (!programText.empty()) options.program = programText;
        Open(options);
    }
    void Open(const LevelSceneOptions& options) {
        const std::string name = "Level " + std::to_string(++levelsOpened);
        engine().Scenes().Register(name, [options](Scene& scene) { BuildLevelScene(scene, options); });
        OpenScene(name);
    }
    // Loads a registered scene and runs its first frame.
    void OpenScene(const std::string& name) {
        engine().LoadScene(name);
        platform.Step();
        const DetermineActiveCommands* start = engine().FindObjectOfType<DetermineActiveCommands>();
        ASSERT_TRUE(start);
        ASSERT_TRUE(start->startReading.Complete()) << start->StartingProgram();
        issued.clear();
    }

    Engine& engine() { return platform.engine(); }
    GameManager& manager() { return *GameManager::instance; }
    template <typename T>
    T& On(std::string_view objectName) {
        GameObject* object = engine().Find(objectName);
        EXPECT_TRUE(object) << objectName;
        T* component = object ? object->GetComponent<T>() : nullptr;
        EXPECT_TRUE(component) << objectName;
        return *component;
    }
    RunProgram& run() { return On<RunProgram>("Execute Button"); }
    StepProgram& step() { return On<StepProgram>("Step Button"); }
    ResetOrReloadLevel& resetButton() { return On<ResetOrReloadLevel>("Reset Button"); }
    CommandBox& program() { return On<CommandBox>("Program"); }
    CommandBox& function() { return On<CommandBox>("Function"); }
    MoveRobotScript& robot() { return *engine().FindWithTag(Tags::Player)->GetComponent<MoveRobotScript>(); }
    // The command at `index` of a box's object.
    GameObject* CommandAt(CommandBox& box, int index) { return box.gameObject().Child(index); }

    // The robot's position with x and z on their tile centres.
    Vector3 RobotTile() {
        Vector3 at = robot().transform().Position();
        return {std::round(at.x * 2) / 2, at.y, std::round(at.z * 2) / 2};
    }
    char Facing() { return "NESW"[robot().currentDir]; }

    // The letters of the commands issued since the level opened, in order: "WDWW".
    std::string IssuedLetters() const {
        std::string letters;
        for (const Issued& command : issued) letters += command.letter;
        return letters;
    }

    bool Ended() { return run().CurrentState() == RunProgram::State::Reset; }
    // Frames until the run has ended; false when it has not after `maxSeconds`.
    bool RunToEnd(float maxSeconds = 60) { return platform.RunUntil([this] { return Ended(); }, maxSeconds); }
    // Frames until the step button can be pressed again (the step is over) or the run ended.
    bool FinishStep(float maxSeconds = 30) {
        // The press itself enables the button; the box disables it as it issues the command.
        platform.Step();
        return platform.RunUntil([this] { return step().IsInteractable() || Ended(); }, maxSeconds);
    }

    HeadlessPlatform platform;
    std::vector<Issued> issued;
    int levelsOpened = 0;
};

}  // namespace zimbly::testing
