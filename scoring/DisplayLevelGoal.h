#pragma once

#include "engine/Component.h"
#include "engine/Languages.h"
#include "game_state/LevelProgress.h"

#include <memory>
#include <string>

namespace zimbly {

// "Level Goal" over the Program box: what the level asks for, in pictures a child who cannot read
// yet understands. The finish flag; a coin with the number of coins to collect and a diamond with
// the number of diamonds, when the level has them; three stars beside the most blocks the program
// may use for them (the level's moves target); and, on a debugging level, "Fix the program!".
//
// The pictures are laid out from the left edge of the component's rectangle (its pivot at the
// left), once the level's coins and diamonds are counted, and the rectangle takes their width.
class DisplayLevelGoal : public Component {
public:
    static constexpr const char* fixText = Translatable("Fix the program!");
    static constexpr float height = 48;

    // The level shown; none: the game state's active level.
    std::shared_ptr<LevelProgress> level;

    // A debugging level: its program is there to be mended (its topic or its scene says so).
    static bool IsDebuggingLevel(const LevelProgress* level, const std::string& sceneName);

protected:
    void Update() override;

private:
    void Build();
    bool built = false;
};

}  // namespace zimbly
