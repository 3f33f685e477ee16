#pragma once

namespace zimbly {

class GameObject;
class Scene;

// The level scene's part of finishing a level: the finish detector on every finish tile (the
// school's when the login session is logged in, the Sampler edition's otherwise), the status
// panel "Send Data Panel" with the level-complete popup's opener, and the star total beside the
// previous-result stars. Called by BuildLevelScene once the world and the canvas exist.
void BuildLevelCompletion(Scene& scene, GameObject* canvas);

// After the navigation exists: when a completion has stored its score, the previous-result stars,
// the star totals, the previous and next level buttons and the way to the certificate show it at
// once, also when the child stays on the level ("Again") instead of moving on.
void ShowEachResultAtOnce(Scene& scene);

}  // namespace zimbly
