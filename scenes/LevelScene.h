#pragma once

#include "game_state/LevelProgress.h"
#include "world/LevelWorld.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zimbly {

class Engine;
class Scene;
class SceneRegistry;

// What a level scene is built from.
struct LevelSceneOptions {
    // The level's world file (content/levels/<scene name>.level).
    std::filesystem::path levelFile;
    // A world already read (tools and tests); when set, levelFile is not read.
    std::shared_ptr<const LevelWorld> world;
    // The level record when a course is loaded; without one the game state's active level (if
    // any) decides the program the boxes start with.
    std::shared_ptr<LevelProgress> level;
    // A program text that the boxes start with instead of the level's (the command-line tool).
    std::optional<std::string> program;
    // A teacher's replay of an attempt (ReplayScene.h): `program` in the boxes, read-only, on the
    // layout and from the viewpoint of `level`; run, step, speed, reset and zoom only, and nothing
    // that stores, uploads or leads on.
    bool replay = false;
};

// The level scene: the game state's Loader, the level's world with the camera, and the interface
// laid out on a canvas of 1280 x 720 units (origin at the centre, y up): the palette of commands
// at the top left, the run, step and reset buttons and the speed button at the top right, the
// previous-result stars between them, the Program and Function boxes with their arrows and titles
// along the bottom, and the c display above the Function box. Each area of the screen has a
// builder function of its own in LevelScene.cpp; later parts of the game add theirs there.
// A world file that cannot be read is logged and leaves the scene without a world.
void BuildLevelScene(Scene& scene, const LevelSceneOptions& options);

// The scene name of a level file: its name without ".level" ("Sampler-Forward-Demo").
std::string LevelSceneName(const std::filesystem::path& levelFile);

// Registers a level scene for every level file in `levelsFolder`, named after the file, in the
// order of the names; returns how many. A folder that cannot be read registers none (logged).
int RegisterLevelScenes(SceneRegistry& scenes, const std::filesystem::path& levelsFolder);

// Whether the level scenes are built in their school form: the game state is not the Sampler
// edition's (its course choice marks it) and the build's scene list is the school edition's, both
// chosen at start-up. Without a game state, as when a level is the first scene, the Sampler form;
// so is a game state that nobody marked in a build of the Sampler screens (tools, tests).
bool IsSchoolEdition(Engine& engine);

// The size of the interface canvas, in interface units.
inline constexpr float levelCanvasWidth = 1280;
inline constexpr float levelCanvasHeight = 720;

}  // namespace zimbly
