#pragma once

#include <filesystem>

namespace zimbly {

class Engine;

// Registers every scene of the game in build order, and the templates the scenes instantiate
// (the game state, the sound player), on an engine that has none of them yet: the Sampler
// screens, then one level scene per world file in `levelsFolder`. The game's programs (zimbly,
// zimbly-cli) and the tests of whole journeys call it once, then load "SamplerSplash". The
// build's scene list is in scenes/README.md.
void RegisterGameScenes(Engine& engine, const std::filesystem::path& levelsFolder);
// The same with the level worlds of GameContentFolder().
void RegisterGameScenes(Engine& engine);

// The school edition's scene list, in build order, with the same templates: the login and menu
// screens, the loading scenes, then the level scenes of `levelsFolder` in their school form. No
// Sampler screen is in it. The game starts it on SceneNames::SchoolStart.
void RegisterSchoolScenes(Engine& engine, const std::filesystem::path& levelsFolder);
void RegisterSchoolScenes(Engine& engine);

// The game's content folder (Application::ContentFolder: the platform's choice, else the
// environment's ZIMBLY_CONTENT_DIR, else the source tree's content/ folder).
std::filesystem::path GameContentFolder();

}  // namespace zimbly
