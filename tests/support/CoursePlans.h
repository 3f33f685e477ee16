#pragma once

// What the official programs of a Sampler course look like as command elements: each read by the
// game's own reader into boxes of an engine of its own, before a journey's engine exists, so a
// journey only ever sees the boxes its own gestures or keys fill.

#include "editor/CommandTable.h"
#include "editor/CommandTemplates.h"
#include "editor/DetermineActiveCommands.h"
#include "editor/ProgramBoxes.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/ui/Canvas.h"
#include "execution/CommandBox.h"
#include "game_state/GameManager.h"
#include "game_state/LevelRecords.h"
#include "game_state/Loader.h"
#include "game_state/SamplerLevelData.h"
#include "platform/headless/HeadlessPlatform.h"
#include "tests/support/GameStart.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly::testing {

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

inline bool IsPlacedCommand(const GameObject& child) {
    return !child.IsDestroyed() && child.name != "Button" && child.name != "Parameter" && FindCommandByName(child.name);
}

inline std::vector<Planned> PlanOf(const GameObject& box) {
    std::vector<Planned> commands;
    const CommandBox* holder = box.GetComponent<CommandBox>();
    for (int i = 0; i < box.ChildCount(); ++i) {
        const GameObject& child = *box.Child(i);
        if (!IsPlacedCommand(child)) continue;
        const CommandInfo* row = FindCommandByName(child.name);
        Planned command{row->letter, holder ? holder->GetParameter(i) : 1, {}};
        if (row->IsBlock()) command.body = PlanOf(child);
        commands.push_back(std::move(command));
    }
    return commands;
}

// The plan of every level of `course` that has an official program, by level file name.
inline std::map<std::string, Plan> PlanCourse(const std::array<std::string_view, SamplerLevelData::courseSize>& course) {
    std::map<std::string, Plan> plans;
    HeadlessPlatform platform;
    Engine& engine = platform.engine();
    RegisterLoaderTemplates(engine);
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

}  // namespace zimbly::testing
