#pragma once

// The headless level scene (scenes/LevelScene.h on a small open board), driven by scripted
// pointer gestures in interface units with the mouse or a finger. Assertions read the program
// text of the boxes, as the child would read the program: "Program=W,1,D,W,1,2-Function=".

#include "editor/CommandTable.h"
#include "editor/DetermineActiveCommands.h"
#include "editor/LevelEditor.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/ui/RectTransform.h"
#include "execution/CommandBox.h"
#include "game_state/GameManager.h"
#include "game_state/Loader.h"
#include "platform/headless/HeadlessPlatform.h"
#include "scenes/LevelScene.h"
#include "sound/SoundPlayer.h"
#include "tests/engine/PointerScript.h"
#include "world/LevelFileParser.h"
#include "tests/support/GameStart.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

namespace zimbly::testing {

// A board of 5 x 4 tiles, the robot at the South edge facing North, the finish at the North edge.
inline const char* const kGestureBoard =
    "board\n"
    "..F..\n"
    ".....\n"
    ".....\n"
    "..^..\n";

// Every gesture test runs with the mouse (-1) and with a finger (0).
class GestureTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        pointerScript.emplace(platform, GetParam());
        Random::InitState(11);
        // A first scene makes the game state, so a test can prepare it before the level opens.
        ASSERT_TRUE(BootGame(platform));
        OpenLevel();
    }

    // Opens a new level scene with `level` as its record (none: every command, empty boxes) and
    // runs its first frames, in which the palette sets the editor up.
    void OpenLevel(std::shared_ptr<LevelProgress> level = nullptr, std::optional<std::string> program = std::nullopt) {
        Result<LevelWorld> world = ParseLevelFile(kGestureBoard, "gestures.level");
        ASSERT_TRUE(world.ok()) << world.error();
        LevelSceneOptions options;
        options.levelFile = "gestures.level";
        options.world = std::make_shared<const LevelWorld>(*world);
        options.level = std::move(level);
        options.program = std::move(program);
        const std::string name = "Level " + std::to_string(++levelsOpened);
        engine().Scenes().Register(name, [options](Scene& scene) { BuildLevelScene(scene, options); });
        engine().LoadScene(name);
        platform.Step();
        platform.Step();
        platform.audio().Clear();
    }

    Engine& engine() { return platform.engine(); }
    GameManager& manager() { return *GameManager::instance; }
    GameObject* program() { return engine().Find("Program"); }
    // Empty on a level without a Function box.
    GameObject* function() { return engine().Find("Function"); }
    GameObject* palette() { return engine().Find("Commands"); }
    DetermineActiveCommands& reader() { return *palette()->GetComponent<DetermineActiveCommands>(); }
    static CommandBox& BoxOf(GameObject* object) { return *object->GetComponent<CommandBox>(); }

    std::string ProgramText() {
        GameObject* functionBox = function();
        return "Program=" + BoxOf(program()).GetCommandString() +
               "-Function=" + (functionBox ? BoxOf(functionBox).GetCommandString() : "");
    }

    // The palette's element of a command (shown or hidden).
    GameObject* PaletteElement(char letter) {
        const CommandInfo* row = FindCommandByLetter(letter);
        for (GameObject* element : palette()->Children()) {
            if (row && FindCommandByName(element->name) == row) return element;
        }
        ADD_FAILURE() << "no palette element for " << letter;
        return nullptr;
    }

    // The centre of an object's rectangle, in interface units (the canvas is at the origin).
    static Vector2 CentreOf(const GameObject* object) {
        return object->GetComponent<RectTransform>()->CanvasBounds().Centre();
    }
    // The header of an element: where a tap adds or removes it and where a drag takes it.
    static Vector2 HeaderOf(const GameObject* element) { return CentreOf(element->Find("Button")); }
    static Vector2 ValueOf(const GameObject* element) { return CentreOf(element->Find("Parameter")); }
    // A point in a box to the right of everything it holds, where a drop adds at the end; for a
    // block, its body to the right of its commands.
    static Vector2 EndOf(const GameObject* box) {
        const RectTransform* rect = box->GetComponent<RectTransform>();
        const Vector3 point = box->transform.TransformPoint({rect->LocalLeft() + rect->Width() - 12, 0, 0});
        return {point.x, point.y};
    }
    static Vector2 BodyOf(const GameObject* block) { return EndOf(block); }

    // Lets the full re-layout that a drop asks for happen (0.1 s later), and the row layout.
    void Settle() { platform.RunSeconds(0.2f); }

    void DragFromPalette(char letter, Vector2 to) {
        pointer().Drag(HeaderOf(PaletteElement(letter)), to);
        Settle();
    }
    void TapPalette(char letter) {
        pointer().Tap(HeaderOf(PaletteElement(letter)));
        Settle();
    }
    void Tap(Vector2 where) {
        pointer().Tap(where);
        Settle();
    }
    void Drag(Vector2 from, Vector2 to) {
        pointer().Drag(from, to);
        Settle();
    }
    PointerScript& pointer() { return *pointerScript; }

    int Cues(const char* clip) { return platform.audio().Count(clip); }

    HeadlessPlatform platform;
    std::optional<PointerScript> pointerScript;
    int levelsOpened = 0;
};

#define ZIMBLY_GESTURE_TESTS(Suite)                                                              \
    INSTANTIATE_TEST_SUITE_P(MouseAndTouch, Suite, ::testing::Values(-1, 0),                     \
                             [](const ::testing::TestParamInfo<int>& info) {                     \
                                 return std::string(info.param < 0 ? "Mouse" : "Touch");         \
                             })

}  // namespace zimbly::testing
