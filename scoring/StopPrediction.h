#pragma once

#include "engine/Component.h"
#include "engine/Languages.h"
#include "engine/ObjectRef.h"
#include "engine/Vector3.h"
#include "game_state/LevelProgress.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace zimbly {

class GameObject;
class MoveRobotScript;
class RobotControls;
class RunProgram;
class Text;

// Predict, then run: before the first run of a level the child taps the tile where they think the
// cat will stop, and a ghost cat stands there (another tap, or the arrow keys, move it). The run
// leaves footprints on every tile the cat crosses; when it ends, the ghost and the cat meet with
// a burst of stars if the guess was right, or stay side by side with the path between them if it
// was not. Running without a tap skips the guess: nothing is asked again until the level opens
// anew. The guess changes no score and holds nothing up: the popup, the reset and the editor
// work as they always do, and a level reset takes the ghost and the footprints away.
//
// Whether a level asks: its record (AsksToPredictStop), and in the Sampler edition also the
// player's setting (Preferences::predictStop); a level without a record never asks.
class StopPrediction : public Component {
public:
    enum class Phase {
        Off,       // not asked, skipped, or over
        Guessing,  // before the first run: taps place the ghost
        Watching,  // the guessed run: footprints follow the cat
        Shown,     // the run has ended: right or wrong is shown until the level reset
    };

    static constexpr std::string_view askWords = Translatable("Where will the cat stop? Tap a tile!");
    static constexpr std::string_view guessedWords = Translatable("Now run your program and see!");
    static constexpr std::string_view rightWords = Translatable("You guessed right!");
    static constexpr std::string_view wrongWords = Translatable("Not quite! The ghost cat shows your guess.");

    // The level shown; none: the game state's active level.
    std::shared_ptr<LevelProgress> level;
    // The school edition: the class's teacher alone decides (the record carries the choice).
    bool schoolEdition = false;
    // "Prediction Words" and the panel behind them, over the board at the top of the screen.
    ObjectRef<Text> words;
    ObjectRef<GameObject> panel;
    // "Prediction Keys", the panel's area for the keyboard's ring: active while guessing, when
    // the arrow keys move the ghost (the messages MoveGhostUp and the others, sent here).
    ObjectRef<GameObject> keys;
    // The star shown beside the words of a right guess, still, instead of the burst when motion
    // is calm.
    ObjectRef<GameObject> stillStar;

    Phase CurrentPhase() const { return phase; }
    // The top of the tile the ghost stands on, once the child has guessed.
    std::optional<Vector3> Guess() const { return guess; }
    // Whether the guessed run stopped the cat on the guessed tile; none when this run had no
    // guess. Asked while the run ends (by the finish detector's upload) or after it.
    std::optional<bool> GuessIsRight() const;
    // The tile tops the footprints of the guessed run stand on, in the order the cat reached them.
    const std::vector<Vector3>& Footprints() const { return footprintTiles; }
    GameObject* Ghost() const { return ghost.Get(); }

    // Puts the ghost on the tile whose top is at `tileTop`, while guessing.
    void PlaceGhost(Vector3 tileTop);
    // Moves the ghost one tile along `step` (a world direction, snapped to the nearest of North,
    // East, South and West) onto ground, while guessing; a first move starts from the cat's tile.
    // False when there is no tile there.
    bool MoveGhost(Vector3 step);

protected:
    void Start() override;
    void Update() override;
    bool OnMessage(std::string_view name) override;

private:
    // The pressed pixel this frame, from a finger that began or the mouse's first button.
    std::optional<Vector2> PressedPixel() const;
    // The top of the ground tile drawn under `pixel`, unless the interface or the cat is there.
    std::optional<Vector3> TileUnder(Vector2 pixel) const;
    // The step along the board (North, East, South or West) that the camera draws most nearly in
    // the screen direction `onScreen` (y up) from the ghost, or from the cat before a guess.
    std::optional<Vector3> StepDrawnAlong(Vector2 onScreen) const;
    // The tile tops of the ground the cat can stand on.
    std::vector<Vector3> GroundTops() const;
    void BeginWatching();
    void LeaveFootprint();
    void ShowEnd();
    void Say(std::string_view text);
    void Clear();

    Phase phase = Phase::Off;
    ObjectRef<MoveRobotScript> robot;
    ObjectRef<RobotControls> robotControls;
    ObjectRef<RunProgram> run;
    ObjectRef<GameObject> ghost;
    std::vector<ObjectRef<GameObject>> footprints;
    std::vector<Vector3> footprintTiles;
    std::optional<Vector3> guess;
    bool guessedThisRun = false;
};

}  // namespace zimbly
