// `zimbly-cli program TEXT [--json]`: a program text read into a Program box and an active
// Function box through the game's own reader and element builder, shown as the tree of command
// elements it built, with its moves and the text the boxes write back.
#include "apps/zimbly-cli/CliCommand.h"
#include "editor/CommandTable.h"
#include "editor/CommandTemplates.h"
#include "editor/DetermineActiveCommands.h"
#include "editor/ProgramBoxes.h"
#include "engine/GameObject.h"
#include "engine/Json.h"
#include "engine/ui/Canvas.h"
#include "execution/CommandBox.h"
#include "game_state/GameManager.h"
#include "game_state/Loader.h"
#include "platform/headless/HeadlessPlatform.h"
#include "sound/SoundPlayer.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zimbly::cli {

namespace {

// The commands of a box in order, with what the element shows and the box it is itself.
struct ShownCommand {
    char letter;
    int value;
    const GameObject* body;  // blocks only
};

std::vector<ShownCommand> CommandsOf(const GameObject& box) {
    std::vector<ShownCommand> commands;
    const CommandBox* holder = box.GetComponent<CommandBox>();
    for (int i = 0; i < box.ChildCount(); ++i) {
        const GameObject& child = *box.Child(i);
        const CommandInfo* row = FindCommandByName(child.name);
        if (!row || child.IsDestroyed() || child.name == "Button" || child.name == "Parameter") continue;
        commands.push_back({row->letter, holder ? holder->GetParameter(i) : 1, row->IsBlock() ? &child : nullptr});
    }
    return commands;
}

void PrintTree(const GameObject& box, int depth) {
    for (const ShownCommand& command : CommandsOf(box)) {
        std::printf("%*s%c %d\n", 2 * depth, "", command.letter, command.value);
        if (command.body) PrintTree(*command.body, depth + 1);
    }
}

void WriteTree(JsonWriter& json, const GameObject& box) {
    json.BeginArray();
    for (const ShownCommand& command : CommandsOf(box)) {
        json.BeginObject().Key("letter").String(std::string(1, command.letter)).Key("value").Int(command.value);
        if (command.body) {
            json.Key("body");
            WriteTree(json, *command.body);
        }
        json.EndObject();
    }
    json.EndArray();
}

int Program(const std::vector<std::string>& args) {
    bool asJson = false;
    std::vector<std::string> texts;
    for (const std::string& arg : args) {
        if (arg == "--json") {
            asJson = true;
        } else {
            texts.push_back(arg);
        }
    }
    if (texts.size() != 1) return UsageError("program needs exactly one program text, such as \"Program=W,1-Function=\"");

    HeadlessPlatform platform;
    Engine& engine = platform.engine();
    GameManager::RegisterTemplate(engine.Templates());
    SoundPlayer::RegisterTemplate(engine.Templates());
    RegisterCommandTemplates(engine.Templates());
    ProgramBoxes boxes;
    engine.Scenes().Register("Program", [&boxes](Scene& scene) {
        scene.CreateObject("Loader")->AddComponent<Loader>();
        GameObject* canvas = scene.CreateObject("Canvas");
        canvas->AddComponent<Canvas>();
        boxes = CreateProgramBoxes(scene, canvas);
    });
    engine.LoadScene("Program");
    platform.Step();
    // A level with a Function box, as the game state has it when a level starts.
    if (GameManager::instance) GameManager::instance->SetIsFunctionActive(true);

    const ProgramReading reading = boxes.reader->SetupProgramAndFunction(texts[0]);
    const CommandBox& program = *boxes.program->GetComponent<CommandBox>();
    const CommandBox& function = *boxes.function->GetComponent<CommandBox>();
    const int moves = program.GetNumberOfCommmandsUsed() + function.GetNumberOfCommmandsUsed();
    const std::string text = "Program=" + program.GetCommandString() + "-Function=" + function.GetCommandString();

    if (asJson) {
        JsonWriter json;
        json.BeginObject().Key("program");
        WriteTree(json, *boxes.program);
        json.Key("function");
        WriteTree(json, *boxes.function);
        json.Key("moves").Int(moves).Key("text").String(text);
        if (!reading.Complete()) {
            json.Key("stopped").BeginArray();
            for (const ProgramReadingStop& stop : reading.stops) {
                json.BeginObject()
                    .Key("box").String(stop.box)
                    .Key("position").Int(stop.position)
                    .Key("token").String(stop.token)
                    .Key("reason").String(stop.reason)
                    .EndObject();
            }
            json.EndArray();
        }
        json.EndObject();
        std::printf("%s\n", json.Text().c_str());
    } else {
        for (const ProgramReadingStop& stop : reading.stops) std::printf("%s\n", stop.Describe().c_str());
        for (const GameObject* box : {boxes.program, boxes.function}) {
            const bool empty = CommandsOf(*box).empty();
            std::printf("%s box:%s\n", box->name.c_str(), empty ? " empty" : "");
            PrintTree(*box, 1);
        }
        std::printf("moves: %d\ntext: %s\n", moves, text.c_str());
    }
    return reading.Complete() ? ExitOk : ExitFailed;
}

const CliCommand command("program", "program TEXT [--json]   read a program text into the boxes and show its tree",
                         Program);

}  // namespace

}  // namespace zimbly::cli
