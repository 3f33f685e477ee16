#pragma once

// A level scene's editor for tests: a Loader (so the game state exists), the canvas, the Program
// and Function boxes and the palette with its reader, and the command templates.

#include "editor/ChangeChoice.h"
#include "editor/ChangeParam.h"
#include "editor/ChangeVariable.h"
#include "editor/CommandTable.h"
#include "editor/CommandTemplates.h"
#include "editor/DetermineActiveCommands.h"
#include "editor/ProgramBoxes.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "execution/CommandBox.h"
#include "game_state/GameManager.h"
#include "game_state/Loader.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sound/SoundPlayer.h"
#include "tests/support/GameStart.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zimbly::testing {

class EditorSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        Random::InitState(7);
        RegisterLoaderTemplates(engine());
        RegisterCommandTemplates(engine().Templates());
        engine().Scenes().Register("Level", [this](Scene& scene) {
            scene.CreateObject("Loader")->AddComponent<Loader>();
            GameObject* canvas = scene.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            canvas->AddComponent<RectTransform>().SetSizeDelta({1920, 1080});
            boxes = CreateProgramBoxes(scene, canvas);
        });
        engine().LoadScene("Level");
        platform.Step();
        ASSERT_TRUE(GameManager::instance);
    }

    Engine& engine() { return platform.engine(); }
    GameObject* program() { return boxes.program; }
    GameObject* function() { return boxes.function; }
    static CommandBox& BoxOf(GameObject* object) { return *object->GetComponent<CommandBox>(); }

    // A new element of the command with this letter at the end of `box` (before a block's header),
    // its value set through its value editor when given.
    GameObject* Add(GameObject* box, char letter, std::optional<int> value = std::nullopt) {
        const CommandInfo* row = FindCommandByLetter(letter);
        EXPECT_TRUE(row) << letter;
        GameObject* element = engine().Instantiate(CommandTemplateName(row->elementName), box);
        if (value) {
            GameObject* parameter = element->Find("Parameter");
            if (auto* stepper = parameter->GetComponent<ChangeParam>()) stepper->UpdateParam(*value);
            if (auto* choice = parameter->GetComponent<ChangeChoice>()) choice->UpdateCurrentChoice(*value);
            if (auto* variable = parameter->GetComponent<ChangeVariable>()) variable->UpdateCurrentChoice(*value);
        }
        if (GameObject* button = box->Find("Button")) button->SetAsLastSibling();
        if (GameObject* parameter = box->Find("Parameter")) parameter->SetAsLastSibling();
        return element;
    }

    std::string ProgramText() {
        return "Program=" + BoxOf(program()).GetCommandString() + "-Function=" + BoxOf(function()).GetCommandString();
    }

    // Empties both boxes at once (and frees the elements at the end of the next frame).
    void ClearBoxes() {
        for (GameObject* box : {program(), function()}) {
            for (GameObject* child : box->Children()) {
                child->SetParent(nullptr, false);
                engine().Destroy(child);
            }
        }
    }

    ProgramReading Read(const std::string& text) {
        ClearBoxes();
        return boxes.reader->SetupProgramAndFunction(text);
    }

    // The tree of a box: letters with their values, block bodies in brackets: "W1 D3[W1 L1] R1".
    static std::string Shape(GameObject* box) {
        std::string out;
        const CommandBox& commands = BoxOf(box);
        for (int i = 0; i < box->ChildCount(); ++i) {
            GameObject* child = box->Child(i);
            if (child->IsDestroyed()) continue;
            const CommandInfo* row = FindCommandByName(child->name);
            if (!row || child->name == "Button" || child->name == "Parameter") continue;
            if (!out.empty()) out += ' ';
            out += row->letter;
            out += std::to_string(commands.GetParameter(i));
            if (row->IsBlock()) out += "[" + Shape(child) + "]";
        }
        return out;
    }

    HeadlessPlatform platform;
    ProgramBoxes boxes;
};

}  // namespace zimbly::testing
