#pragma once

#include "engine/Input.h"

#include <string>

namespace zimbly {

// The engine's key for a DOM KeyboardEvent.code ("KeyA", "Digit1", "Enter"): where the key sits,
// whatever the keyboard's layout types on it. Key::None for keys the game does not read.
Key KeyFromDomCode(const char* code);
// The text a DOM KeyboardEvent.key types: the key itself when it is a single character (in
// UTF-8), "" for named keys ("Enter", "Shift", "Dead") and control characters.
std::string TypedText(const char* key);

}  // namespace zimbly
