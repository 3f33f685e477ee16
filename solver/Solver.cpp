#include "solver/Solver.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstddef>
#include <functional>
#include <set>
#include <string_view>
#include <unordered_map>

namespace zimbly::solver {

namespace {

// ---------------------------------------------------------------------------------------------
// The board as the robot meets it.

struct Cell {
    LevelCellKind kind = LevelCellKind::Nothing;
    int height = 0;    // the heights digit
    int partner = -1;  // a teleporter pad's partner pad
    int pickup = -1;   // index into Model::pickups
};

// A crate's place in State::crates: its cell, or the hole it has dropped into (and now fills
// level with the tiles, so the robot walks over it), or gone off the board.
constexpr std::uint16_t kInHole = 0x8000;
constexpr std::uint16_t kLostCrate = 0xFFFF;
constexpr std::size_t kMaxCrates = 4;

struct CrateKind {
    // Only this detector lets a crate drop into a hole or be lost off the board without holding
    // the robot; with the others those pushes are left unexplored.
    bool drops = true;
};

struct Pickup {
    int cell = 0;
    bool diamond = false;
    int count = 1;  // a coin stack holds more than one
    int shift = 0;  // where its remaining count sits in State::pickups
};

// Everything a run can change: where the robot stands and faces, what is still to pick up, and
// the counters (kUnset until the program sets them: the game starts them at a random number).
struct State {
    std::uint64_t pickups = 0;
    std::uint16_t cell = 0;
    std::uint8_t dir = 0;  // 0 North, 1 East, 2 South, 3 West
    std::int16_t c = 0;
    std::int16_t d = 0;
    std::array<std::uint16_t, kMaxCrates> crates{kLostCrate, kLostCrate, kLostCrate, kLostCrate};
    bool operator==(const State&) const = default;
};

constexpr std::int16_t kUnset = INT16_MIN;
// Where the level keeps its c display (a palette with S or A), every box draws c and d anew from
// 2 to 8 when it starts: a program that reads them before setting them must work for each pair.
constexpr int kFirstDrawn = 2;
constexpr int kLastDrawn = 8;
// Beyond this a For Loop Var never counts down (its count is taken as a condition index).
constexpr int kLargestCounterLoop = 99;
constexpr int kMaxConditionPasses = 1000;
constexpr int kMaxCounter = 30000;

struct Model {
    int rows = 0;
    int columns = 0;
    std::vector<Cell> cells;
    std::vector<Pickup> pickups;
    std::vector<CrateKind> crates;
    int finish = 0;
    State start;

    int Neighbour(int cell, int dir) const {
        int row = cell / columns, column = cell % columns;
        switch (dir) {
            case 0: --row; break;
            case 1: ++column; break;
            case 2: ++row; break;
            default: --column; break;
        }
        if (row < 0 || row >= rows || column < 0 || column >= columns) return -1;
        return row * columns + column;
    }
    int Remaining(const State& state, int pickup) const {
        const Pickup& p = pickups[static_cast<std::size_t>(pickup)];
        const int bits = BitsFor(p.count);
        return static_cast<int>((state.pickups >> p.shift) & ((std::uint64_t{1} << bits) - 1));
    }
    void Take(State& state, int pickup) const {
        state.pickups -= std::uint64_t{1} << pickups[static_cast<std::size_t>(pickup)].shift;
    }
    static int BitsFor(int count) {
        int bits = 1;
        while ((1 << bits) <= count) ++bits;
        return bits;
    }
};

struct StateHash {
    std::size_t operator()(const State& s) const {
        std::uint64_t h = s.pickups * 0x9E3779B97F4A7C15ULL;
        h ^= (std::uint64_t{s.cell} << 2 | s.dir) + 0x632BE59BD9B4E019ULL + (h << 6) + (h >> 2);
        h ^= (static_cast<std::uint64_t>(static_cast<std::uint16_t>(s.c)) << 16 | static_cast<std::uint16_t>(s.d)) * 0xC2B2AE3D27D4EB4FULL;
        std::uint64_t crates = 0;
        for (std::uint16_t crate : s.crates) crates = crates << 16 | crate;
        h ^= (crates ^ (crates >> 31)) * 0x94D049BB133111EBULL;
        return static_cast<std::size_t>(h ^ (h >> 29));
    }
};

// ---------------------------------------------------------------------------------------------
// Programs as trees, written and counted as the editor writes and counts them.

struct Node {
    char letter = 'W';
    int value = 1;
    std::vector<Node> body;  // blocks only; an If-kind body holds its Else as a node 'E'
};
using Seq = std::vector<Node>;

// Asked for every command the model runs: a switch, not a search of a string.
bool IsBlock(char letter) {
    switch (letter) {
        case 'D': case 'U': case 'I': case 'B': case 'N': case 'H': case 'M': return true;
        default: return false;
    }
}
bool IsIfKind(char letter) { return letter == 'I' || letter == 'B' || letter == 'N'; }
bool IsTurn(char letter) { return letter == 'L' || letter == 'R' || letter == 'T'; }
bool WritesValue(char letter) { return std::string_view("CSAXY").find(letter) != std::string_view::npos; }

int Moves(const Seq& seq) {
    int moves = 0;
    for (const Node& node : seq) moves += IsBlock(node.letter) ? std::max(2, Moves(node.body) + 1) : 1;
    return moves;
}

std::string BoxText(const Seq& seq) {
    std::string text;
    for (const Node& node : seq) {
        if (!text.empty()) text += ',';
        text += node.letter;
        text += ',';
        if (IsBlock(node.letter)) {
            text += BoxText(node.body);
            text += ',';
            text += std::to_string(node.value);
        } else {
            text += WritesValue(node.letter) ? std::to_string(node.value) : "1";
        }
    }
    return text;
}

enum class Verdict { Ok, Fail, Unknown };

// ---------------------------------------------------------------------------------------------

class Search {
public:
    Search(const Model& model, const SolveRequest& request, const std::string& letters, BoxCapacities capacities)
        : model(model), request(request), letters(letters), capacities(capacities) {
        for (char letter : letters) offered[static_cast<unsigned char>(letter) & 127] = true;
        program.reserve(kReserve);
        function.reserve(kReserve);
        BuildTurnRuns();
        if ((Has('S') || Has('A')) && (Has('M') || Has('B') || Has('N'))) {
            for (int c = kFirstDrawn; c <= kLastDrawn; ++c) {
                for (int d = kFirstDrawn; d <= kLastDrawn; ++d) {
                    State s = model.start;
                    s.c = static_cast<std::int16_t>(c);
                    s.d = static_cast<std::int16_t>(d);
                    starts.push_back(s);
                }
            }
        }
        start = starts.empty() ? model.start : starts.front();
        started = std::chrono::steady_clock::now();
    }

    SolveResult Run() {
        SolveResult result;
        result.programCapacity = capacities.program;
        result.functionCapacity = Has('F') ? capacities.function : 0;
        const int largest = std::min(request.maxMoves, result.programCapacity + result.functionCapacity);
        PrepareEquivalence();
        // First every program by moves, for the proof; when that runs out of its share of the
        // time, programs whose blocks hold no blocks, from the next bound on, for an answer.
        secondsLimit = request.maxSeconds * kProofShare;
        for (bound = 0; bound <= largest && !halt; ++bound) {
            seen.clear();
            seenFromStarts.clear();
            representatives.clear();
            Grow(program, start, nullptr, bound, capacities.program, Place{.top = true}, nullptr, topDone);
            if (found) break;
            if (!halt) result.searchedUpTo = bound;
        }
        const std::set<std::string> proofLeftOut = unmodelled;
        result.states = states;
        result.seconds = Seconds();
        result.unmodelled.assign(unmodelled.begin(), unmodelled.end());
        if (found) {
            result.status = SolveStatus::Found;
            result.programMoves = Moves(bestProgram);
            result.functionMoves = Moves(bestFunction);
            result.moves = result.programMoves + result.functionMoves;
            result.programText = "Program=" + BoxText(bestProgram) + "-Function=" + BoxText(bestFunction);
            result.provenMinimal = proofLeftOut.empty() && result.searchedUpTo == result.moves - 1;
        } else {
            result.status = SolveStatus::NotFound;
            // Every program the boxes can hold was tried: none exists at all (unless some were left out).
            if (stoppedBy.empty()) stoppedBy = result.searchedUpTo >= largest && largest < request.maxMoves + 1 &&
                                                       largest == result.programCapacity + result.functionCapacity
                                                   ? "capacity"
                                                   : "moves";
        }
        result.stoppedBy = found && result.provenMinimal ? "" : stoppedBy;
        return result;
    }

    // A program of `from` to `to` moves, the shortest such, within `seconds` (the search for an
    // answer where the proof ran out of time; `flatBodies`: no block inside a block).
    std::optional<std::pair<Seq, Seq>> Answer(int from, int to, double seconds, bool flatBodies, bool longestFirst = false) {
        flat = flatBodies;
        secondsLimit = Seconds() + seconds;
        PrepareEquivalence();
        if (longestFirst) {
            // Any answer of up to `to` moves, then shorter ones while the time lasts.
            loopsFirst = true;
            std::optional<std::pair<Seq, Seq>> answer;
            for (bound = to; bound >= from && !halt; bound = Moves(bestProgram) + Moves(bestFunction) - 1) {
                seen.clear();
                seenFromStarts.clear();
                representatives.clear();
                found = false;
                Grow(program, start, nullptr, bound, capacities.program, Place{.top = true}, nullptr, topDone);
                if (!found) break;
                answer = std::pair{bestProgram, bestFunction};
                halt = false;
            }
            return answer;
        }
        for (bound = from; bound <= to && !halt; ++bound) {
            seen.clear();
            seenFromStarts.clear();
            representatives.clear();
            Grow(program, start, nullptr, bound, capacities.program, Place{.top = true}, nullptr, topDone);
            if (found) return std::pair{bestProgram, bestFunction};
        }
        return std::nullopt;
    }
    std::int64_t States() const { return states; }

private:
    static constexpr std::size_t kReserve = 24;  // more than any box holds: nodes never move
    static constexpr double kProofShare = 0.4;
    double secondsLimit = 0;

    struct Place {
        bool top = false;         // the Program box itself: a command there runs once
        bool function = false;    // inside the Function box
        bool counterLoop = false; // directly in a For Loop Var: no counter commands
        bool nested = false;      // in the body of a block
    };
    struct Sig;
    using Done = std::function<bool(const std::optional<State>&, const Sig*, int budget, int room)>;

    const Model& model;
    const SolveRequest& request;
    std::string letters;
    BoxCapacities capacities;
    std::chrono::steady_clock::time_point started;

    Seq program, function;
    bool functionChosen = false;
    int functionId = -1;
    std::unordered_map<std::string, int> functionIds;
    int bound = 0;
    bool found = false;
    bool halt = false;
    std::string stoppedBy;
    std::int64_t states = 0;
    Seq bestProgram, bestFunction;
    std::set<std::string> unmodelled;
    std::vector<std::vector<char>> turnRuns;  // the cheapest way to make each net turn

    struct Key {
        State state;
        int function;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const { return StateHash{}(k.state) ^ (static_cast<std::size_t>(k.function) * 0x9E3779B1u); }
    };
    std::unordered_map<Key, int, KeyHash> seen;

    // Every start the program must work from (the counters' draws), or empty where there is one
    // only; `start` is the one the search follows command by command, the others are run whole.
    std::vector<State> starts;
    State start;
    struct StartsKey {
        std::vector<State> states;
        int function;
        bool operator==(const StartsKey&) const = default;
    };
    struct StartsKeyHash {
        std::size_t operator()(const StartsKey& k) const {
            std::size_t h = static_cast<std::size_t>(k.function) * 0x9E3779B1u;
            for (const State& s : k.states) h = (h ^ StateHash{}(s)) * 0x100000001B3ULL;
            return h;
        }
    };
    std::unordered_map<StartsKey, int, StartsKeyHash> seenFromStarts;
    std::vector<State> ends;
    bool Drawn() const { return !starts.empty(); }

    // Where the program so far leaves the robot from each start; false when a run from one of
    // them fails or cannot be followed (no program that goes on from here works for all).
    bool FromEveryStart(std::vector<State>& out) {
        out.clear();
        for (const State& from : starts) {
            State s = from;
            if (RunSeq(program, 0, program.size(), s) != Verdict::Ok) return false;
            out.push_back(s);
        }
        return true;
    }

    const Done topDone = [this](const std::optional<State>& state, const Sig*, int budget, int) {
        const int used = bound - budget;
        if (Drawn()) {
            if (!FromEveryStart(ends)) return false;
            bool solved = true;
            for (const State& end : ends) solved &= end.pickups == 0 && end.cell == model.finish;
            if (solved) {
                found = true;
                halt = true;
                bestProgram = program;
                bestFunction = functionChosen ? function : Seq{};
                return false;
            }
            auto [at, inserted] = seenFromStarts.try_emplace(StartsKey{ends, functionChosen ? functionId : -1}, used);
            if (!inserted) {
                if (at->second <= used) return false;
                at->second = used;
            }
            return budget > 0;
        }
        if (state->pickups == 0 && state->cell == model.finish) {
            found = true;
            halt = true;
            bestProgram = program;
            bestFunction = functionChosen ? function : Seq{};
            return false;
        }
        // Where the program has been before with no more moves, the rest of the search from
        // here is the same: the state and the Function box decide everything that follows.
        auto [at, inserted] = seen.try_emplace(Key{*state, functionChosen ? functionId : -1}, used);
        if (!inserted) {
            if (at->second <= used) return false;
            at->second = used;
        }
        return budget > 0;
    };

    // Asked at every node: a table, not a search of the letters.
    std::array<bool, 128> offered{};
    bool Has(char letter) const { return offered[static_cast<unsigned char>(letter) & 127]; }

    double Seconds() const { return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(); }

    // Each net turn by the fewest turn commands the palette has (a run of turns does nothing but
    // turn, so only the shortest run for each net turn is tried; L before R, T before two turns).
    void BuildTurnRuns() {
        std::vector<std::vector<char>> best(4);
        std::vector<bool> known(4, false);
        known[0] = true;
        std::vector<std::vector<char>> frontier = {{}};
        for (int length = 1; length <= 3; ++length) {
            std::vector<std::vector<char>> next;
            for (const auto& run : frontier) {
                for (char turn : {'L', 'R', 'T'}) {
                    if (!Has(turn)) continue;
                    std::vector<char> longer = run;
                    longer.push_back(turn);
                    int net = 0;
                    for (char t : longer) net += t == 'L' ? 3 : t == 'R' ? 1 : 2;
                    net %= 4;
                    if (!known[static_cast<std::size_t>(net)]) {
                        known[static_cast<std::size_t>(net)] = true;
                        best[static_cast<std::size_t>(net)] = longer;
                    }
                    next.push_back(longer);
                }
            }
            frontier = std::move(next);
        }
        for (int net = 1; net < 4; ++net) {
            if (known[static_cast<std::size_t>(net)]) turnRuns.push_back(best[static_cast<std::size_t>(net)]);
        }
    }

    void Note(const std::string& what) {
        if (!quiet) unmodelled.insert(what);
    }

    bool OverLimits() {
        ++states;
        if ((states & 1023) != 0) return false;
        if (states >= request.maxStates) {
            stoppedBy = "states";
            return halt = true;
        }
        if (Seconds() > secondsLimit) {
            stoppedBy = "time";
            return halt = true;
        }
        return false;
    }

    // --- the interpreter and the world --------------------------------------------------------

    bool Condition(const State& s, int index) const {
        const Cell& cell = model.cells[s.cell];
        switch (index) {
            case 0: return s.cell == model.finish;
            case 1: return cell.pickup >= 0 && !model.pickups[static_cast<std::size_t>(cell.pickup)].diamond && model.Remaining(s, cell.pickup) > 0;
            case 2: return cell.kind == LevelCellKind::WhiteTile;
            case 3: return cell.kind == LevelCellKind::BlueTile;
            case 4: return cell.pickup >= 0 && model.pickups[static_cast<std::size_t>(cell.pickup)].diamond && model.Remaining(s, cell.pickup) > 0;
            default: return false;
        }
    }

    // The crate standing on `cell` (not one that fills a hole there), or -1.
    int CrateOn(const State& s, int cell) const {
        for (std::size_t i = 0; i < model.crates.size(); ++i) {
            if (s.crates[i] == cell) return static_cast<int>(i);
        }
        return -1;
    }
    bool HoleFilled(const State& s, int cell) const {
        for (std::size_t i = 0; i < model.crates.size(); ++i) {
            if (s.crates[i] == (kInHole | cell)) return true;
        }
        return false;
    }

    // The robot walking onto a crate shoves it one tile on and takes its place. A crate goes on
    // over plain tiles of its own height; with the detector that watches drops, it drops into a
    // hole (and fills it) or off the board (and is gone). A crate against a wall or another crate,
    // onto a pickup, a pad, another height, or a drop the other detectors watch: left unexplored.
    Verdict Shove(State& s, int crate, int at) {
        const int height = model.cells[static_cast<std::size_t>(at)].height;
        const int dest = model.Neighbour(at, s.dir);
        const bool drops = model.crates[static_cast<std::size_t>(crate)].drops;
        const std::string unexplored = "a crate shoved against something or onto a tile the model does not follow";
        if (model.cells[static_cast<std::size_t>(at)].kind == LevelCellKind::Teleporter) {
            Note(unexplored);  // off a pad the robot then rides away from
            return Verdict::Unknown;
        }
        if (dest < 0 || model.cells[static_cast<std::size_t>(dest)].kind == LevelCellKind::Nothing) {
            if (!drops) {
                Note(unexplored);
                return Verdict::Unknown;
            }
            s.crates[static_cast<std::size_t>(crate)] = kLostCrate;
            return Verdict::Ok;
        }
        const Cell& to = model.cells[static_cast<std::size_t>(dest)];
        if (to.height != height || CrateOn(s, dest) >= 0 || to.kind == LevelCellKind::Wall || to.kind == LevelCellKind::Teleporter ||
            to.pickup >= 0 || (to.kind == LevelCellKind::Hole && (!drops || HoleFilled(s, dest)))) {
            Note(unexplored);
            return Verdict::Unknown;
        }
        s.crates[static_cast<std::size_t>(crate)] = static_cast<std::uint16_t>(to.kind == LevelCellKind::Hole ? (kInHole | dest) : dest);
        return Verdict::Ok;
    }

    Verdict Walk(State& s) {
        const int target = model.Neighbour(s.cell, s.dir);
        if (target < 0) return Verdict::Fail;  // off the board: no tile, a fall
        const Cell& to = model.cells[static_cast<std::size_t>(target)];
        if (to.kind == LevelCellKind::Wall) return Verdict::Ok;  // blocked: the robot only pauses
        if (!model.crates.empty()) {
            if (const int crate = CrateOn(s, target); crate >= 0) {
                if (to.height != model.cells[s.cell].height) {
                    Note("a crate shoved against something or onto a tile the model does not follow");
                    return Verdict::Unknown;
                }
                if (const Verdict v = Shove(s, crate, target); v != Verdict::Ok) return v;
            }
        }
        if (to.kind == LevelCellKind::Nothing) return Verdict::Fail;
        if (to.kind == LevelCellKind::Hole && !HoleFilled(s, target)) return Verdict::Fail;
        const int from = model.cells[s.cell].height;
        if (to.height < from) return Verdict::Fail;  // drops and never stands still again
        if (to.height > from) {
            Note("a step up onto a higher tile");
            return Verdict::Unknown;
        }
        if (to.partner >= 0 && CrateOn(s, to.partner) >= 0) {
            Note("a crate shoved against something or onto a tile the model does not follow");
            return Verdict::Unknown;
        }
        s.cell = static_cast<std::uint16_t>(to.partner >= 0 ? to.partner : target);
        return Verdict::Ok;
    }

    Verdict Collect(State& s, bool diamond) const {
        const int pickup = model.cells[s.cell].pickup;
        if (pickup < 0 || model.pickups[static_cast<std::size_t>(pickup)].diamond != diamond || model.Remaining(s, pickup) == 0) {
            return Verdict::Fail;
        }
        model.Take(s, pickup);
        return Verdict::Ok;
    }

    Verdict Counter(std::int16_t& counter, int value, bool add) {
        if (!add) {
            counter = static_cast<std::int16_t>(value);
            return Verdict::Ok;
        }
        if (counter == kUnset) return Verdict::Ok;  // still unknown; reading it is what matters
        if (counter + value > kMaxCounter) {
            Note("a counter beyond " + std::to_string(kMaxCounter));
            return Verdict::Unknown;
        }
        counter = static_cast<std::int16_t>(counter + value);
        return Verdict::Ok;
    }

    Verdict Simple(const Node& node, State& s) {
        switch (node.letter) {
            case 'W': return Walk(s);
            case 'L': s.dir = static_cast<std::uint8_t>((s.dir + 3) % 4); return Verdict::Ok;
            case 'R': s.dir = static_cast<std::uint8_t>((s.dir + 1) % 4); return Verdict::Ok;
            case 'T': s.dir = static_cast<std::uint8_t>((s.dir + 2) % 4); return Verdict::Ok;
            case 'P': return Collect(s, false);
            case 'G': return Collect(s, true);
            case 'C': return Collect(s, node.value != 0);
            case 'F': return functionChosen ? Call(s) : Verdict::Ok;
            case 'S': return Counter(s.c, node.value, false);
            case 'A': return Counter(s.c, node.value, true);
            case 'X': return Counter(s.d, node.value, false);
            case 'Y': return Counter(s.d, node.value, true);
            default: return Verdict::Ok;  // the Else marker
        }
    }

    // The Function box runs at every call of every program that holds it, mostly from states it
    // has run from before: what it did there is kept, per Function box and state. What the model
    // cannot follow is not kept, so that each program through it is noted as left out.
    struct CallResult {
        State after;
        bool fails;
    };
    std::unordered_map<Key, CallResult, KeyHash> calls;
    static constexpr std::size_t kLargestCalls = 1 << 20;

    Verdict Call(State& s) {
        const Key key{s, functionId};
        if (auto at = calls.find(key); at != calls.end()) {
            if (at->second.fails) return Verdict::Fail;
            s = at->second.after;
            return Verdict::Ok;
        }
        const Verdict v = RunSeq(function, 0, function.size(), s);
        if (v == Verdict::Unknown) return v;
        if (calls.size() >= kLargestCalls) calls.clear();
        calls.emplace(key, CallResult{s, v == Verdict::Fail});
        return v;
    }

    Verdict RunSeq(const Seq& seq, std::size_t from, std::size_t to, State& s) {
        for (std::size_t i = from; i < to; ++i) {
            const Verdict v = IsBlock(seq[i].letter) ? RunBlock(seq[i], s) : Simple(seq[i], s);
            if (v != Verdict::Ok) return v;
        }
        return Verdict::Ok;
    }

    Verdict CounterValue(const State& s, bool isD, int& value) {
        value = isD ? s.d : s.c;
        if (value != kUnset) return Verdict::Ok;
        Note("a counter read before the program sets it (the game starts it at random)");
        return Verdict::Unknown;
    }

    Verdict RunBlock(const Node& node, State& s) {
        const Seq& body = node.body;
        switch (node.letter) {
            case 'D': {
                for (int pass = 0; pass < std::max(1, node.value); ++pass) {
                    if (Verdict v = RunSeq(body, 0, body.size(), s); v != Verdict::Ok) return v;
                }
                return Verdict::Ok;
            }
            case 'M': {
                int passes = 0;
                if (Verdict v = CounterValue(s, node.value != 0, passes); v != Verdict::Ok) return v;
                if (passes > kLargestCounterLoop) {
                    Note("a For Loop Var of more than 99 passes");
                    return Verdict::Unknown;
                }
                for (int pass = 0; pass < passes; ++pass) {
                    if (Verdict v = RunSeq(body, 0, body.size(), s); v != Verdict::Ok) return v;
                }
                return Verdict::Ok;
            }
            case 'U':
            case 'H': {
                const bool whileLoop = node.letter == 'H';
                if (Condition(s, node.value) != whileLoop) return Verdict::Ok;
                std::vector<State> passEnds;
                for (int pass = 0;; ++pass) {
                    if (Verdict v = RunSeq(body, 0, body.size(), s); v != Verdict::Ok) return v;
                    if (Condition(s, node.value) != whileLoop) return Verdict::Ok;
                    // The same state at the end of a pass: the loop never ends, nor the run.
                    if (std::find(passEnds.begin(), passEnds.end(), s) != passEnds.end()) return Verdict::Fail;
                    if (pass >= kMaxConditionPasses) {
                        Note("a condition loop past " + std::to_string(kMaxConditionPasses) + " passes");
                        return Verdict::Unknown;
                    }
                    passEnds.push_back(s);
                }
            }
            default: {  // I, B, N
                bool holds = false;
                if (node.letter == 'I') {
                    holds = Condition(s, node.value);
                } else {
                    int counter = 0;
                    if (Verdict v = CounterValue(s, node.letter == 'N', counter); v != Verdict::Ok) return v;
                    holds = counter < node.value;
                }
                std::size_t split = body.size();
                for (std::size_t i = 0; i < body.size(); ++i) {
                    if (body[i].letter == 'E') {
                        split = i;
                        break;
                    }
                }
                return holds ? RunSeq(body, 0, split, s) : RunSeq(body, std::min(split + 1, body.size()), body.size(), s);
            }
        }
    }

    // --- equivalent sequences ---------------------------------------------------------------
    //
    // Without counters a board has few states: every cell, facing and count of what is left to
    // pick up. A sequence of commands is then a function from those states to states (or to a
    // failed run), and two sequences with the same function can stand for each other anywhere in
    // any program. Inside block bodies and the Function box (which run from many states) only
    // the first sequence of each function, at its fewest moves, is grown further.

    static constexpr std::int32_t kFails = -1;
    static constexpr std::int32_t kOpen = -2;  // the model cannot follow it
    static constexpr std::size_t kLargestUniverse = 8192;

    struct Sig {
        std::vector<std::int32_t> map;  // the state each state becomes
        std::uint64_t sequence = 0;     // which sequence this is (a hash of its commands)
    };

    bool equivalence = false;
    std::vector<int> radix;  // per pickup: its count + 1
    std::vector<int> standable;       // the cells a state can stand on
    std::vector<int> standableIndex;  // per cell: its place in `standable`, or -1
    std::size_t universe = 0;
    std::unordered_map<int, std::vector<std::int32_t>> tables;  // per simple command
    std::vector<std::int32_t> functionTable;
    struct Representative {
        int moves;
        std::uint64_t sequence;
    };
    std::unordered_map<std::uint64_t, Representative> representatives;
    bool quiet = false;
    bool flat = false;  // no block inside a block's body: the quick search for a first answer
    bool loopsFirst = false;  // blocks and calls before single commands: answers sooner, at any length

    static std::uint64_t Mix(std::uint64_t h, std::uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ULL + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ULL;
        return h ^ (h >> 31);
    }
    static int TokenCode(char letter, int value) { return letter * 16 + value; }
    // A map's hash, taken at every node: four independent lanes of two entries each, so the
    // multiplications overlap instead of waiting on one another.
    static std::uint64_t HashMap(const std::vector<std::int32_t>& map) {
        std::uint64_t lanes[4] = {0x5EED, 0x9E3779B97F4A7C15ULL, 0xC2B2AE3D27D4EB4FULL, 0x165667B19E3779F9ULL};
        const std::size_t n = map.size();
        auto pair = [&map](std::size_t i) {
            return static_cast<std::uint64_t>(static_cast<std::uint32_t>(map[i])) | static_cast<std::uint64_t>(static_cast<std::uint32_t>(map[i + 1])) << 32;
        };
        std::size_t i = 0;
        for (; i + 8 <= n; i += 8) {
            for (std::size_t k = 0; k < 4; ++k) {
                std::uint64_t h = (lanes[k] ^ pair(i + 2 * k)) * 0xBF58476D1CE4E5B9ULL;
                lanes[k] = h ^ (h >> 31);
            }
        }
        std::uint64_t key = Mix(Mix(Mix(lanes[0], lanes[1]), lanes[2]), lanes[3]);
        for (; i < n; ++i) key = Mix(key, static_cast<std::uint64_t>(static_cast<std::uint32_t>(map[i])));
        return key;
    }

    State StateOf(std::size_t index) const {
        State s = model.start;
        s.dir = static_cast<std::uint8_t>(index % 4);
        index /= 4;
        s.cell = static_cast<std::uint16_t>(standable[index % standable.size()]);
        index /= standable.size();
        s.pickups = 0;
        for (std::size_t k = 0; k < radix.size(); ++k) {
            s.pickups |= static_cast<std::uint64_t>(index % static_cast<std::size_t>(radix[k])) << model.pickups[k].shift;
            index /= static_cast<std::size_t>(radix[k]);
        }
        return s;
    }
    std::int32_t IndexOf(const State& s) const {
        std::size_t combo = 0;
        for (std::size_t k = radix.size(); k-- > 0;) combo = combo * static_cast<std::size_t>(radix[k]) + static_cast<std::size_t>(model.Remaining(s, static_cast<int>(k)));
        return static_cast<std::int32_t>((combo * standable.size() + static_cast<std::size_t>(standableIndex[s.cell])) * 4 + s.dir);
    }
    std::int32_t Outcome(Verdict v, const State& s) const { return v == Verdict::Ok ? IndexOf(s) : v == Verdict::Fail ? kFails : kOpen; }

    void PrepareEquivalence() {
        for (char letter : std::string_view("SAXYMBN")) {
            if (Has(letter)) return;  // counters have no end of values
        }
        if (!model.crates.empty()) return;  // the crates' places are not among the states counted
        // Only the cells the robot can stand on: the others would only widen every map.
        standable.clear();
        standableIndex.assign(model.cells.size(), -1);
        for (std::size_t i = 0; i < model.cells.size(); ++i) {
            const LevelCellKind kind = model.cells[i].kind;
            if (kind == LevelCellKind::Nothing || kind == LevelCellKind::Hole || kind == LevelCellKind::Wall) continue;
            standableIndex[i] = static_cast<int>(standable.size());
            standable.push_back(static_cast<int>(i));
        }
        radix.clear();
        universe = standable.size() * 4;
        // Whether to merge at all is judged on the whole board: on a wider one a map per node
        // costs more than the merging saves.
        std::size_t board = model.cells.size() * 4;
        for (const Pickup& pickup : model.pickups) {
            radix.push_back(pickup.count + 1);
            universe *= static_cast<std::size_t>(pickup.count + 1);
            board *= static_cast<std::size_t>(pickup.count + 1);
            if (board > kLargestUniverse) return;
        }
        quiet = true;
        for (auto [letter, value] : {std::pair{'W', 1}, {'L', 1}, {'R', 1}, {'T', 1}, {'P', 1}, {'G', 1}, {'C', 0}, {'C', 1}}) {
            std::vector<std::int32_t>& table = tables[TokenCode(letter, value)];
            table.resize(universe);
            for (std::size_t i = 0; i < universe; ++i) {
                State s = StateOf(i);
                table[i] = Outcome(Simple(Node{letter, value, {}}, s), s);
            }
        }
        quiet = false;
        equivalence = true;
    }

    Sig Identity() const {
        Sig sig;
        sig.map.resize(universe);
        for (std::size_t i = 0; i < universe; ++i) sig.map[i] = static_cast<std::int32_t>(i);
        return sig;
    }
    static Sig Then(const Sig& before, const std::vector<std::int32_t>& step, std::uint64_t code) {
        Sig sig;
        sig.map.resize(before.map.size());
        for (std::size_t i = 0; i < before.map.size(); ++i) {
            const std::int32_t at = before.map[i];
            sig.map[i] = at < 0 ? at : step[static_cast<std::size_t>(at)];
        }
        sig.sequence = Mix(before.sequence, code);
        return sig;
    }
    // The function of a whole block, from its body's (loops) or by running it from every state.
    //
    // A loop's table follows from its body's alone, and the same body comes back under every
    // program that leads to it: those tables are kept (up to a bound on their memory).
    std::unordered_map<std::uint64_t, std::vector<std::int32_t>> loopTables;
    std::vector<std::int32_t> blockTable;  // the last If-kind or counter block's
    static constexpr std::size_t kLoopTableEntries = 64 * 1024 * 1024 / sizeof(std::int32_t);

    const std::vector<std::int32_t>& BlockTable(const Node& node, const Sig* body) {
        if (body && (node.letter == 'D' || node.letter == 'U' || node.letter == 'H')) {
            const std::uint64_t key = Mix(HashMap(body->map), static_cast<std::uint64_t>(TokenCode(node.letter, node.value)));
            if (auto at = loopTables.find(key); at != loopTables.end()) return at->second;
            if ((loopTables.size() + 1) * universe > kLoopTableEntries) loopTables.clear();
            std::vector<std::int32_t>& table = loopTables[key];
            table.resize(universe);
            for (std::size_t i = 0; i < universe; ++i) {
                std::int32_t at = static_cast<std::int32_t>(i);
                if (node.letter == 'D') {
                    for (int pass = 0; pass < std::max(1, node.value) && at >= 0; ++pass) at = body->map[static_cast<std::size_t>(at)];
                } else {
                    const bool whileLoop = node.letter == 'H';
                    if (Condition(StateOf(i), node.value) == whileLoop) {
                        // More passes than states: a state came back, the loop never ends.
                        std::size_t pass = 0;
                        do {
                            at = body->map[static_cast<std::size_t>(at)];
                        } while (at >= 0 && Condition(StateOf(static_cast<std::size_t>(at)), node.value) == whileLoop && ++pass <= universe);
                        if (pass > universe) at = kFails;
                    }
                }
                table[i] = at;
            }
            return table;
        }
        blockTable.assign(universe, 0);
        std::vector<std::int32_t>& table = blockTable;
        quiet = true;
        for (std::size_t i = 0; i < universe; ++i) {
            State s = StateOf(i);
            table[i] = Outcome(RunBlock(node, s), s);
        }
        quiet = false;
        return table;
    }
    std::uint64_t BodyCode(const Node& node) const {
        std::uint64_t h = static_cast<std::uint64_t>(TokenCode(node.letter, node.value));
        for (const Node& child : node.body) h = Mix(h, IsBlock(child.letter) ? BodyCode(child) : static_cast<std::uint64_t>(TokenCode(child.letter, child.value)));
        return Mix(h, 0xB10C);
    }

    // False when an equivalent sequence of no more moves is grown instead of this one.
    bool Representing(const Seq& seq, const Sig& sig, Place place, bool elseOpen) {
        std::uint64_t key = HashMap(sig.map);
        key = Mix(key, static_cast<std::uint64_t>((place.function ? 1 : 0) | (place.counterLoop ? 2 : 0) | (elseOpen ? 4 : 0)));
        key = Mix(key, static_cast<std::uint64_t>(functionChosen ? functionId + 1 : 0));
        const int moves = Moves(seq);
        auto [at, inserted] = representatives.try_emplace(key, Representative{moves, sig.sequence});
        if (inserted || at->second.sequence == sig.sequence) return true;
        if (at->second.moves <= moves) return false;
        at->second = Representative{moves, sig.sequence};
        return true;
    }

    // --- growing programs ---------------------------------------------------------------------

    // Tries `node` as the next command of `seq` from `state` (unknown where that part of the
    // program does not run at this point) and grows on from the state after it.
    void Extend(Seq& seq, const std::optional<State>& state, const Sig* sig, Node node, int budget, int room, Place place,
                const std::optional<State>* elseEntry, const Done& done) {
        std::optional<State> after = state;
        if (after) {
            const Verdict v = Simple(node, *after);
            if (v != Verdict::Ok) return;
        }
        std::optional<Sig> next;
        if (sig) next = Then(*sig, node.letter == 'F' ? functionTable : tables[TokenCode(node.letter, node.value)], static_cast<std::uint64_t>(TokenCode(node.letter, node.value)));
        seq.push_back(std::move(node));
        Grow(seq, after, next ? &*next : nullptr, budget - 1, room - 1, place, elseEntry, done);
        seq.pop_back();
    }

    // The sequence `seq` may end here (`done` continues whatever encloses it) or grow by one more
    // command. Every program is reached in exactly one way; blocks grow their bodies in place, so
    // a body's first pass is checked against the board as it is built. `sig` is the function of
    // `seq` so far where equivalent sequences are merged (never in the Program box itself, whose
    // states are merged instead).
    void Grow(Seq& seq, const std::optional<State>& state, const Sig* sig, int budget, int room, Place place,
              const std::optional<State>* elseEntry, const Done& done) {
        if (halt || OverLimits()) return;
        if (sig && !Representing(seq, *sig, place, elseEntry != nullptr)) return;
        if (!done(state, sig, budget, room)) return;
        if (halt || budget <= 0 || room <= 0) return;

        if (loopsFirst) {
            if (Has('F') && !place.function) GrowCall(seq, state, sig, budget, room, place, elseEntry, done);
            if (budget >= 2 && room >= 2) GrowBlocks(seq, state, sig, budget, room, place, elseEntry, done);
        }
        const bool afterTurn = !seq.empty() && IsTurn(seq.back().letter);
        for (char letter : {'W', 'P', 'G'}) {
            if (Has(letter)) Extend(seq, state, sig, Node{letter, 1, {}}, budget, room, place, elseEntry, done);
        }
        if (Has('C')) {
            for (int value : {0, 1}) Extend(seq, state, sig, Node{'C', value, {}}, budget, room, place, elseEntry, done);
        }
        if (!afterTurn) {
            for (const std::vector<char>& run : turnRuns) {
                const int cost = static_cast<int>(run.size());
                if (cost > budget || cost > room) continue;
                std::optional<State> after = state;
                std::optional<Sig> next;
                if (sig) next = *sig;
                for (char turn : run) {
                    if (after) Simple(Node{turn, 1, {}}, *after);
                    if (next) next = Then(*next, tables[TokenCode(turn, 1)], static_cast<std::uint64_t>(TokenCode(turn, 1)));
                    seq.push_back(Node{turn, 1, {}});
                }
                Grow(seq, after, next ? &*next : nullptr, budget - cost, room - cost, place, elseEntry, done);
                seq.resize(seq.size() - run.size());
            }
        }
        if (!place.counterLoop) {
            for (char letter : {'S', 'A', 'X', 'Y'}) {
                if (!Has(letter)) continue;
                const bool add = letter == 'A' || letter == 'Y';
                for (int value = add ? 1 : 0; value <= 9; ++value) Extend(seq, state, nullptr, Node{letter, value, {}}, budget, room, place, elseEntry, done);
            }
        }
        if (elseEntry && Has('E')) {
            const std::optional<State> elseState = *elseEntry;
            seq.push_back(Node{'E', 1, {}});
            Grow(seq, elseState, nullptr, budget - 1, room - 1, place, nullptr, done);
            seq.pop_back();
        }
        if (loopsFirst) return;
        if (Has('F') && !place.function) GrowCall(seq, state, sig, budget, room, place, elseEntry, done);
        if (budget >= 2 && room >= 2) GrowBlocks(seq, state, sig, budget, room, place, elseEntry, done);
    }

    // A Function call; the first one chooses the Function box's commands, grown from the state
    // where it runs first.
    void GrowCall(Seq& seq, const std::optional<State>& state, const Sig* sig, int budget, int room, Place place,
                  const std::optional<State>* elseEntry, const Done& done) {
        if (functionChosen) {
            Extend(seq, state, sig, Node{'F', 1, {}}, budget, room, place, elseEntry, done);
            return;
        }
        if (budget < 2) return;
        const Done chosen = [&, this](const std::optional<State>& after, const Sig* functionSig, int left, int) {
            if (function.empty()) return true;
            functionChosen = true;
            auto [at, inserted] = functionIds.try_emplace(BoxText(function), static_cast<int>(functionIds.size()));
            functionId = at->second;
            std::optional<Sig> next;
            if (functionSig) {
                functionTable = functionSig->map;
                if (sig) next = Then(*sig, functionTable, static_cast<std::uint64_t>(TokenCode('F', 1)));
            }
            seq.push_back(Node{'F', 1, {}});
            Grow(seq, after, next ? &*next : nullptr, left, room - 1, place, elseEntry, done);
            seq.pop_back();
            functionChosen = false;
            functionId = -1;
            return !halt;
        };
        const std::optional<Sig> identity = equivalence ? std::optional<Sig>(Identity()) : std::nullopt;
        Grow(function, state, identity ? &*identity : nullptr, budget - 1, capacities.function, Place{.function = true}, nullptr, chosen);
    }

    void GrowBlocks(Seq& seq, const std::optional<State>& state, const Sig* sig, int budget, int room, Place place,
                    const std::optional<State>* elseEntry, const Done& done) {
        struct Kind {
            char letter;
            int first, last;
        };
        static const Kind kinds[] = {{'D', 2, 9}, {'U', 0, 4}, {'H', 0, 4}, {'M', 0, 1}, {'I', 0, 4}, {'B', 1, 9}, {'N', 1, 9}};
        if (flat && place.nested) return;
        for (const Kind& kind : kinds) {
            if (!Has(kind.letter)) continue;
            // An If in the Program box itself runs once: its running part alone is shorter.
            if (place.top && IsIfKind(kind.letter) && !Drawn()) continue;
            for (int value = kind.first; value <= kind.last && !halt; ++value) {
                GrowBlock(seq, state, sig, Node{kind.letter, value, {}}, budget, room, place, elseEntry, done);
            }
        }
    }

    void GrowBlock(Seq& seq, const std::optional<State>& state, const Sig* sig, Node block, int budget, int room, Place place,
                   const std::optional<State>* elseEntry, const Done& done) {
        // Which part of the body runs now, from `state`: that part is checked as it grows.
        std::optional<State> bodyState = state, elseState = state;
        if (state) {
            bool enters = true;
            int counter = 0;
            switch (block.letter) {
                case 'U': enters = !Condition(*state, block.value); break;
                case 'H': enters = Condition(*state, block.value); break;
                case 'M':
                    if (CounterValue(*state, block.value != 0, counter) != Verdict::Ok) return;
                    enters = counter >= 1;
                    break;
                case 'I': enters = Condition(*state, block.value); break;
                case 'B':
                case 'N':
                    if (CounterValue(*state, block.letter == 'N', counter) != Verdict::Ok) return;
                    enters = counter < block.value;
                    break;
                default: break;
            }
            // A loop skipped where it stands in the Program box itself does nothing at all
            // (unless it is entered from another of the counters' draws).
            if (!enters && place.top && !Drawn()) return;
            if (!enters) bodyState.reset();
            if (IsIfKind(block.letter) && enters) elseState.reset();
        }
        const bool ifKind = IsIfKind(block.letter);
        seq.push_back(std::move(block));
        Node& node = seq.back();
        node.body.reserve(kReserve);
        const Place inner{.top = false, .function = place.function, .counterLoop = node.letter == 'M', .nested = true};
        const Done closed = [&, this](const std::optional<State>&, const Sig* bodySig, int left, int roomLeft) {
            bool commands = false;
            for (const Node& n : node.body) commands |= n.letter != 'E';
            if (!commands) return true;
            // A For Loop holding only a For Loop is one loop of their product, one move less.
            if (node.letter == 'D' && node.body.size() == 1 && node.body[0].letter == 'D' && node.value * node.body[0].value <= 9) return true;
            std::optional<State> after = state;
            if (after) {
                if (RunBlock(node, *after) != Verdict::Ok) return true;
                if (place.top && *after == *state && !Drawn()) return true;
            }
            std::optional<Sig> next;
            if (sig) next = Then(*sig, BlockTable(node, bodySig), BodyCode(node));
            Grow(seq, after, next ? &*next : nullptr, left, roomLeft, place, elseEntry, done);
            return !halt;
        };
        const std::optional<Sig> identity = equivalence ? std::optional<Sig>(Identity()) : std::nullopt;
        Grow(node.body, bodyState, identity ? &*identity : nullptr, budget - 1, room - 1, inner, ifKind ? &elseState : nullptr, closed);
        seq.pop_back();
    }
};

std::string Letters(const std::string& commands, std::vector<std::string>& refusals) {
    static constexpr std::string_view kKnown = "WLRTCGPFMDUBNIESAXYH";
    std::string letters;
    for (char ch : commands) {
        if (ch == ',' || ch == ' ') continue;
        if (kKnown.find(ch) == std::string_view::npos) {
            refusals.push_back(std::string("unknown command letter \"") + ch + "\"");
            continue;
        }
        if (letters.find(ch) == std::string::npos) letters += ch;
    }
    if (letters.empty() && refusals.empty()) refusals.push_back("no commands to solve with");
    return letters;
}

// The layout as the model sees it, or why it cannot.
std::optional<Model> BuildModel(const LevelLayout& layout, int rows, int columns, std::vector<std::string>& refusals) {
    Model model;
    model.rows = rows;
    model.columns = columns;
    model.cells.resize(layout.cells.size());
    int shift = 0;
    for (std::size_t i = 0; i < layout.cells.size(); ++i) {
        const LevelCell& from = layout.cells[i];
        Cell& cell = model.cells[i];
        cell.kind = from.kind;
        cell.height = from.heightStep;
        const bool coin = from.object == LevelObjectKind::Coin || from.object == LevelObjectKind::CoinStack;
        if (coin || from.object == LevelObjectKind::Diamond) {
            Pickup pickup;
            pickup.cell = static_cast<int>(i);
            pickup.diamond = !coin;
            pickup.count = from.object == LevelObjectKind::CoinStack ? from.count : 1;
            pickup.shift = shift;
            shift += Model::BitsFor(pickup.count);
            cell.pickup = static_cast<int>(model.pickups.size());
            model.pickups.push_back(pickup);
        }
    }
    if (layout.crates.size() > kMaxCrates) {
        refusals.push_back("crates: the model follows at most " + std::to_string(kMaxCrates) + " (layout " + layout.name + " has " +
                           std::to_string(layout.crates.size()) + ")");
    }
    if (shift > 64) refusals.push_back("more coins and diamonds than the model can count (" + std::to_string(model.pickups.size()) + ")");
    if (!refusals.empty()) return std::nullopt;
    for (const LevelTeleporterPair& pair : layout.teleporters) {
        model.cells[static_cast<std::size_t>(pair.first)].partner = pair.second;
        model.cells[static_cast<std::size_t>(pair.second)].partner = pair.first;
    }
    for (const Pickup& pickup : model.pickups) model.start.pickups |= static_cast<std::uint64_t>(pickup.count) << pickup.shift;
    model.finish = layout.finish;
    model.start.cell = static_cast<std::uint16_t>(layout.start);
    model.start.dir = static_cast<std::uint8_t>(layout.StartCell().direction);
    model.start.c = kUnset;
    model.start.d = kUnset;
    for (std::size_t i = 0; i < layout.crates.size() && i < kMaxCrates; ++i) {
        const LevelCell& cell = layout.cells[static_cast<std::size_t>(layout.crates[i])];
        model.crates.push_back(CrateKind{.drops = cell.detector.empty() || cell.detector == "ObjectMoveRigidbodyDetector2"});
        model.start.crates[i] = static_cast<std::uint16_t>(layout.crates[i]);
    }
    return model;
}

double SecondsSince(std::chrono::steady_clock::time_point started) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
}

// When the proof runs out of time: a program nonetheless, the shortest that smaller searches find
// in the time left: the whole palette with no block inside a block, then the palette without one
// or two of its commands (a program of fewer kinds of command suits the level's palette too).
void FindAnswer(const Model& model, const SolveRequest& request, const std::string& letters, BoxCapacities capacities,
                std::chrono::steady_clock::time_point started, SolveResult& result) {
    struct Try {
        std::string letters;
        bool flat;
        bool longestFirst = false;
    };
    std::vector<Try> tries{{letters, true, true}, {letters, true}};
    std::string droppable;
    for (char ch : std::string_view("TFDULRHIECGP")) {
        if (letters.find(ch) != std::string::npos) droppable += ch;
    }
    auto without = [&](std::string_view gone) {
        std::string kept;
        for (char ch : letters) {
            if (gone.find(ch) == std::string_view::npos) kept += ch;
        }
        return kept;
    };
    for (char ch : droppable) tries.push_back({without(std::string(1, ch)), true});
    for (std::size_t i = 0; i < droppable.size(); ++i) {
        for (std::size_t j = i + 1; j < droppable.size(); ++j) tries.push_back({without(std::string{droppable[i], droppable[j]}), true});
    }
    int best = result.status == SolveStatus::Found ? result.moves : INT32_MAX;
    const int largest = std::min(request.maxMoves, capacities.program + (letters.find('F') != std::string::npos ? capacities.function : 0));
    for (std::size_t i = 0; i < tries.size(); ++i) {
        const double left = request.maxSeconds - SecondsSince(started);
        if (left <= 0) break;
        const int to = std::min(largest, best - 1);
        if (to <= result.searchedUpTo) break;
        Search search(model, request, tries[i].letters, capacities);
        const auto answer = search.Answer(result.searchedUpTo + 1, to, left / static_cast<double>(std::min<std::size_t>(3, tries.size() - i)), tries[i].flat,
                                          tries[i].longestFirst);
        result.states += search.States();
        if (!answer) continue;
        best = Moves(answer->first) + Moves(answer->second);
        result.status = SolveStatus::Found;
        result.programMoves = Moves(answer->first);
        result.functionMoves = Moves(answer->second);
        result.moves = best;
        result.programText = "Program=" + BoxText(answer->first) + "-Function=" + BoxText(answer->second);
    }
}

}  // namespace

BoxCapacities CapacitiesFor(const std::string& letters) {
    BoxCapacities capacities;
    if (letters.find('F') == std::string::npos) {
        const bool loop = letters.find('D') != std::string::npos || letters.find('U') != std::string::npos;
        capacities.program = loop ? 12 : 18;
        capacities.function = 0;
    }
    return capacities;
}

SolveResult Solve(const SolveRequest& request) {
    SolveResult result;
    const auto started = std::chrono::steady_clock::now();
    if (!request.world) {
        result.status = SolveStatus::Refused;
        result.refusals.push_back("no level world");
        return result;
    }
    const std::string letters = Letters(request.commands, result.refusals);
    const int layoutNumber = request.layout.value_or(request.world->defaultLayout);
    const LevelLayout* layout = request.world->FindLayout(layoutNumber);
    if (!layout) result.refusals.push_back("the level has no layout L" + std::to_string(layoutNumber));
    std::optional<Model> model;
    if (layout) model = BuildModel(*layout, request.world->rows, request.world->columns, result.refusals);
    if (!result.refusals.empty()) {
        result.status = SolveStatus::Refused;
        return result;
    }
    const BoxCapacities capacities = CapacitiesFor(letters);
    Search search(*model, request, letters, capacities);
    result = search.Run();
    if (!result.provenMinimal && result.stoppedBy == "time") FindAnswer(*model, request, letters, capacities, started, result);
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return result;
}

}  // namespace zimbly::solver
