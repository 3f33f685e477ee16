#pragma once

#include "engine/Component.h"
#include "engine/ObjectRef.h"
#include "engine/Vector3.h"

#include <string_view>
#include <vector>

namespace zimbly {

class CatBubble;
class GameObject;
class MoveRobotScript;
class RunProgram;

// What the cat feels about a run, on the robot (it takes the level reset, "ResetPosition", with
// it): it follows every run and, when the run goes wrong, the cat reacts (a bump, a splash, a
// shrug) and its bubble says what happened, in a few words, with the block where it happened
// ringed. At the flag the cat jumps and spins. Each failed run counts for the hint (FailedRuns);
// reaching the flag clears the count.
//
// A run goes wrong when the cat falls (in the water, in a hole, down from a tile, off the edge),
// a pickup finds nothing, or the program ends off the flag (a wall was in the way, the cat
// walked past the flag, or it stopped short). A run that ends because the child changed the
// program is no failure.
class RunReactions : public Component {
public:
    enum class Outcome {
        None,
        Reached,
        FellInWater,
        FellInHole,
        FellDown,
        FellOff,
        NoCoin,
        NoDiamond,
        DiamondNotCoin,
        CoinNotDiamond,
        BumpedWall,
        WalkedPast,
        StoppedShort,
    };

    // The cat's words for an outcome; empty for None and Reached.
    static std::string_view Words(Outcome outcome);

    ObjectRef<CatBubble> bubble;

    // The outcome of the last run that ended (None while one runs, or after a reset).
    Outcome LastOutcome() const { return outcome; }

protected:
    void Start() override;
    void Update() override;
    void OnDestroy() override;
    bool OnMessage(std::string_view name) override;

private:
    void BeginRun();
    void EndRun();
    void Fell();
    void Bumped();
    Outcome FallKind(Vector3 at, float& waterTop) const;
    bool OnFinish() const;
    void SetReaction(int reaction, float seconds);
    void Say(Outcome what, const GameObject* block, Vector3 at);
    void Forget();

    ObjectRef<MoveRobotScript> robot;
    ObjectRef<RunProgram> run;
    bool watching = false;
    int bumpsSeen = 0;
    int emptyPickupsSeen = 0;
    bool falling = false;
    std::vector<Vector3> finishes;
    // The command issued last, the one that met the first wall, the one that took the cat off
    // the flag after it had stood there.
    ObjectRef<GameObject> lastCommand;
    char lastLetter = 0;
    int lastValue = 0;
    ObjectRef<GameObject> bumpCommand;
    Vector3 bumpAt;
    ObjectRef<GameObject> leftFlagCommand;
    bool stoodOnFlag = false;
    Outcome outcome = Outcome::None;
    Outcome fallKind = Outcome::None;
    Vector3 fellAt;
    float waterTop = 0;
    bool splashPending = false;
    double reactionEnds = -1;
};

}  // namespace zimbly
