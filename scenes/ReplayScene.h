#pragma once

#include "engine/Languages.h"
#include "engine/Result.h"
#include "game_state/LevelProgress.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace zimbly {

class Engine;
class GameObject;
class Scene;
struct LevelEditor;

// A teacher's replay of a pupil's attempt, opened from the teachers' pages: the attempt's level
// with the attempt's program in the Program and Function boxes, read-only, run with the level
// scene's own run, step and speed buttons. It stores nothing, sends nothing to the school server
// and leads nowhere else: the page around the game holds the way back.
struct ReplayAttempt {
    // The level's record as the school server holds it (its scene, commands, layout, viewpoint).
    LevelProgress level;
    // The attempt's program text, which the editor's own reader places in the boxes.
    std::string program;
};

// The replay scene's name.
inline constexpr const char* replaySceneName = "Replay";

// The replay's own texts, all here.
namespace ReplayTexts {
// Shown over the board when the editor's reader stopped before the program's end.
inline constexpr std::string_view partlyRead = Translatable("Only part of this program could be read.");
}  // namespace ReplayTexts

// Reads the school server's answer for an attempt (/teacher/replay/N), exactly three lines:
// "Level " and the level's record, "Program " and the program text, "Pupil " and the pupil's
// number. Anything else, a record that does not parse, a scene name that is no plain file name or
// a program longer than any box holds fails with the reason.
Result<ReplayAttempt> ReadReplayAttempt(std::string_view answer);

// Registers the scene "Replay" for `attempt` on the level file of its record in `levelsFolder`;
// fails when this game has no such level. Once per engine; each opening (a reload too) starts
// from the program.
Status RegisterReplayScene(Engine& engine, const ReplayAttempt& attempt, const std::filesystem::path& levelsFolder);

// For the level scene builder in replay: the editor and the palette under a cover that takes
// every pointer (no drag, no drop, no tap, no value change), the teacher's solution button hidden,
// and the note over the board when the program could be read only in part.
void BuildReplayLock(Scene& scene, GameObject* canvas, const LevelEditor& editor);

// For the level scene builder in replay, once its controls are made: the topic's two colours
// behind the world, as the pupil saw them, and no stars of a previous result (a replay has none).
void BuildReplayBackdrop(Scene& scene, const LevelProgress* level);

}  // namespace zimbly
