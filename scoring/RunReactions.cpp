#include "scoring/RunReactions.h"

#include "editor/CommandTable.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Languages.h"
#include "engine/effects/EffectPool.h"
#include "engine/physics/Collider.h"
#include "engine/render/Animator.h"
#include "execution/CommandBox.h"
#include "execution/FailedRuns.h"
#include "execution/ProgramRunState.h"
#include "execution/RunProgram.h"
#include "game_state/GameTags.h"
#include "presentation/CatModel.h"
#include "scoring/CatBubble.h"
#include "world/MoveRobotScript.h"
#include "world/RobotEffects.h"

#include <array>
#include <cctype>
#include <cmath>
#include <string>

namespace zimbly {

namespace {

// Within this of a tile's centre, on x and z, the cat is on that tile.
constexpr float kOnTile = 0.35f;

bool Near(Vector3 a, Vector3 b) { return std::fabs(a.x - b.x) < kOnTile && std::fabs(a.z - b.z) < kOnTile; }

// Scenery that is water, by the names the levels give it.
bool IsWater(std::string_view name) {
    std::string lower(name);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (std::string_view word : {"water", "pool", "pond", "sea", "lake", "river", "stream", "ocean"}) {
        if (lower.find(word) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

std::string_view RunReactions::Words(Outcome outcome) {
    switch (outcome) {
        case Outcome::FellInWater: return Translatable("Splash! I fell in the water!");
        case Outcome::FellInHole: return Translatable("Oops! I fell in a hole!");
        case Outcome::FellDown: return Translatable("Oops! I fell down!");
        case Outcome::FellOff: return Translatable("Whoa! I fell off the edge!");
        case Outcome::NoCoin: return Translatable("There is no coin here!");
        case Outcome::NoDiamond: return Translatable("There is no diamond here!");
        case Outcome::DiamondNotCoin: return Translatable("That is a diamond, not a coin!");
        case Outcome::CoinNotDiamond: return Translatable("That is a coin, not a diamond!");
        case Outcome::BumpedWall: return Translatable("Ouch! A wall is in my way!");
        case Outcome::WalkedPast: return Translatable("I walked past the flag!");
        case Outcome::StoppedShort: return Translatable("I didn't reach the flag.");
        case Outcome::None:
        case Outcome::Reached: break;
    }
    return {};
}

void RunReactions::Start() {
    robot = GetComponent<MoveRobotScript>();
    if (GameObject* button = engine().Find("Execute Button")) run = button->GetComponent<RunProgram>();
    if (!bubble) {
        GameObject* object = engine().Find("Cat Bubble");
        bubble = object ? object->GetComponent<CatBubble>() : nullptr;
    }
    ProgramRunState::Current().runWatcherOwner = Id();
    ProgramRunState::Current().runWatcher = [this](const CommandBox&, const GameObject& command, int value) {
        // A run begins with its first command, told before the cat carries it out: what the cat
        // meets from then on belongs to this run.
        if (!watching) BeginRun();
        lastCommand = const_cast<GameObject*>(&command);
        const CommandInfo* row = FindCommandByName(command.name);
        lastLetter = row ? row->letter : 0;
        lastValue = value;
    };
}

void RunReactions::OnDestroy() {
    ProgramRunState& state = ProgramRunState::Current();
    if (state.runWatcherOwner != Id()) return;
    state.runWatcher = nullptr;
    state.runWatcherOwner = 0;
}

bool RunReactions::OnMessage(std::string_view name) {
    if (name != Messages::ResetPosition) return false;
    Forget();
    return true;
}

void RunReactions::Forget() {
    watching = false;
    outcome = Outcome::None;
    splashPending = false;
    if (bubble) bubble->Hide();
    SetReaction(CatModel::none, -1);
}

void RunReactions::SetReaction(int reaction, float seconds) {
    MoveRobotScript* cat = robot.Get();
    Animator* animator = cat ? cat->anim.Get() : nullptr;
    if (animator && animator->GetInteger(CatModel::reactionParameter) != reaction) {
        animator->SetInteger(CatModel::reactionParameter, reaction);
    }
    reactionEnds = seconds >= 0 ? engine().TimeSinceStart() + seconds : -1;
}

void RunReactions::Say(Outcome what, const GameObject* block, Vector3 at) {
    outcome = what;
    if (bubble) bubble->Show(Tr(Words(what)), at, block);
}

bool RunReactions::OnFinish() const {
    const MoveRobotScript* cat = robot.Get();
    if (!cat) return false;
    const Vector3 at = cat->transform().Position();
    for (const Vector3& finish : finishes) {
        if (Near(at, finish) && std::fabs(at.y - finish.y) < 0.3f) return true;
    }
    return false;
}

void RunReactions::Update() {
    MoveRobotScript* cat = robot.Get();
    RunProgram* control = run.Get();
    if (!cat || !control) return;
    if (reactionEnds >= 0 && engine().TimeSinceStart() >= reactionEnds) SetReaction(CatModel::none, -1);
    if (splashPending && cat->transform().Position().y <= waterTop) {
        splashPending = false;
        EffectPool::Instance().Spawn(RobotEffects::splash, {fellAt.x, waterTop, fellAt.z});
    }

    if (!watching) return;

    if (cat->wallBumps > bumpsSeen) {
        bumpsSeen = cat->wallBumps;
        Bumped();
    }
    if (cat->isFalling && !falling) {
        falling = true;
        Fell();
    }
    // Standing on the flag and then leaving it is walking past it: the command that took the cat
    // off is the one to look at.
    if (OnFinish()) {
        if (!cat->isMoving) stoodOnFlag = true;
    } else if (stoodOnFlag && !leftFlagCommand) {
        leftFlagCommand = lastCommand.Get();
    }
    if (control->CurrentState() == RunProgram::State::Reset) EndRun();
}

void RunReactions::BeginRun() {
    const MoveRobotScript* cat = robot.Get();
    watching = true;
    bumpsSeen = cat->wallBumps;
    emptyPickupsSeen = cat->emptyPickups;
    falling = false;
    stoodOnFlag = false;
    lastCommand = nullptr;
    lastLetter = 0;
    bumpCommand = nullptr;
    leftFlagCommand = nullptr;
    outcome = Outcome::None;
    splashPending = false;
    // Completion moves the finish away: where it stands now is where the flag is.
    finishes.clear();
    for (GameObject* finish : engine().FindGameObjectsWithTag(Tags::TileFinish)) finishes.push_back(finish->transform.Position());
    if (bubble) bubble->Hide();
    SetReaction(CatModel::none, -1);
}

void RunReactions::Bumped() {
    MoveRobotScript& cat = *robot;
    SetReaction(CatModel::bump, CatModel::ReactionLength(CatModel::bump));
    const Vector3 at = cat.transform().Position();
    const Vector3 ahead = cat.NextTargetPosition();
    EffectPool::Instance().Spawn(RobotEffects::bump, at + (ahead - at) * 0.45f + Vector3{0, 0.55f, 0});
    if (!bumpCommand) {
        bumpCommand = lastCommand.Get();
        bumpAt = at;
        Say(Outcome::BumpedWall, bumpCommand.Get(), at);
    }
}

RunReactions::Outcome RunReactions::FallKind(Vector3 at, float& top) const {
    Engine& game = engine();
    for (GameObject* hole : game.FindGameObjectsWithTag(Tags::Hole)) {
        if (Near(hole->transform.Position(), at)) return Outcome::FellInHole;
    }
    for (std::string_view tag : {Tags::Ground, Tags::GroundTeleporter, Tags::TileWhite, Tags::TileBlue}) {
        for (GameObject* tile : game.FindGameObjectsWithTag(tag)) {
            if (Near(tile->transform.Position(), at)) return Outcome::FellDown;
        }
    }
    if (GameObject* scenery = game.Find("World/Scenery")) {
        for (GameObject* piece : scenery->Children()) {
            if (!IsWater(piece->name)) continue;
            const Vector3 p = piece->transform.Position();
            const Vector3 size = piece->transform.LocalScale();
            if (std::fabs(at.x - p.x) <= size.x / 2 && std::fabs(at.z - p.z) <= size.z / 2 && p.y + size.y < at.y) {
                top = p.y + size.y;
                return Outcome::FellInWater;
            }
        }
    }
    return Outcome::FellOff;
}

void RunReactions::Fell() {
    MoveRobotScript& cat = *robot;
    const Vector3 edge = cat.transform().Position();
    fellAt = cat.NextTargetPosition();
    fallKind = FallKind(fellAt, waterTop);
    splashPending = fallKind == Outcome::FellInWater;
    SetReaction(CatModel::fall, -1);
    // The bubble speaks from where the cat went over, not from below the board.
    Say(fallKind, lastCommand.Get(), {fellAt.x, edge.y, fellAt.z});
}

void RunReactions::EndRun() {
    watching = false;
    MoveRobotScript& cat = *robot;
    GameObject* programObject = engine().Find("Program");
    const CommandBox* program = programObject ? programObject->GetComponent<CommandBox>() : nullptr;
    const bool finished = program && program->isComplete;
    const std::string& level = engine().ActiveSceneName();
    const Vector3 at = cat.transform().Position();

    if (finished && OnFinish()) {
        outcome = Outcome::Reached;
        if (bubble) bubble->Hide();
        SetReaction(CatModel::celebrate, -1);
        FailedRuns::Current().Clear(level);
        return;
    }
    if (falling) {
        outcome = fallKind;
    } else if (cat.emptyPickups > emptyPickupsSeen) {
        const bool wantedDiamond = lastLetter == 'G' || (lastLetter == 'C' && lastValue != 0);
        const Collider* touching = cat.objectCollidedWith.Get();
        const bool diamondThere = touching && touching->gameObject().CompareTag(Tags::Diamond);
        const bool coinThere = touching && touching->gameObject().CompareTag(Tags::Star);
        const Outcome what = wantedDiamond ? (coinThere ? Outcome::CoinNotDiamond : Outcome::NoDiamond)
                                           : (diamondThere ? Outcome::DiamondNotCoin : Outcome::NoCoin);
        Say(what, lastCommand.Get(), at);
        SetReaction(CatModel::shrug, -1);
    } else if (finished) {
        if (bumpCommand) {
            Say(Outcome::BumpedWall, bumpCommand.Get(), at);
        } else if (leftFlagCommand) {
            Say(Outcome::WalkedPast, leftFlagCommand.Get(), at);
        } else {
            Say(Outcome::StoppedShort, lastCommand.Get(), at);
        }
        SetReaction(CatModel::shrug, -1);
    } else {
        // The child changed the program, or the run was stopped for its own reasons: no failure.
        return;
    }
    FailedRuns::Current().Add(level);
}

}  // namespace zimbly
