#pragma once

#include "engine/Vector3.h"

namespace zimbly {

class GameObject;
class LevelSelectMenu;
class DisplayStarTotal;
class Scene;

// The school level select's "Home stars" button at `position` on `bar`, shown to pupils only, and
// the panel it opens over the screen (menus/HomeStarsScript): the save files found, a button for
// the platform's own file picker where there is one, what came across, and a close button.
GameObject* AddHomeStarsButton(Scene& scene, GameObject* bar, GameObject* canvas, Vector2 position, LevelSelectMenu& menu,
                               DisplayStarTotal* starTotal);

}  // namespace zimbly
