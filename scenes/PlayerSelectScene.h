#pragma once

namespace zimbly {

class Scene;

// "PlayerSelect", where the school edition starts and a logout leads: two big buttons, one cat
// for one child and two cats for two children sharing the device ("One Player Button", "Two
// Players Button", each with its PlayerCountSelecter). The colour of the button pressed becomes
// the background of the screens that follow.
void BuildPlayerSelect(Scene& scene);

}  // namespace zimbly
