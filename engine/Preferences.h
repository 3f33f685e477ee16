#pragma once

#include <string>
#include <string_view>

namespace zimbly {

// The player's choices of how the game looks, moves and speaks, kept in the settings file
// (engine/Settings.h) under the keys below, each 0 or 1 (the language a code, engine/Languages.h). Read from the file the first time an
// engine asks for them, so a new run starts with what the last one saved.
struct Preferences {
    static constexpr std::string_view readAloudKey = "ReadAloud";
    static constexpr std::string_view calmMotionKey = "CalmMotion";
    static constexpr std::string_view highContrastKey = "HighContrast";
    static constexpr std::string_view languageKey = "Language";
    static constexpr std::string_view predictStopKey = "PredictStop";

    // Each text with a speaker button is read when it appears.
    bool readAloud = false;
    // No bouncing, spinning or growing: things stand still or appear at once.
    bool calmMotion = false;
    // Darker text and edges on solid backgrounds.
    bool highContrast = false;
    // The language chosen in the settings; empty follows the system's (Languages::Current).
    std::string language;
    // Before a level's first run the child guesses where the cat will stop, on the levels whose
    // course asks for it. On unless the player turned it off.
    bool predictStop = true;

    // This engine's preferences (the process's without an engine).
    static Preferences& Current();
    // Writes them to the settings file and saves it; false when the file could not be written.
    static bool Save();
    // Forgets them; the next Current() reads the settings file again.
    static void Forget();
};

}  // namespace zimbly
