#include "execution/ProgramHint.h"

#include "editor/CommandTable.h"
#include "editor/DetermineActiveCommands.h"
#include "editor/EditorHelpers.h"
#include "engine/GameObject.h"
#include "execution/CommandBox.h"

#include <cctype>
#include <map>
#include <string>

namespace zimbly {

namespace {

// ---------------------------------------------------------------------------------------------
// Reading.

bool IsDigit(const std::string& token) { return token.size() == 1 && std::isdigit(static_cast<unsigned char>(token[0])); }

std::vector<std::string> Split(const std::string& tokens) {
    std::vector<std::string> list;
    if (tokens.empty()) return list;
    std::size_t from = 0;
    while (true) {
        std::size_t comma = tokens.find(',', from);
        list.push_back(tokens.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) break;
        from = comma + 1;
    }
    return list;
}

// Tokens [from, to) into commands, as the editor's reader builds them; stops at what it cannot read.
std::vector<HintCommand> ReadTokens(const std::vector<std::string>& tokens, int from, int to, int depth) {
    std::vector<HintCommand> commands;
    int at = from;
    while (at < to) {
        const std::string& token = tokens[static_cast<std::size_t>(at)];
        if (token.size() != 1 || !FindCommandByLetter(token[0])) break;
        HintCommand command;
        command.letter = token[0];
        if (Helpers::IsABlockStatement(token)) {
            const int end = DetermineActiveCommands::GetBlockEnd(tokens, at);
            if (end >= static_cast<int>(tokens.size()) || !IsDigit(tokens[static_cast<std::size_t>(end)]) ||
                depth >= DetermineActiveCommands::maxBlockDepth) {
                break;
            }
            command.value = tokens[static_cast<std::size_t>(end)][0] - '0';
            command.body = ReadTokens(tokens, at + 1, end, depth + 1);
            at = end + 1;
        } else if (Helpers::IsASelectionStatement(token) || Helpers::IsAParameterStatement(token)) {
            if (at + 1 >= to || !IsDigit(tokens[static_cast<std::size_t>(at + 1)])) break;
            command.value = tokens[static_cast<std::size_t>(at + 1)][0] - '0';
            at += 2;
        } else {
            at += 1;
        }
        commands.push_back(std::move(command));
    }
    return commands;
}

std::vector<HintCommand> ReadBoxText(std::string_view part) {
    const std::size_t equals = part.find('=');
    if (equals == std::string_view::npos) return {};
    const std::vector<std::string> tokens = Split(DetermineActiveCommands::StripUnecessaryParams(part.substr(equals + 1)));
    return ReadTokens(tokens, 0, static_cast<int>(tokens.size()), 0);
}

std::vector<HintCommand> ReadBox(const CommandBox& box, int depth) {
    std::vector<HintCommand> commands;
    const GameObject& object = box.gameObject();
    const int total = box.GetTotalCommands();
    for (int i = 0; i < total && i < object.ChildCount(); ++i) {
        const GameObject& child = *object.Child(i);
        const CommandInfo* row = FindCommandByName(child.name);
        if (!row) continue;  // the drop placeholder, or anything else the interpreter skips
        HintCommand command;
        command.letter = row->letter;
        command.element = &child;
        // Plain commands show no value: one step each, as their text reads back.
        command.value = row->valueEditor == ValueEditor::None ? 1 : box.GetParameter(i);
        if (const CommandBox* body = child.GetComponent<CommandBox>(); body && row->IsBlock() && depth < DetermineActiveCommands::maxBlockDepth) {
            command.body = ReadBox(*body, depth + 1);
        }
        commands.push_back(std::move(command));
    }
    return commands;
}

// ---------------------------------------------------------------------------------------------
// Flat steps.

// A step and the chain of blocks that made it, outermost first, each with how many times that
// block had been entered when it made the step (1: its first time).
struct Step {
    char letter = 0;
    int value = 0;
    std::vector<struct Step> body;  // the blocks that depend on the world
    std::vector<std::pair<const GameObject*, int>> chain;
};

// Deeper Function calls than this are not followed (a program that calls itself under a
// condition would otherwise never end); nor more steps than a child's boxes can make sense of.
constexpr int kMaxCallDepth = 4;
constexpr std::size_t kMaxSteps = 2000;

bool DependsOnTheWorld(char letter) {
    return letter == 'U' || letter == 'I' || letter == 'B' || letter == 'N' || letter == 'H' || letter == 'M';
}

class Flattener {
public:
    explicit Flattener(const std::vector<HintCommand>& function) : function(function) {}

    std::vector<Step> Flatten(const std::vector<HintCommand>& commands, std::vector<std::pair<const GameObject*, int>> chain,
                              int callDepth) {
        std::vector<Step> steps;
        Add(commands, chain, callDepth, steps);
        return steps;
    }

private:
    void Add(const std::vector<HintCommand>& commands, const std::vector<std::pair<const GameObject*, int>>& chain,
             int callDepth, std::vector<Step>& steps) {
        for (const HintCommand& command : commands) {
            if (steps.size() >= kMaxSteps) return;
            auto here = chain;
            here.emplace_back(command.element, ++visits[command.element ? static_cast<const void*>(command.element) : static_cast<const void*>(&command)]);
            switch (command.letter) {
                case 'D': {
                    const int passes = command.value < 1 ? 1 : command.value;
                    for (int pass = 0; pass < passes; ++pass) Add(command.body, here, callDepth, steps);
                    break;
                }
                case 'F':
                    if (callDepth < kMaxCallDepth) Add(function, here, callDepth + 1, steps);
                    break;
                default: {
                    Step step;
                    // Collect Choice picks a coin (0) or a diamond: the same step as P or G.
                    step.letter = command.letter == 'C' ? (command.value != 0 ? 'G' : 'P') : command.letter;
                    const CommandInfo* row = FindCommandByLetter(command.letter);
                    step.value = row && row->valueEditor != ValueEditor::None && command.letter != 'C' ? command.value : 0;
                    step.chain = here;
                    if (DependsOnTheWorld(command.letter)) step.body = Flatten(command.body, here, callDepth);
                    steps.push_back(std::move(step));
                    break;
                }
            }
        }
    }

    const std::vector<HintCommand>& function;
    std::map<const void*, int> visits;
};

// The innermost block of the chain that made the step for the first time.
const GameObject* Blame(const Step& step) {
    for (auto it = step.chain.rbegin(); it != step.chain.rend(); ++it) {
        if (it->second == 1) return it->first;
    }
    return step.chain.empty() ? nullptr : step.chain.front().first;
}

ProgramHint Compare(const std::vector<Step>& child, const std::vector<Step>& official) {
    for (std::size_t i = 0; i < child.size(); ++i) {
        if (i >= official.size()) return {ProgramHint::Kind::Wrong, Blame(child[i]), 0};
        const Step& mine = child[i];
        const Step& theirs = official[i];
        if (mine.letter != theirs.letter || mine.value != theirs.value) return {ProgramHint::Kind::Wrong, Blame(mine), 0};
        ProgramHint inside = Compare(mine.body, theirs.body);
        if (inside.kind == ProgramHint::Kind::Wrong) return inside;
        if (inside.kind == ProgramHint::Kind::Missing) return {ProgramHint::Kind::Wrong, Blame(mine), 0};
    }
    if (child.size() < official.size()) return {ProgramHint::Kind::Missing, nullptr, official[child.size()].letter};
    return {};
}

}  // namespace

HintProgram ReadHintProgram(std::string_view programText) {
    HintProgram read;
    const std::size_t dash = programText.find('-');
    read.program = ReadBoxText(programText.substr(0, dash));
    if (dash != std::string_view::npos) {
        std::string_view rest = programText.substr(dash + 1);
        read.function = ReadBoxText(rest.substr(0, rest.find('-')));
    }
    return read;
}

HintProgram ReadHintProgram(const CommandBox& program, const CommandBox* function) {
    HintProgram read;
    read.program = ReadBox(program, 0);
    if (function && function->gameObject().ActiveInHierarchy()) read.function = ReadBox(*function, 0);
    return read;
}

ProgramHint FindProgramHint(const HintProgram& child, const HintProgram& official) {
    if (official.program.empty()) return {};
    Flattener mine(child.function);
    Flattener theirs(official.function);
    return Compare(mine.Flatten(child.program, {}, 0), theirs.Flatten(official.program, {}, 0));
}

}  // namespace zimbly
