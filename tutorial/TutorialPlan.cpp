/*
 * Turns a box's text into a tree of commands, and the difference between two such trees into a
 * list of gestures. ParseBoxText splits the text into tokens and Read builds the nodes, calling
 * itself for each block's body; PlanBox compares two node lists and PlanAdd, recursive as well,
 * writes the steps for a command to be carried in. The functions share no state. The order of the
 * steps matters, because each path assumes that the steps before it have been carried out.
 */
#include "tutorial/TutorialPlan.h"

#include "editor/DetermineActiveCommands.h"
#include "editor/EditorHelpers.h"
#include "engine/TextUtilities.h"
#include "game_state/Helpers.h"

namespace zimbly {

namespace {

// The tokens of a box text; a comma at the very end closes the last token and starts none.
std::vector<std::string> Tokens(const std::string& joined) {
    std::vector<std::string> tokens = Split(joined, ",");
    if (tokens.back().empty()) tokens.pop_back();
    return tokens;
}

bool IsDigitToken(const std::string& token) { return token.size() == 1 && Helpers::IsCharDigit(token[0]); }

// Reads tokens [pos, end) into `out`; false when it met a token it cannot place.
bool Read(const std::vector<std::string>& tokens, int pos, int end, std::vector<ProgramNode>& out) {
    while (pos < end) {
        const std::string& token = tokens[static_cast<std::size_t>(pos)];
        if (token.size() != 1 || IsDigitToken(token)) return false;
        ProgramNode node;
        node.letter = token[0];
        if (Helpers::IsABlockStatement(token)) {
            // A block ends at the token that holds its count. For the tokens D, W, L, 3 with a
            // block end of 3, the body is tokens 1 and 2 and the value is 3. An end outside the
            // range means that the block is not closed here.
            const int blockEnd = DetermineActiveCommands::GetBlockEnd(tokens, pos);
            if (blockEnd >= end) return false;
            node.block = true;
            const bool bodyRead = Read(tokens, pos + 1, blockEnd, node.body);
            node.value = tokens[static_cast<std::size_t>(blockEnd)][0] - '0';
            // The block is kept even when its body stopped early; the false result then stops the
            // enclosing reads too, each keeping what it has.
            out.push_back(std::move(node));
            if (!bodyRead) return false;
            pos = blockEnd + 1;
        } else if (Helpers::IsASelectionStatement(token) || Helpers::IsAParameterStatement(token)) {
            // Inside a body, `end` is the position of the enclosing block's count, so this bound
            // keeps a command from taking that count as its own value.
            if (pos + 1 >= end || !IsDigitToken(tokens[static_cast<std::size_t>(pos + 1)])) return false;
            node.value = tokens[static_cast<std::size_t>(pos + 1)][0] - '0';
            out.push_back(std::move(node));
            pos += 2;
        } else {
            out.push_back(std::move(node));
            pos += 1;
        }
    }
    return true;
}

// These are the commands whose value Read takes from the text; the others keep the default 1 and
// need no SetValue step.
bool TakesValue(const ProgramNode& node) {
    const std::string letter(1, node.letter);
    return node.block || Helpers::IsASelectionStatement(letter) || Helpers::IsAParameterStatement(letter);
}

void PlanAdd(const std::string& box, std::vector<int> container, int index, const ProgramNode& node,
             std::vector<TutorialStep>& steps) {
    // The Add step names the container, the SetValue step the command itself. A block D holding W
    // and L, added at index 2 of the box, gives Add D at {}, Add W at {2}, Add L at {2}, SetValue
    // D at {2}.
    steps.push_back({TutorialStep::Kind::Add, box, container, node.letter, node.value});
    std::vector<int> at = container;
    at.push_back(index);
    for (std::size_t i = 0; i < node.body.size(); ++i) PlanAdd(box, at, static_cast<int>(i), node.body[i], steps);
    if (TakesValue(node)) steps.push_back({TutorialStep::Kind::SetValue, box, at, node.letter, node.value});
}

}  // namespace

std::vector<ProgramNode> ParseBoxText(std::string_view boxText) {
    const std::vector<std::string> tokens = Tokens(DetermineActiveCommands::StripUnecessaryParams(boxText));
    std::vector<ProgramNode> nodes;
    // The result is not needed: the nodes read before an unplaceable token are already in the
    // list.
    Read(tokens, 0, static_cast<int>(tokens.size()), nodes);
    return nodes;
}

std::string BoxTextOf(std::string_view programText, std::string_view boxName) {
    const std::string key = std::string(boxName) + "=";
    const std::size_t at = programText.find(key);
    if (at == std::string_view::npos) return "";
    std::string_view rest = programText.substr(at + key.size());
    // The Program part ends where "-Function=" begins; no box text holds a "-".
    return std::string(rest.substr(0, rest.find('-')));
}

std::vector<TutorialStep> PlanBox(const std::string& box, const std::vector<ProgramNode>& now,
                                  const std::vector<ProgramNode>& wanted) {
    // The longest start of `wanted` found in `now` in order, matched as early as possible.
    std::vector<bool> kept(now.size(), false);
    std::size_t matched = 0;
    for (std::size_t i = 0; i < now.size() && matched < wanted.size(); ++i) {
        // The comparison covers value and body, so a loop with the right body but another count
        // does not match and is dragged out.
        if (now[i] == wanted[matched]) {
            kept[i] = true;
            ++matched;
        }
    }
    std::vector<TutorialStep> steps;
    int removed = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
        if (kept[i]) continue;
        // The commands dragged out before this one have moved it to the left.
        steps.push_back({TutorialStep::Kind::Remove, box, {static_cast<int>(i) - removed}, now[i].letter, now[i].value});
        ++removed;
    }
    // After the removals the box holds exactly `matched` commands, so appending wanted[i] puts it
    // at index i.
    for (std::size_t i = matched; i < wanted.size(); ++i) PlanAdd(box, {}, static_cast<int>(i), wanted[i], steps);
    return steps;
}

}  // namespace zimbly
