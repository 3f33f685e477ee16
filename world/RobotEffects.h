#pragma once

namespace zimbly {

class TemplateRegistry;

// The robot's effects, simple particle bursts handed out by the effect pool.
namespace RobotEffects {

inline constexpr const char* teleport = "Effects/Teleport";            // a swirl of blue sparks
inline constexpr const char* levelComplete = "Effects/Level Complete";  // confetti with a gold fountain
inline constexpr const char* collectCoin = "Effects/Collect Coin";      // a puff of gold
inline constexpr const char* collectDiamond = "Effects/Collect Diamond";  // a burst of pale blue glints
// The cat's reactions when a run goes wrong.
inline constexpr const char* splash = "Effects/Splash";  // white and blue drops thrown up from water
inline constexpr const char* bump = "Effects/Bump";      // a ring of little yellow stars at the wall
// The child's guess of where the cat stops was right.
inline constexpr const char* rightGuess = "Effects/Right Guess";  // gold and green stars rising round the cat

// Registers the templates; templates already registered are left as they are.
void Register(TemplateRegistry& templates);

}  // namespace RobotEffects
}  // namespace zimbly
