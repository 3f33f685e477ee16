#pragma once

#include "game_state/LevelProgress.h"

#include <memory>

namespace zimbly {

class GameObject;
class Scene;

// The level scene's guess of where the cat will stop (StopPrediction on "Stop Prediction"): the
// words "Prediction Words" on the panel "Prediction Panel" over the board, and the still star of
// a right guess when motion is calm. None of it takes the pointer, so a tap through the panel
// still reaches the board. `level` is the level's record when the scene has one.
void BuildLevelPrediction(Scene& scene, GameObject* canvas, std::shared_ptr<LevelProgress> level);

}  // namespace zimbly
