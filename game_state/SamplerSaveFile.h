#pragma once

#include "engine/Result.h"
#include "game_state/SamplerSave.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zimbly {

// The names the binary object format records for the save object's graph. The list and its
// members are named as the platform names its generic list, so that any standard reader of
// the format can read our files and we can read theirs.
constexpr std::string_view samplerSaveLibrary = "Zimbly, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null";
constexpr std::string_view samplerSaveTypeName = "SamplerSave";
constexpr std::string_view levelProgressTypeName = "LevelProgress";
constexpr std::string_view levelListTypeName =
    "System.Collections.Generic.List`1[[LevelProgress, Zimbly, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null]]";

// The most a save file is read: a whole course's results take a few kilobytes, so anything this
// long is not a save file.
constexpr std::size_t samplerSaveMaxBytes = std::size_t{1} << 20;

// The save file's bytes for `save`: the save object, the list (its array as long as the
// capacity the platform's list would have grown to, the unused places null), then one class
// record per level with the fields of LevelProgress in their declared order.
std::string EncodeSamplerSave(const SamplerSave& save);

// The save object in a save file's bytes. Empty when the file holds no object; an error naming
// the damage when the bytes are not a well-formed stream or do not hold a save object. Null
// texts read as empty texts, null places in the list are left out.
Result<std::optional<SamplerSave>> DecodeSamplerSave(std::string_view bytes);

// The capacity the platform's generic list reaches when `size` elements are added one by one.
int LevelListCapacity(int size);

}  // namespace zimbly
