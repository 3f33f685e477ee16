#pragma once

#include <string_view>
#include <vector>

namespace zimbly {

class CommandBox;
class GameObject;

// The hint that a child earns after a few failed runs: the first block of the child's program
// that cannot stay as it is, or, when the child's program is right as far as it goes, the first
// block that is missing.
//
// There is no solver, so "cannot stay" is judged against the level's official program alone:
// both programs are read as the flat list of steps the cat would take, and the first step where
// the two lists part tells which block is wrong. Reading a program flat:
//   - Walk, Left, Right, Turn round and the pickups are one step each (a coin pickup by Collect
//     Choice is the same step as Collect; their blocks show no count, so each is one step);
//   - a For Loop is its body, once per pass (0 and 1 both mean one pass); a Function call is
//     the Function box's steps (nested calls up to a small depth);
//   - the blocks whose passes depend on the world or on c and d (If, Repeat Until, While, For
//     Loop Var and the two bound conditions) are one step of their own, equal when the kind and
//     value are equal; their bodies are then compared the same way, within them;
//   - Else and the counter commands are steps of their own with their values.
// The block to light for a step is the innermost one that makes it for the first time: a step
// that a loop's second pass makes wrongly blames the loop (its count or its use), not the body
// command that was right in the first pass; the same for a Function called a second time.
// Another correct program may of course take another way: the hint says only where the child's
// program leaves the official one.
struct ProgramHint {
    enum class Kind {
        None,     // the two programs take the same steps (or there is no official program)
        Wrong,    // `element` is the child's block to change or remove
        Missing,  // the child's program stops short; `missingLetter` is the command to add
    };
    Kind kind = Kind::None;
    const GameObject* element = nullptr;
    char missingLetter = 0;
};

// One command as the hint reads it: its letter, its value, its body (blocks), and its element in
// the editor (none for a command read from a program text).
struct HintCommand {
    char letter = 0;
    int value = 1;
    std::vector<HintCommand> body;
    const GameObject* element = nullptr;
};

struct HintProgram {
    std::vector<HintCommand> program;
    std::vector<HintCommand> function;
};

// A whole program text ("Program=...-Function=..."), read as the editor reads it; what cannot
// be read ends its box there.
HintProgram ReadHintProgram(std::string_view programText);
// The child's boxes as they stand in the editor; no Function box reads as an empty one.
HintProgram ReadHintProgram(const CommandBox& program, const CommandBox* function);

ProgramHint FindProgramHint(const HintProgram& child, const HintProgram& official);

}  // namespace zimbly
