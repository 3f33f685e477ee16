#pragma once

#include "world/LevelWorld.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zimbly::solver {

// The model follows every command of the palette the way the interpreter and the robot carry it
// out: walks (a wall only makes the robot pause; no tile, a hole or a lower tile end the run in a
// fall), teleporter pads (the robot comes out on the partner, facing as before, at its height),
// quarter and half turns, coin and diamond pickups (a stack gives one coin per pickup; a pickup
// with nothing of its kind ends the run), the Function box (called once per F), the For Loop
// (0 and 1 give one pass), Until and While loops on the five conditions, If and Else, the
// counters c and d and their loops and bounds, crates (a walk into one shoves it a tile on over
// plain tiles of its height; with the default detector it drops into a hole, which it then fills,
// or off the board). A run that ends where the finish is, with nothing left to pick up, solves
// the level. Counter signs do nothing in a run. Where the palette keeps the c display (S or A)
// and reads a counter (M, B, N), the game draws c and d from 2 to 8 as the program starts: an
// answer must finish from each of the 49 draws.
//
// It refuses (SolveStatus::Refused): more than 4 crates; more coins and diamonds than 64 bits of
// counts; a missing layout; an unknown letter. It leaves out, and then claims no proof: a step up
// onto a higher tile; a crate shoved against a wall or a crate, onto a pickup, onto or off a pad,
// onto another height, or into a drop the other detectors watch; a counter read before the
// program sets it on a level without the c display; a condition loop past 1000 passes or a For
// Loop Var past 99; a counter past 30000. It never places F in the Function box (a function that calls itself).
//
// What to solve: a level's world, the palette's letters (as the program text writes them, with
// or without commas: "W,L,R,P,D" or "WLRPD"), the layout variant (the world's default when
// unset) and the bounds of the search.
struct SolveRequest {
    const LevelWorld* world = nullptr;
    std::string commands;
    std::optional<int> layout;
    int maxMoves = 18;
    double maxSeconds = 60;
    std::int64_t maxStates = 2'000'000'000;
};

enum class SolveStatus {
    Found,        // `programText` finishes the level with everything collected
    NotFound,     // no program within the bounds (see `searchedUpTo` and `stoppedBy`)
    Refused,      // the model cannot stand for this level or palette (see `refusals`)
};

struct SolveResult {
    SolveStatus status = SolveStatus::NotFound;
    std::string programText;  // "Program=...-Function=..."
    int moves = 0;            // Program box plus Function box, counted as the game counts them
    int programMoves = 0;
    int functionMoves = 0;
    // True when every program of fewer moves was tried and none works: the search ran to the end
    // of each shorter bound and never met a situation the model leaves open.
    bool provenMinimal = false;
    // Every program of up to this many moves was searched (-1: not even the empty program).
    int searchedUpTo = -1;
    // Why the search ended without a proof: "moves", "time", "states" or empty.
    std::string stoppedBy;
    // Why the level cannot be solved on the model at all.
    std::vector<std::string> refusals;
    // Situations the search met and could not follow (a step up onto a higher tile, a counter
    // read before it was set, a loop past its pass limit); programs through them were left out,
    // so an answer found is still right but no longer proven shortest.
    std::vector<std::string> unmodelled;
    std::int64_t states = 0;  // search nodes visited
    double seconds = 0;
    int programCapacity = 0;
    int functionCapacity = 0;
};

SolveResult Solve(const SolveRequest& request);

// The box capacities the level editor gives a palette: the Function box holds 12 when F is
// offered and nothing otherwise; the Program box 12, or 18 on a level without F that offers
// neither the For Loop nor the Repeat Until Loop.
struct BoxCapacities {
    int program = 12;
    int function = 12;
};
BoxCapacities CapacitiesFor(const std::string& letters);

}  // namespace zimbly::solver
