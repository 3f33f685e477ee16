#pragma once

#include "engine/AudioClip.h"

#include <string>
#include <vector>

namespace zimbly {

// The game's sound effects are synthesised at start-up rather than shipped as files: short, soft
// tones that suit young players and cost nothing to download.

// Names of the clips, one per clip field of the sound player.
namespace ClipNames {
inline constexpr const char* collectCoin = "collectCoin";
inline constexpr const char* collectDiamond = "collectDiamond";
inline constexpr const char* collectError = "collectError";
inline constexpr const char* teleporter = "teleporter";
inline constexpr const char* levelComplete = "levelComplete";
inline constexpr const char* levelComplete1Star = "levelComplete1Star";
inline constexpr const char* oneStar = "oneStar";
inline constexpr const char* twoStar = "twoStar";
inline constexpr const char* threeStar = "threeStar";
inline constexpr const char* runCommand = "runCommand";
inline constexpr const char* addCommand = "addCommand";
inline constexpr const char* removeCommand = "removeCommand";
inline constexpr const char* errorCommand = "errorCommand";
inline constexpr const char* levelReload = "levelReload";
inline constexpr const char* levelReset = "levelReset";
inline constexpr const char* robotMove = "robotMove";
}  // namespace ClipNames

// Every clip name above, in the order of the sound player's fields.
const std::vector<std::string>& AllClipNames();

// Synthesises the named clip; an unknown name gives an empty clip (and a logged error).
AudioClip SynthesiseClip(const std::string& name, int sampleRate = 44100);

}  // namespace zimbly
