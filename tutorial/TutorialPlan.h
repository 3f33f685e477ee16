#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

// One command of a program as the editor shows it: its letter, its value (the count of a loop,
// the choice of a condition, the number of a counter command; 1 for the plain commands, whose
// written value is never read back) and, for a block, the commands it holds.
struct ProgramNode {
    char letter = 'W';
    int value = 1;
    bool block = false;
    std::vector<ProgramNode> body;

    bool operator==(const ProgramNode&) const = default;
};

// The commands of one box's text ("W,1,D,W,1,L,1,3,R,1"), read as the editor's reader reads it:
// blocks are closed by their value. Reading stops at the first token it cannot place (an
// unknown letter, a missing value), keeping what came before.
std::vector<ProgramNode> ParseBoxText(std::string_view boxText);
// The Program part ("Program=...") or the Function part of a program text; empty when absent.
std::string BoxTextOf(std::string_view programText, std::string_view boxName);

// One gesture of the tutorial, on a box by name and a path of command positions in it (counted
// among the commands only, without a block's header and value display).
struct TutorialStep {
    enum class Kind {
        Remove,    // drag the command at `path` out of the editor
        Add,       // carry `letter` from the palette to the end of the block at `path` (empty: the box)
        SetValue,  // tap the value of the command at `path` until it shows `value`
    };
    Kind kind = Kind::Add;
    std::string box;
    std::vector<int> path;
    char letter = 'W';
    int value = 1;

    bool operator==(const TutorialStep&) const = default;
};

// The gestures that turn the commands `now` of a box into `wanted`, as a child fixing a program
// would make them: the longest start of `wanted` that `now` already holds, in order, stays; every
// other command is dragged out (left to right); the rest of `wanted` is carried in at the end,
// each block filled before its count is set.
std::vector<TutorialStep> PlanBox(const std::string& box, const std::vector<ProgramNode>& now,
                                  const std::vector<ProgramNode>& wanted);

}  // namespace zimbly
