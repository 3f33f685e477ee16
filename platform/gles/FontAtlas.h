#pragma once

#include "engine/Result.h"
#include "engine/Vector3.h"

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

// The game's rounded font as glyph bitmaps (stb_truetype) packed into one single-channel texture
// of coverage, drawn smaller or larger with filtering. (Distance-field glyphs would stay sharper
// when enlarged, but stb_truetype's distance fields leave out the cubic curves of this
// OpenType font.) Glyphs are made on first use; the texture is uploaded again when new ones come.
class FontAtlas {
public:
    static constexpr int atlasSize = 1024;
    // The glyphs are rasterised for text this many pixels high, the size of the largest texts.
    static constexpr float referencePixels = 64;
    // Empty pixels around each glyph, so that filtered and reduced glyphs do not bleed together.
    static constexpr int padding = 4;

    // Reads the font file; fails with the reason (missing file, not a font).
    static Result<std::unique_ptr<FontAtlas>> Load(const std::filesystem::path& file);

    struct Quad {
        // Pixel rectangle relative to the start of the text on its baseline, y up, and its place
        // in the atlas (texture coordinates).
        Vector2 min, max;
        Vector2 uvMin, uvMax;
    };
    struct Layout {
        std::vector<Quad> quads;
        float width = 0;   // of the widest line
        float height = 0;  // of all lines
    };
    // Lays out UTF-8 text `pixels` high, lines split at '\n' and, when `maxWidth` is given, at
    // the last space before a line grows wider; each line centred on x = 0 and the block centred
    // on y = 0. Characters the font lacks draw as its missing-glyph box.
    Layout LayOut(std::string_view text, float pixels, float maxWidth = 0);

    // Text that does not fit its box is drawn smaller, never cut: at most this much smaller.
    static constexpr float smallestShare = 0.5f;
    struct Fitted {
        Layout layout;
        float pixels = 0;  // the size it is drawn at
        bool fits = true;  // false when even the smallest size spills out of the box
    };
    // Lays out `text` as LayOut does in a box `width` x `height` pixels (wrapped unless
    // `singleLine`), at `pixels` or, when a line is wider than the box or the wrapped lines are
    // taller than it, at the largest smaller size that fits, down to smallestShare of `pixels`.
    // One line taller than its box counts as fitting: a label's box is often its font's size.
    Fitted LayOutToFit(std::string_view text, float pixels, float width, float height, bool singleLine = false);
    // Whether the font has a glyph of its own for `codepoint` (not the missing-glyph box).
    bool HasGlyph(int codepoint) const;

    const std::vector<std::uint8_t>& Pixels() const { return pixels; }
    // Counts glyph additions, so the renderer knows when to upload again.
    int Version() const { return version; }

private:
    struct Glyph {
        int x = 0, y = 0, width = 0, height = 0;  // in the atlas
        int offsetX = 0, offsetY = 0;             // bitmap corner from the pen, y down
        float advance = 0;
        int index = 0;
    };
    FontAtlas() = default;
    const Glyph& GlyphFor(int codepoint);

    std::vector<unsigned char> fontData;
    struct FontInfo;
    std::shared_ptr<FontInfo> info;
    float scale = 1;
    float ascent = 0, descent = 0, lineGap = 0;
    std::map<int, Glyph> glyphs;
    std::vector<std::uint8_t> pixels;
    int shelfX = 0, shelfY = 0, shelfHeight = 0;
    int version = 0;
};

}  // namespace zimbly
