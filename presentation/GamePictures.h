#pragma once

namespace zimbly {

// The game's interface pictures, drawn in code from simple shapes (arrows, coins, gems, loops,
// question marks, the c and d counters) so that a child who cannot read yet knows each command
// by sight, registered with the engine's pictures by name (engine/render/UiPictures.h), 128
// pixels high with smooth edges. "cat-face", the game's cat looking out, stands for a player on
// the screens a child who cannot read yet chooses on.
//
// Badges ("command-..."): white symbols with a soft shadow, drawn on a rounded square of the
// image's colour (the command family's; also "play", "pause", "bin", "speaker", "gear"). Other
// pictures ("condition-...", "collect-...", the control buttons "button-...", "indicator-arrow",
// "padlock", "star" and the outline "star-empty" of a star not won, "tick-box-on" and
// "tick-box-off", the ground tiles "ground-...", "tutorial-pointer") carry their own colours
// and are drawn tinted by the image's colour.
void RegisterGamePictures();

}  // namespace zimbly
