#pragma once

namespace zimbly {

// Registers the game's look with the engine: its shapes with their motion and the cat
// (GameShapes.h) and its interface pictures (GamePictures.h). Every program of the game and every
// test program that draws it calls this once at start-up, before its first frame; calling it
// again does nothing.
void RegisterGamePresentation();

}  // namespace zimbly
