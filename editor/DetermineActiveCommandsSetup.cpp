// The level editor's set-up of DetermineActiveCommands: the palette by the level's commands, the
// no-function set-up, the starting program, the counter display and the sizes.

#include "editor/DetermineActiveCommands.h"

#include "editor/EditorHelpers.h"
#include "editor/LevelEditor.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "execution/CommandBox.h"
#include "game_state/GameManager.h"

#include <algorithm>
#include <array>
#include <utility>

namespace zimbly {

namespace {

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// A palette element's letter: the first entry whose text its name contains. The order differs
// from the program text's table: "Turn" comes after the loops, so that "Left Turn" is L.
constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kPaletteLetters{{
    {"Forward", "W"}, {"Left", "L"}, {"Right", "R"}, {"Collect Choice", "C"}, {"Collect Diamond", "G"},
    {"Collect", "P"}, {"Function", "F"}, {"For Loop Var", "M"}, {"For Loop", "D"}, {"Repeat Until Loop", "U"},
    {"Turn", "T"}, {"If LT c", "B"}, {"If LT d", "N"}, {"If", "I"}, {"Else", "E"}, {"Initialise c", "S"},
    {"Increment c", "A"}, {"Initialise d", "X"}, {"Increment d", "Y"}, {"While Loop", "H"},
}};

void SetCatchesPointer(CanvasGroup* group, bool value) {
    if (!group) return;
    group->interactable = value;
    group->blocksRaycasts = value;
}

}  // namespace

float DetermineActiveCommands::PaletteWidth(std::optional<size_t> entries) {
    if (!entries || *entries == 0) return 1500;
    if (*entries <= 5) return 500;
    if (*entries <= 7) return 800;
    if (*entries <= 9) return 1000;
    if (*entries <= 17) return 1200;
    return 1500;
}

std::string DetermineActiveCommands::PaletteLetter(std::string_view elementName) {
    for (const auto& [text, letter] : kPaletteLetters) {
        if (Contains(elementName, text)) return std::string(letter);
    }
    return "";
}

std::string DetermineActiveCommands::StartingProgram() const {
    if (givenProgram) return *givenProgram;
    if (!levelProgress) return "";
    return levelProgress->PlayerSolution.empty() ? levelProgress->StartSolution : levelProgress->PlayerSolution;
}

bool DetermineActiveCommands::InCommandList(std::string_view letter) const {
    if (!commandList) return false;
    for (const std::string& entry : *commandList) {
        if (Trimmed(entry) == letter) return true;
    }
    return false;
}

void DetermineActiveCommands::Start() { SetupLevel(); }

void DetermineActiveCommands::SetupLevel() {
    RectTransform* paletteRect = GetComponent<RectTransform>();
    const float room = maxPaletteWidth.value_or(paletteRect ? paletteRect->Width() : 0);
    GameManager* game = GameManager::instance.Get();
    // The layout variant is chosen by now, so only the coins and diamonds it shows count.
    if (game) {
        game->InitLevel();
        if (!levelProgress && !game->LevelProgressList().empty()) levelProgress = game->GetActiveLevelProgress();
    }
    commandList.reset();
    if (levelProgress && !levelProgress->Commands.empty()) {
        std::vector<std::string> letters;
        std::string_view rest = levelProgress->Commands;
        while (true) {
            const size_t comma = rest.find(',');
            letters.emplace_back(rest.substr(0, comma));
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
        commandList = std::move(letters);
    }

    SetupPalette();

    const std::string program = StartingProgram();
    startReading = SetupProgramAndFunction(program);
    // The child gets a usable editor even when the stored program could be read only in part:
    // the rest of the set-up runs on what was placed.
    if (!startReading.Complete()) {
        Log::Warning("Level set-up: the starting program of " +
                     (levelProgress ? "\"" + levelProgress->LevelFilename + "\"" : std::string("the level")) +
                     " could be read only in part; the editor starts with what was read");
    }

    if (!isUsingVariableC) {
        Helpers::SetProgramAndFunction();
        for (GameObject* box : {Helpers::function.Get(), Helpers::program.Get()}) {
            if (!box) continue;
            for (const GameObject* child : box->Children()) {
                if (!child->IsDestroyed() && Contains(child->name, "Var")) isUsingVariableC = true;
            }
        }
    }
    if (!isUsingVariableC) {
        if (GameObject* display = engine().Find("Show Variable c")) Destroy(display);
    }

    Helpers::ResizeAllContainers();
    if (paletteRect) {
        const float width = PaletteWidth(commandList ? std::optional<size_t>(commandList->size()) : std::nullopt);
        paletteRect->SetWidth(std::min(width, room));
    }
}

void DetermineActiveCommands::SetupPalette() {
    GameObject& palette = gameObject();
    if (!commandList || commandList->empty()) {
        // Every element keeps its state in the scene; a Function element the scene has disabled
        // still means the level has no Function box.
        canvasGroups.clear();
        for (CanvasGroup* group : palette.GetComponentsInChildren<CanvasGroup>(true)) canvasGroups.emplace_back(group);
        for (const auto& group : canvasGroups) {
            if (group && Contains(group->gameObject().name, "Function") && !group->interactable) {
                SetupInterfaceForNoFunction();
                break;
            }
        }
        return;
    }

    for (GameObject* element : palette.Children()) {
        CanvasGroup* group = element->GetComponent<CanvasGroup>();
        const std::string letter = PaletteLetter(element->name);
        if (letter.empty()) {
            // Palettes hold command elements only; anything else is left unusable.
            Log::Warning("Level set-up: the palette element \"" + element->name +
                         "\" is no command the level can offer; it is disabled");
            SetCatchesPointer(group, false);
            element->SetActive(false);
            continue;
        }
        if (InCommandList(letter)) {
            SetCatchesPointer(group, true);
            if (letter == "S" || letter == "A") isUsingVariableC = true;
            continue;
        }
        SetCatchesPointer(group, false);
        if (Contains(element->name, "Function")) SetupInterfaceForNoFunction();
        element->SetActive(false);
    }
    // The offered commands close up in the palette.
    LayOutPalette(&palette);
}

void DetermineActiveCommands::SetupInterfaceForNoFunction() {
    if (noFunctionSetUp) return;
    noFunctionSetUp = true;
    const bool hasLoopCommand = InCommandList("D") || InCommandList("U");
    Helpers::SetProgramAndFunction();
    for (GameObject* box : {Helpers::program.Get(), Helpers::function.Get()}) {
        if (CommandBox* commands = box ? box->GetComponent<CommandBox>() : nullptr) {
            commands->SetupNoFunctionInterface(hasLoopCommand);
        }
    }
    if (GameManager::instance) GameManager::instance->SetIsFunctionActive(false);
}

}  // namespace zimbly
