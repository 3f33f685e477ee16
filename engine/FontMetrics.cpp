/*
 * Estimates text width from a count of code points, and hands out that estimate while the engine
 * has no font metrics set.
 */
#include "engine/FontMetrics.h"

#include "engine/Engine.h"

namespace zimbly {

float EstimatedFontMetrics::Width(std::string_view text, float height) {
    int codepoints = 0;
    for (char c : text) {
        // UTF-8 continuation bytes (10xxxxxx) are skipped, so a two-byte character counts once.
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++codepoints;
    }
    return static_cast<float>(codepoints) * height * 0.5f;
}

FontMetrics& Engine::GetFontMetrics() const {
    static EstimatedFontMetrics estimate;
    return fontMetrics ? *fontMetrics : estimate;
}

}  // namespace zimbly
