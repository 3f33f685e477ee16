#pragma once

#include "game_state/LevelProgress.h"

#include <memory>

namespace zimbly {

class GameObject;
class Scene;

// The level scene's help for a run that went wrong: the cat's reactions on the robot
// (RunReactions), its speech bubble "Cat Bubble" with the ring "Bubble Mark", and the hint
// button "Hint Button" (under the reset button, shown after a few failed runs) with its ring
// "Hint Mark". `level` is the level's record when the scene has one. Called by BuildLevelScene
// once the world, the editor and the controls exist.
void BuildLevelReactions(Scene& scene, GameObject* canvas, std::shared_ptr<LevelProgress> level);

}  // namespace zimbly
