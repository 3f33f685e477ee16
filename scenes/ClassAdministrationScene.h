#pragma once

#include "engine/Vector3.h"

namespace zimbly {

class GameObject;
class Scene;

// "ClassAdministration": the teachers' screen that registers pupils, one with a form or a whole
// class from a list (a file of the class list folder, a typed path, or text pasted in), shows
// each pupil's user name as it is registered and ends with the list to hand out. Its back button
// leads to "LevelSelect". The scene needs the login session of a teacher or administrator.
void BuildClassAdministration(Scene& scene);

// The button that opens "ClassAdministration", for another screen (the level select): under
// `parent` at `position` (interface units from the parent's pivot), shown only while the
// logged-in player is a teacher or an administrator.
GameObject* AddClassAdministrationButton(Scene& scene, GameObject* parent, Vector2 position);

}  // namespace zimbly
