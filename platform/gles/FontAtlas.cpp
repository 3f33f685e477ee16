#include "platform/gles/FontAtlas.h"

#include "engine/FileSystem.h"
#include "engine/Log.h"

#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace zimbly {

struct FontAtlas::FontInfo {
    stbtt_fontinfo font;
};

namespace {

// The next code point of UTF-8 text; a broken sequence reads as U+FFFD and moves on one byte.
int NextCodepoint(std::string_view text, std::size_t& i) {
    auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    unsigned char lead = byte(i);
    int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
        ++i;
        return 0xFFFD;
    }
    int codepoint = length == 1 ? lead : lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        unsigned char next = byte(i + static_cast<std::size_t>(k));
        if ((next & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        codepoint = (codepoint << 6) | (next & 0x3F);
    }
    i += static_cast<std::size_t>(length);
    return codepoint;
}

}  // namespace

Result<std::unique_ptr<FontAtlas>> FontAtlas::Load(const std::filesystem::path& file) {
    using Loaded = Result<std::unique_ptr<FontAtlas>>;
    Result<std::string> bytes = ReadFile(file);
    if (!bytes) return Loaded::Failure(bytes.error());
    std::unique_ptr<FontAtlas> atlas(new FontAtlas());
    atlas->fontData.assign(bytes->begin(), bytes->end());
    atlas->info = std::make_shared<FontInfo>();
    int offset = stbtt_GetFontOffsetForIndex(atlas->fontData.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&atlas->info->font, atlas->fontData.data(), offset)) {
        return Loaded::Failure(file.string() + " is not a font stb_truetype can read");
    }
    atlas->scale = stbtt_ScaleForPixelHeight(&atlas->info->font, referencePixels);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&atlas->info->font, &ascent, &descent, &lineGap);
    atlas->ascent = static_cast<float>(ascent) * atlas->scale;
    atlas->descent = static_cast<float>(descent) * atlas->scale;
    atlas->lineGap = static_cast<float>(lineGap) * atlas->scale;
    atlas->pixels.assign(static_cast<std::size_t>(atlasSize * atlasSize), 0);
    return atlas;
}

const FontAtlas::Glyph& FontAtlas::GlyphFor(int codepoint) {
    auto found = glyphs.find(codepoint);
    if (found != glyphs.end()) return found->second;
    Glyph glyph;
    glyph.index = stbtt_FindGlyphIndex(&info->font, codepoint);
    int advance = 0, bearing = 0;
    stbtt_GetGlyphHMetrics(&info->font, glyph.index, &advance, &bearing);
    glyph.advance = static_cast<float>(advance) * scale;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&info->font, glyph.index, scale, scale, &x0, &y0, &x1, &y1);
    int width = x1 - x0 + 2 * padding, height = y1 - y0 + 2 * padding;
    glyph.offsetX = x0 - padding;
    glyph.offsetY = y0 - padding;
    if (x1 > x0 && y1 > y0) {
        if (shelfX + width > atlasSize) {
            shelfX = 0;
            shelfY += shelfHeight;
            shelfHeight = 0;
        }
        if (shelfY + height > atlasSize) {
            // A full atlas (thousands of distinct characters) draws the rest as blanks.
            Log::Warning("Font: the glyph atlas is full; character " + std::to_string(codepoint) + " is not drawn");
        } else {
            glyph.x = shelfX;
            glyph.y = shelfY;
            glyph.width = width;
            glyph.height = height;
            unsigned char* at = pixels.data() + (shelfY + padding) * atlasSize + shelfX + padding;
            stbtt_MakeGlyphBitmap(&info->font, at, x1 - x0, y1 - y0, atlasSize, scale, scale, glyph.index);
            shelfX += width;
            shelfHeight = std::max(shelfHeight, height);
            ++version;
        }
    }
    return glyphs.emplace(codepoint, glyph).first->second;
}

FontAtlas::Layout FontAtlas::LayOut(std::string_view text, float textPixels, float maxWidth) {
    Layout layout;
    float k = textPixels / referencePixels;
    float lineHeight = (ascent - descent + lineGap) * k;
    // Split into lines, lay each out from x = 0, then centre.
    std::vector<std::pair<std::size_t, float>> lines;  // first quad of the line, its width
    float penY = 0;
    std::size_t i = 0;
    while (true) {
        std::size_t firstQuad = layout.quads.size();
        float penX = 0;
        int previous = -1;
        // The last space of this line: where it breaks when it grows too wide.
        struct Break {
            std::size_t next;    // the byte after the space
            std::size_t quads;   // quads before it
            float width;         // the line's width before it
        };
        std::optional<Break> lastSpace;
        while (i < text.size() && text[i] != '\n') {
            int codepoint = NextCodepoint(text, i);
            const Glyph& glyph = GlyphFor(codepoint);
            if (codepoint == ' ') lastSpace = Break{i, layout.quads.size(), penX};
            if (previous >= 0) penX += static_cast<float>(stbtt_GetGlyphKernAdvance(&info->font, previous, glyph.index)) * scale * k;
            float right = penX + static_cast<float>(glyph.offsetX + glyph.width - padding) * k;
            if (maxWidth > 0 && codepoint != ' ' && right > maxWidth && lastSpace && lastSpace->quads > firstQuad) {
                // Too wide: the line ends at its last space and the next starts after it.
                layout.quads.resize(lastSpace->quads);
                penX = lastSpace->width;
                i = lastSpace->next;
                break;
            }
            if (glyph.width > 0) {
                Quad quad;
                quad.min = {penX + static_cast<float>(glyph.offsetX) * k, penY - static_cast<float>(glyph.offsetY + glyph.height) * k};
                quad.max = {quad.min.x + static_cast<float>(glyph.width) * k, penY - static_cast<float>(glyph.offsetY) * k};
                quad.uvMin = {static_cast<float>(glyph.x) / atlasSize, static_cast<float>(glyph.y + glyph.height) / atlasSize};
                quad.uvMax = {static_cast<float>(glyph.x + glyph.width) / atlasSize, static_cast<float>(glyph.y) / atlasSize};
                layout.quads.push_back(quad);
            }
            penX += glyph.advance * k;
            previous = glyph.index;
        }
        lines.push_back({firstQuad, penX});
        layout.width = std::max(layout.width, penX);
        if (i >= text.size()) break;
        if (text[i] == '\n') ++i;
        penY -= lineHeight;
    }
    for (std::size_t line = 0; line < lines.size(); ++line) {
        std::size_t end = line + 1 < lines.size() ? lines[line + 1].first : layout.quads.size();
        float shift = -lines[line].second / 2;
        for (std::size_t q = lines[line].first; q < end; ++q) {
            layout.quads[q].min.x += shift;
            layout.quads[q].max.x += shift;
        }
    }
    // Centre the block: the first baseline sits below the top by the ascent.
    layout.height = lineHeight * static_cast<float>(lines.size());
    float top = ascent * k;
    float middle = (top + (penY + descent * k)) / 2;
    for (Quad& quad : layout.quads) {
        quad.min.y -= middle;
        quad.max.y -= middle;
    }
    return layout;
}

FontAtlas::Fitted FontAtlas::LayOutToFit(std::string_view text, float pixels, float width, float height, bool singleLine) {
    auto fits = [&](const Layout& layout, float size) {
        const float lineHeight = (ascent - descent + lineGap) * size / referencePixels;
        const bool oneLine = layout.height <= lineHeight * 1.5f;
        // A little slack: a glyph's edge may pass its advance by a pixel.
        return (width <= 0 || layout.width <= width + 1) && (oneLine || height <= 0 || layout.height <= height + 1);
    };
    Fitted fitted;
    fitted.pixels = pixels;
    fitted.layout = LayOut(text, pixels, singleLine ? 0 : width);
    if (fits(fitted.layout, pixels)) return fitted;
    // Down in steps of a twentieth, so that the text stays as large as its box allows.
    const float smallest = pixels * smallestShare;
    for (float size = pixels * 0.95f; size >= smallest - 0.01f; size -= pixels * 0.05f) {
        Layout layout = LayOut(text, size, singleLine ? 0 : width);
        fitted.layout = std::move(layout);
        fitted.pixels = size;
        if (fits(fitted.layout, size)) return fitted;
    }
    fitted.fits = false;
    return fitted;
}

bool FontAtlas::HasGlyph(int codepoint) const { return stbtt_FindGlyphIndex(&info->font, codepoint) != 0; }

}  // namespace zimbly
