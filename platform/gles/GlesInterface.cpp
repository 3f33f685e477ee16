#include "platform/gles/GlesInterface.h"
#include "platform/gles/GlesProgram.h"

#include "engine/video/VideoBackend.h"

#include "engine/Log.h"
#include "engine/render/PictureFiles.h"
#include "engine/render/UiPictures.h"
#include "platform/gles/MipChain.h"
#include "platform/gles/PngFile.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <optional>
#include <string>

namespace zimbly {

namespace {

const char* const kVertexShader = R"(#version 300 es
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aLocal;
uniform vec2 uScreen;
out vec2 vUv;
out vec2 vLocal;
void main() {
    vUv = aUv;
    vLocal = aLocal;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Colours arrive premultiplied by their alpha, as the pictures are. Each kind of element has its
// own fragment shader on this common start: a uniform choosing between them would cost a software
// renderer the dearest of them everywhere.
const char* const kFragmentStart = R"(#version 300 es
precision highp float;
in vec2 vUv;
in vec2 vLocal;
uniform vec4 uColor;
uniform vec2 uRect;
uniform float uRadius;
uniform float uSoftness;
uniform float uContrast;
uniform sampler2D uTexture;
out vec4 fragColor;
// The distance to the edge of the rounded rectangle, negative inside.
float RoundedDistance() {
    vec2 q = abs(vLocal - uRect * 0.5) - uRect * 0.5 + vec2(uRadius);
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - uRadius;
}
)";

// Indexed by GlesInterface's Mode.
const char* const kFragmentMains[] = {
    // A panel is its colour.
    R"(void main() {
    float inside = clamp(0.5 - RoundedDistance() / uSoftness, 0.0, 1.0);
    fragColor = uColor * inside;
})",
    R"(void main() {
    fragColor = texture(uTexture, vUv) * uColor;
})",
    // Glyph coverage, a little firmer so that small text stays solid.
    R"(void main() {
    float coverage = texture(uTexture, vUv).r;
    fragColor = uColor * clamp(coverage * uContrast, 0.0, 1.0);
})",
    // A ring outside the rounded rectangle: a white line against the edge, then solid colour to
    // a third of its reach, then fading out. The white line shows on a coloured block, the colour
    // on a light box.
    R"(void main() {
    float d = RoundedDistance();
    float solid = uSoftness * 0.4;
    float outer = 1.0 - clamp((d - solid) / (uSoftness - solid), 0.0, 1.0);
    float inner = clamp(d + 0.5, 0.0, 1.0);
    float core = 1.0 - clamp(d - solid * 0.4 + 0.5, 0.0, 1.0);
    fragColor = mix(uColor, vec4(uColor.a), core) * outer * inner;
})",
    // A picture from a file is cut to the same rounded card as a panel.
    R"(void main() {
    float inside = clamp(0.5 - RoundedDistance() / uSoftness, 0.0, 1.0);
    fragColor = (texture(uTexture, vUv) * uColor) * inside;
})",
    // The inside of a panel, away from its edge.
    R"(void main() {
    fragColor = uColor;
})",
};
// Lays the interface's layer over the frame: its own texel at each pixel, already premultiplied.
const char* const kCompositeFragmentShader = R"(#version 300 es
precision highp float;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texelFetch(uTexture, ivec2(gl_FragCoord.xy), 0);
}
)";

// The layer is laid over the screen in squares of this many pixels, only those it draws in.
constexpr int kLayerCell = 32;

constexpr const char* kModeNames[] = {"interface (panel)", "interface (picture)", "interface (text)",
                                      "interface (outline)", "interface (picture file)", "interface (flat)"};

// A badge lighter than this shows its symbol in kDarkSymbol instead of white.
constexpr float kLightBadge = 0.85f;
constexpr Color kDarkSymbol = Color::FromBytes(50, 45, 60);

Color Premultiplied(Color c) {
    float a = std::clamp(c.a, 0.0f, 1.0f);
    return {c.r * a, c.g * a, c.b * a, a};
}

}  // namespace

Result<std::unique_ptr<GlesInterface>> GlesInterface::Create(const std::filesystem::path& fontFile) {
    std::unique_ptr<GlesInterface> ui = Load(fontFile);
    Status compiled = ui->Compile();
    if (!compiled) return Result<std::unique_ptr<GlesInterface>>::Failure(compiled.error());
    return ui;
}

std::unique_ptr<GlesInterface> GlesInterface::Load(const std::filesystem::path& fontFile) {
    std::unique_ptr<GlesInterface> ui(new GlesInterface());
    auto font = FontAtlas::Load(fontFile);
    if (font) {
        ui->font = std::move(*font);
    } else {
        Log::Warning("Interface: no font, texts are not drawn (" + font.error() + ")");
    }
    return ui;
}

float GlesInterface::AtlasMetrics::Width(std::string_view text, float height) {
    if (!owner.font || height <= 0) return estimate.Width(text, height);
    return owner.font->LayOut(text, height).width;
}

GlesInterface::~GlesInterface() {
    for (auto& [name, texture] : pictureTextures) glDeleteTextures(1, &texture);
    for (auto& [name, picture] : filePictures) {
        if (picture.texture) glDeleteTextures(1, &picture.texture);
    }
    if (fontTexture) glDeleteTextures(1, &fontTexture);
    if (videoTexture) glDeleteTextures(1, &videoTexture);
    if (vertexBuffer) glDeleteBuffers(1, &vertexBuffer);
    if (vertexArray) glDeleteVertexArrays(1, &vertexArray);
    if (compositeBuffer) glDeleteBuffers(1, &compositeBuffer);
    if (compositeArray) glDeleteVertexArrays(1, &compositeArray);
    if (layer.framebuffer) glDeleteFramebuffers(1, &layer.framebuffer);
    if (layer.texture) glDeleteTextures(1, &layer.texture);
    for (const Program& p : programs) {
        if (p.id) glDeleteProgram(p.id);
    }
    if (composite.id) glDeleteProgram(composite.id);
}

Status GlesInterface::Compile() {
    for (int mode = 0; mode < kModes; ++mode) {
        std::string fragment = std::string(kFragmentStart) + kFragmentMains[mode];
        Result<GLuint> linked = LinkShaderProgram(kVertexShader, fragment.c_str(), kModeNames[mode]);
        if (!linked) return Status::Failure(linked.error());
        Program& p = programs[mode];
        p.id = *linked;
        p.uScreen = glGetUniformLocation(p.id, "uScreen");
        p.uColor = glGetUniformLocation(p.id, "uColor");
        p.uRect = glGetUniformLocation(p.id, "uRect");
        p.uRadius = glGetUniformLocation(p.id, "uRadius");
        p.uContrast = glGetUniformLocation(p.id, "uContrast");
        p.uSoftness = glGetUniformLocation(p.id, "uSoftness");
    }

    Result<GLuint> linked = LinkShaderProgram(kVertexShader, kCompositeFragmentShader, "interface (layer)");
    if (!linked) return Status::Failure(linked.error());
    composite.id = *linked;
    composite.uScreen = glGetUniformLocation(composite.id, "uScreen");

    for (auto [array, buffer] : {std::pair{&vertexArray, &vertexBuffer}, std::pair{&compositeArray, &compositeBuffer}}) {
        glGenVertexArrays(1, array);
        glGenBuffers(1, buffer);
        glBindVertexArray(*array);
        glBindBuffer(GL_ARRAY_BUFFER, *buffer);
        const GLsizei stride = sizeof(Vertex);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, x)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, u)));
        glEnableVertexAttribArray(2);
        glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<const void*>(offsetof(Vertex, lx)));
    }
    glBindVertexArray(0);
    return Success();
}

void GlesInterface::MakeLayerTarget(int width, int height) {
    if (!layer.framebuffer) {
        glGenFramebuffers(1, &layer.framebuffer);
        glGenTextures(1, &layer.texture);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, layer.framebuffer);
    if (width == layer.width && height == layer.height) return;
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, layer.texture, 0);
    layer.width = width;
    layer.height = height;
    layer.drawn = false;
    if (!layer.unavailable && glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        // Drawn straight over the world every frame rather than not at all.
        Log::Warning("Interface: no layer of its own to draw into; drawn again every frame");
        layer.unavailable = true;
    }
}

bool GlesInterface::LayerHolds(int width, int height) const {
    if (!layer.drawn || texturesChanged || width != layer.width || height != layer.height) return false;
    if (layer.commands != commands || layer.vertices.size() != frameVertices.size()) return false;
    return frameVertices.empty() ||
           std::memcmp(layer.vertices.data(), frameVertices.data(), frameVertices.size() * sizeof(Vertex)) == 0;
}

void GlesInterface::DrawLayer(int width, int height) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    MakeLayerTarget(width, height);
    if (layer.unavailable) {
        glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        Flush(width, height);
        return;
    }
    glViewport(0, 0, width, height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    Flush(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));

    layer.vertices = frameVertices;
    layer.commands = commands;
    layer.drawn = true;
    // The cells each command's triangles reach, and those a solid flat rectangle covers whole
    // (they hold the interface alone, whatever was drawn over them after), joined along each row
    // into strips: the solid ones are laid without blending, which lets a software renderer drop
    // the world's work under them.
    const int across = (width + kLayerCell - 1) / kLayerCell, up = (height + kLayerCell - 1) / kLayerCell;
    enum : char { kEmpty = 0, kUsed = 1, kSolid = 2 };
    std::vector<char> cells(static_cast<std::size_t>(across) * static_cast<std::size_t>(up), kEmpty);
    auto at = [&](int i, int j) -> char& { return cells[static_cast<std::size_t>(j * across + i)]; };
    auto cell = [](float pixel, int count) { return std::clamp(static_cast<int>(std::floor(pixel / kLayerCell)), 0, count - 1); };
    for (const Command& command : commands) {
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (int i = command.first; i < command.first + command.count; ++i) {
            const Vertex& v = frameVertices[static_cast<std::size_t>(i)];
            x0 = std::min(x0, v.x);
            y0 = std::min(y0, v.y);
            x1 = std::max(x1, v.x);
            y1 = std::max(y1, v.y);
        }
        if (!(x1 >= x0 && y1 >= y0)) continue;
        // A pixel is reached when its centre is inside; one cell more either way is plenty.
        for (int j = cell(y0 - 1, up); j <= cell(y1 + 1, up); ++j) {
            for (int i = cell(x0 - 1, across); i <= cell(x1 + 1, across); ++i) {
                if (at(i, j) == kEmpty) at(i, j) = kUsed;
            }
        }
        if (command.mode != FlatMode || command.colour.a < 1) continue;
        // Each two triangles of a flat command make one upright rectangle, unless it is turned.
        for (int q = command.first; q + 6 <= command.first + command.count; q += 6) {
            float qx0 = 1e30f, qy0 = 1e30f, qx1 = -1e30f, qy1 = -1e30f;
            bool upright = true;
            for (int k = q; k < q + 6; ++k) {
                const Vertex& v = frameVertices[static_cast<std::size_t>(k)];
                qx0 = std::min(qx0, v.x);
                qy0 = std::min(qy0, v.y);
                qx1 = std::max(qx1, v.x);
                qy1 = std::max(qy1, v.y);
            }
            for (int k = q; k < q + 6; ++k) {
                const Vertex& v = frameVertices[static_cast<std::size_t>(k)];
                upright = upright && (v.x == qx0 || v.x == qx1) && (v.y == qy0 || v.y == qy1);
            }
            if (!upright) continue;
            // The cells wholly within the rectangle.
            const int i0 = static_cast<int>(std::ceil(qx0 / kLayerCell)), j0 = static_cast<int>(std::ceil(qy0 / kLayerCell));
            const int i1 = static_cast<int>(std::floor(qx1 / kLayerCell)), j1 = static_cast<int>(std::floor(qy1 / kLayerCell));
            for (int j = std::max(j0, 0); j < std::min(j1, up); ++j) {
                for (int i = std::max(i0, 0); i < std::min(i1, across); ++i) {
                    if ((i + 1) * kLayerCell <= width && (j + 1) * kLayerCell <= height) at(i, j) = kSolid;
                }
            }
        }
    }
    // Each run of cells of a kind in a row is a rectangle, grown upwards while the row above has
    // the same run: a solid area becomes a few large rectangles, whose whole tiles a software
    // renderer lays without looking at what lies under them.
    layer.covered.clear();
    layer.solidCount = 0;
    struct Strip {
        int left, right, bottom, top;
    };
    for (char kind : {kSolid, kUsed}) {
        std::vector<Strip> strips, open;
        for (int j = 0; j < up; ++j) {
            std::vector<Strip> row;
            for (int i = 0; i < across;) {
                if (at(i, j) != kind) {
                    ++i;
                    continue;
                }
                int end = i;
                while (end < across && at(end, j) == kind) ++end;
                row.push_back({i, end, j, j + 1});
                i = end;
            }
            for (Strip& strip : row) {
                auto below = std::find_if(open.begin(), open.end(),
                                          [&](const Strip& s) { return s.left == strip.left && s.right == strip.right; });
                if (below != open.end()) {
                    strip.bottom = below->bottom;
                    open.erase(below);
                }
            }
            strips.insert(strips.end(), open.begin(), open.end());
            open = std::move(row);
        }
        strips.insert(strips.end(), open.begin(), open.end());
        for (const Strip& strip : strips) {
            const float left = static_cast<float>(strip.left * kLayerCell);
            const float right = static_cast<float>(std::min(strip.right * kLayerCell, width));
            const float bottom = static_cast<float>(strip.bottom * kLayerCell);
            const float top = static_cast<float>(std::min(strip.top * kLayerCell, height));
            const Vertex a{left, bottom, 0, 0, 0, 0}, b{right, bottom, 0, 0, 0, 0}, c{right, top, 0, 0, 0, 0},
                d{left, top, 0, 0, 0, 0};
            layer.covered.insert(layer.covered.end(), {a, b, c, a, c, d});
        }
        if (kind == kSolid) layer.solidCount = static_cast<int>(layer.covered.size());
    }
    glBindBuffer(GL_ARRAY_BUFFER, compositeBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(layer.covered.size() * sizeof(Vertex)), layer.covered.data(),
                 GL_STATIC_DRAW);
}

void GlesInterface::Composite(int width, int height) {
    if (layer.covered.empty()) return;
    glUseProgram(composite.id);
    glUniform2f(composite.uScreen, static_cast<float>(width), static_cast<float>(height));
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    glBindVertexArray(compositeArray);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (layer.solidCount > 0) {
        glDisable(GL_BLEND);
        glDrawArrays(GL_TRIANGLES, 0, layer.solidCount);
    }
    glEnable(GL_BLEND);
    glDrawArrays(GL_TRIANGLES, layer.solidCount, static_cast<GLsizei>(layer.covered.size()) - layer.solidCount);
    glBindVertexArray(0);
    // The layer is drawn into again later: it must not stay where a program could sample it.
    glBindTexture(GL_TEXTURE_2D, 0);
}

void GlesInterface::WarmUp() {
    const Vertex triangle[3] = {{0, 0, 0, 0, 0, 0}, {1, 0, 1, 0, 1, 0}, {0, 1, 0, 1, 0, 1}};
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STREAM_DRAW);
    // Textures of the kinds the frames bind: glyphs in one channel from blended levels, pictures
    // in four from the nearest level.
    unsigned textures[2] = {0, 0};
    glGenTextures(2, textures);
    const std::uint8_t texel[4] = {255, 255, 255, 255};
    glBindTexture(GL_TEXTURE_2D, textures[0]);
    UploadMipmapped(GL_R8, GL_RED, 1, 1, 1, texel);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    UploadMipmapped(GL_RGBA8, GL_RGBA, 4, 1, 1, texel, Levels::Nearest);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The layer over the frame's framebuffer; the elements into the layer, whose pixel format
    // is its own.
    glUseProgram(composite.id);
    glUniform2f(composite.uScreen, 1, 1);
    glBindTexture(GL_TEXTURE_2D, textures[1]);
    for (bool blend : {true, false}) {
        if (blend) {
            glEnable(GL_BLEND);
        } else {
            glDisable(GL_BLEND);
        }
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    glEnable(GL_BLEND);
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLint viewport[4] = {0, 0, 1, 1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    MakeLayerTarget(1, 1);
    glViewport(0, 0, 1, 1);
    for (int mode = 0; mode < kModes; ++mode) {
        const Program& p = programs[mode];
        glUseProgram(p.id);
        glUniform2f(p.uScreen, 1, 1);
        glUniform4f(p.uColor, 0, 0, 0, 0);
        glBindTexture(GL_TEXTURE_2D, mode == TextMode ? textures[0] : textures[1]);
        // Flat elements are drawn unblended where they are solid (Flush).
        for (bool blend : {true, false}) {
            if (!blend && mode != FlatMode) continue;
            if (blend) {
                glEnable(GL_BLEND);
            } else {
                glDisable(GL_BLEND);
            }
            glDrawArrays(GL_TRIANGLES, 0, 3);
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(2, textures);
    glUseProgram(0);
    glBindVertexArray(0);
}

void GlesInterface::Submit(const std::vector<Vertex>& vertices, Mode mode, Color colour, unsigned texture) {
    if (vertices.empty()) return;
    Command command;
    command.mode = mode;
    command.colour = Premultiplied(colour);
    command.texture = texture;
    command.shape = shape;
    command.first = static_cast<int>(frameVertices.size());
    command.count = static_cast<int>(vertices.size());
    frameVertices.insert(frameVertices.end(), vertices.begin(), vertices.end());
    commands.push_back(command);
}

void GlesInterface::SubmitRounded(const Vertex (&quad)[4], const std::optional<Grid>& grid, Mode mode,
                                  std::optional<Mode> crossMode, Color colour, unsigned texture) {
    if (!grid) {
        Submit({quad[0], quad[1], quad[2], quad[0], quad[2], quad[3]}, mode, colour, texture);
        return;
    }
    // Every value is affine over the parallelogram, so each grid point carries what the whole
    // quad would have given it; neighbouring cells share their corners exactly, leaving no gaps.
    auto at = [&](float s, float t) {
        auto mix = [&](float Vertex::*field) {
            return quad[0].*field + s * (quad[1].*field - quad[0].*field) + t * (quad[3].*field - quad[0].*field);
        };
        return Vertex{mix(&Vertex::x), mix(&Vertex::y), mix(&Vertex::u), mix(&Vertex::v), mix(&Vertex::lx), mix(&Vertex::ly)};
    };
    Vertex points[6][6];
    for (int j = 0; j < 6; ++j) {
        for (int i = 0; i < 6; ++i) points[j][i] = at(grid->across[static_cast<std::size_t>(i)], grid->up[static_cast<std::size_t>(j)]);
    }
    std::vector<Vertex> edge, cross;
    edge.reserve(20 * 6);
    cross.reserve(5 * 6);
    for (int j = 0; j < 5; ++j) {
        for (int i = 0; i < 5; ++i) {
            bool inCross = (i == 2 && j >= 1 && j <= 3) || (j == 2 && i >= 1 && i <= 3);
            std::vector<Vertex>& into = inCross ? cross : edge;
            const Vertex &a = points[j][i], &b = points[j][i + 1], &c = points[j + 1][i + 1], &d = points[j + 1][i];
            into.insert(into.end(), {a, b, c, a, c, d});
        }
    }
    Submit(edge, mode, colour, texture);
    if (crossMode) Submit(cross, *crossMode, colour, texture);
}

void GlesInterface::Flush(int width, int height) {
    if (font && font->Version() != fontVersion && fontTexture) {
        // Once a frame, after every text of it has added its glyphs. Reduced levels keep small
        // text smooth; the glyphs' padding keeps them apart there.
        glBindTexture(GL_TEXTURE_2D, fontTexture);
        UploadMipmapped(GL_R8, GL_RED, 1, FontAtlas::atlasSize, FontAtlas::atlasSize, font->Pixels().data());
        fontVersion = font->Version();
    }
    if (commands.empty()) return;
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    // The whole frame's vertices in one upload: a buffer filled again between draws would make a
    // software renderer finish the draws before it first.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(frameVertices.size() * sizeof(Vertex)), frameVertices.data(),
                 GL_STREAM_DRAW);
    for (const Program& p : programs) {
        glUseProgram(p.id);
        glUniform2f(p.uScreen, static_cast<float>(width), static_cast<float>(height));
    }
    int current = -1;
    bool blending = true;
    for (const Command& command : commands) {
        const Program& p = programs[command.mode];
        if (command.mode != current) {
            glUseProgram(p.id);
            current = command.mode;
        }
        const Color& c = command.colour;
        glUniform4f(p.uColor, c.r, c.g, c.b, c.a);
        if (command.mode == PanelMode || command.mode == OutlineMode || command.mode == FileMode) {
            glUniform2f(p.uRect, command.shape.width, command.shape.height);
            glUniform1f(p.uRadius, command.shape.radius);
            glUniform1f(p.uSoftness, command.shape.softness);
        }
        if (command.mode == TextMode) glUniform1f(p.uContrast, command.shape.contrast);
        // A solid flat colour replaces what is below it: blending it would give the same pixels.
        bool blend = !(command.mode == FlatMode && c.a >= 1);
        if (blend != blending) {
            if (blend) {
                glEnable(GL_BLEND);
            } else {
                glDisable(GL_BLEND);
            }
            blending = blend;
        }
        glBindTexture(GL_TEXTURE_2D, command.texture);
        glDrawArrays(GL_TRIANGLES, command.first, command.count);
    }
    glBindVertexArray(0);
}

float GlesInterface::CornerRadius(float width, float height) const {
    // A fifth of the shorter side, at most a thumb's width at this scale.
    return std::min(0.2f * std::min(width, height), 22 * list.Space().scale);
}

void GlesInterface::DrawShadow(const UiItem& item, float width, float height, float radius, bool underSolid) {
    const auto& c = item.corners;
    Vector2 across = (c[1] - c[0]) / width, up = (c[3] - c[0]) / height;
    float soft = std::max(6.0f, 10 * list.Space().scale), grow = soft * 0.5f, lift = 0.35f * soft;
    Vector2 drop = up * -lift;
    float w = width + 2 * grow, h = height + 2 * grow;
    shape = {w, h, radius + grow, soft, 1};
    auto corner = [&](Vector2 at, float lx, float ly) { return Vertex{at.x, at.y, 0, 0, lx, ly}; };
    Vector2 a = c[0] - across * grow - up * grow + drop, b = c[1] + across * grow - up * grow + drop;
    Vector2 d = c[2] + across * grow + up * grow + drop, e = c[3] - across * grow + up * grow + drop;
    Vertex quad[4] = {corner(a, 0, 0), corner(b, w, 0), corner(d, w, h), corner(e, 0, h)};
    // Under a solid panel's inside the shadow would only be painted over: the panel's grid, in
    // the shadow's own quad, leaves it out there.
    std::optional<Grid> hidden;
    if (std::optional<Grid> inside = PanelInside(width, height, radius); inside && underSolid) {
        hidden = Grid{};
        for (std::size_t k = 0; k < 6; ++k) {
            hidden->across[k] = (grow + inside->across[k] * width) / w;
            hidden->up[k] = (grow + lift + inside->up[k] * height) / h;
        }
        hidden->across.front() = hidden->up.front() = 0;
        hidden->across.back() = hidden->up.back() = 1;
    }
    SubmitRounded(quad, hidden, PanelMode, std::nullopt, {0, 0, 0, 0.18f}, 0);
}

std::optional<GlesInterface::Grid> GlesInterface::PanelInside(float width, float height, float radius) {
    // A pixel further than the corner radius and one more from two edges, or one pixel from
    // the edges between the corners, is wholly inside the rounded rectangle (its soft edge
    // reaches half a pixel in).
    const float edge = 1, corner = radius + 1;
    if (2 * corner >= width || 2 * corner >= height) return std::nullopt;
    auto cuts = [&](float side) {
        return std::array<float, 6>{0, edge / side, corner / side, 1 - corner / side, 1 - edge / side, 1};
    };
    return Grid{cuts(width), cuts(height)};
}

void GlesInterface::DrawPanel(const UiItem& item, Color colour) {
    const auto& c = item.corners;
    float width = Vector2::Distance(c[0], c[1]), height = Vector2::Distance(c[0], c[3]);
    if (width < 0.5f || height < 0.5f) return;
    float radius = CornerRadius(width, height);
    // A solid panel lies on the screen like a card: a soft shadow a little below it. (Under a
    // see-through panel the shadow would grey the panel itself.)
    if (item.shadow && colour.a >= 0.95f) DrawShadow(item, width, height, radius, colour.a >= 1);
    shape = {width, height, radius, 1, 1};
    Vertex quad[4] = {{c[0].x, c[0].y, 0, 0, 0, 0}, {c[1].x, c[1].y, 0, 0, width, 0},
                      {c[2].x, c[2].y, 0, 0, width, height}, {c[3].x, c[3].y, 0, 0, 0, height}};
    SubmitRounded(quad, PanelInside(width, height, radius), PanelMode, FlatMode, colour, 0);
}

std::vector<GlesInterface::Vertex> GlesInterface::TexturedQuad(const UiItem& item) {
    const auto& c = item.corners;
    const auto& t = item.uvs;
    Vertex v[4];
    for (std::size_t i = 0; i < 4; ++i) v[i] = Vertex{c[i].x, c[i].y, t[i].x, t[i].y, 0, 0};
    return {v[0], v[1], v[2], v[0], v[2], v[3]};
}

void GlesInterface::DrawOutline(const UiItem& item) {
    const auto& c = item.corners;
    float width = Vector2::Distance(c[0], c[1]), height = Vector2::Distance(c[0], c[3]);
    float reach = item.outlinePixels;
    if (width < 0.5f || height < 0.5f || reach < 0.5f) return;
    // The same rounding as the panels', so the ring hugs a panel's corners.
    float radius = std::min(0.2f * std::min(width, height), 22 * list.Space().scale);
    Vector2 across = (c[1] - c[0]) / width, up = (c[3] - c[0]) / height;
    shape = {width, height, radius, reach, 1};
    auto corner = [&](Vector2 at, float lx, float ly) { return Vertex{at.x, at.y, 0, 0, lx, ly}; };
    Vertex a = corner(c[0] - across * reach - up * reach, -reach, -reach);
    Vertex b = corner(c[1] + across * reach - up * reach, width + reach, -reach);
    Vertex d = corner(c[2] + across * reach + up * reach, width + reach, height + reach);
    Vertex e = corner(c[3] - across * reach + up * reach, -reach, height + reach);
    Submit({a, b, d, a, d, e}, OutlineMode, item.color, 0);
}

unsigned GlesInterface::TextureFor(const std::string& name) {
    auto found = pictureTextures.find(name);
    if (found != pictureTextures.end()) return found->second;
    const UiPicture* picture = FindUiPicture(name);
    if (!picture) return 0;
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    // The interface's pictures are drawn at sizes near one of their levels (a badge of 128
    // pixels at about 64): the nearest level alone looks the same at half the sampling.
    UploadMipmapped(GL_RGBA8, GL_RGBA, 4, picture->width, picture->size, picture->rgba.data(), Levels::Nearest);
    pictureTextures.emplace(name, texture);
    return texture;
}

const GlesInterface::FilePicture* GlesInterface::FilePictureFor(const std::string& name) {
    auto found = filePictures.find(name);
    if (found != filePictures.end()) return found->second.texture ? &found->second : nullptr;
    std::optional<std::filesystem::path> file = PictureFiles::Find(name);
    if (!file) return nullptr;
    // Read once: a file that fails is remembered as failed (texture 0), so it is reported once
    // and not read again every frame.
    FilePicture& picture = filePictures[name];
    Result<PngImage> image = ReadPng(*file);
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (image && (image->width > maxSide || image->height > maxSide)) {
        image = Result<PngImage>::Failure("PNG " + file->string() + ": larger than this screen's textures (" +
                                          std::to_string(maxSide) + " pixels a side)");
    }
    if (!image) {
        Log::Warning("Interface: the picture \"" + name + "\" cannot be read (" + image.error() + "); drawn as a plain panel");
        return nullptr;
    }
    // The interface blends premultiplied colours.
    picture.opaque = true;
    for (std::size_t i = 0; i < image->rgba.size(); i += 4) {
        const unsigned alpha = image->rgba[i + 3];
        picture.opaque = picture.opaque && alpha == 255;
        for (std::size_t k = 0; k < 3; ++k) {
            image->rgba[i + k] = static_cast<std::uint8_t>((image->rgba[i + k] * alpha + 127) / 255);
        }
    }
    picture.width = image->width;
    picture.height = image->height;
    glGenTextures(1, &picture.texture);
    glBindTexture(GL_TEXTURE_2D, picture.texture);
    UploadMipmapped(GL_RGBA8, GL_RGBA, 4, picture.width, picture.height, image->rgba.data(), Levels::Nearest);
    return &picture;
}

void GlesInterface::DrawFilePicture(const UiItem& item, const FilePicture& picture) {
    const auto& c = item.corners;
    float width = Vector2::Distance(c[0], c[1]), height = Vector2::Distance(c[0], c[3]);
    if (width < 0.5f || height < 0.5f) return;
    // The picture covers the whole rectangle with its own proportions: what does not fit is cut
    // off evenly at both ends, so a picture of another shape is neither squashed nor framed by
    // empty bands.
    float pictureAspect = static_cast<float>(picture.width) / static_cast<float>(picture.height);
    float rectAspect = width / height;
    float u0 = 0, u1 = 1, v0 = 0, v1 = 1;
    if (pictureAspect > rectAspect) {
        float shown = rectAspect / pictureAspect;
        u0 = (1 - shown) / 2;
        u1 = u0 + shown;
    } else {
        float shown = pictureAspect / rectAspect;
        v0 = (1 - shown) / 2;
        v1 = v0 + shown;
    }
    float radius = CornerRadius(width, height);
    // A see-through picture would show its shadow through itself.
    if (picture.opaque && item.color.a >= 0.95f) DrawShadow(item, width, height, radius, item.color.a >= 1);
    shape = {width, height, radius, 1, 1};
    // Picture rows run from the top, so the top edge samples the smaller v.
    Vertex quad[4] = {{c[0].x, c[0].y, u0, v1, 0, 0}, {c[1].x, c[1].y, u1, v1, width, 0},
                      {c[2].x, c[2].y, u1, v0, width, height}, {c[3].x, c[3].y, u0, v0, 0, height}};
    SubmitRounded(quad, PanelInside(width, height, radius), FileMode, PictureMode, item.color, picture.texture);
}

void GlesInterface::DrawPicture(const UiItem& item) {
    unsigned texture = TextureFor(item.name);
    if (!texture) {
        // A name that is no drawn picture may be a picture file; a file that could not be read
        // has been reported already.
        if (PictureFiles::Find(item.name)) {
            if (const FilePicture* picture = FilePictureFor(item.name)) {
                DrawFilePicture(item, *picture);
            } else {
                DrawPanel(item, item.color);
            }
            return;
        }
        if (reportedPictures.insert(item.name).second) {
            Log::Error("Interface: no picture named \"" + item.name + "\"; drawn as a plain panel (register it with "
                       "RegisterUiPicture, or its file with PictureFiles, at start-up)");
        }
        DrawPanel(item, item.color);
        return;
    }
    Color tint = item.color;
    if (FindUiPicture(item.name)->badge) {
        // A badge: the image's colour as a rounded square, the white symbol on it. On a square
        // that is lit up (white while it is highlighted) the symbol turns dark so it still reads.
        DrawPanel(item, item.color);
        const float light = 0.3f * item.color.r + 0.59f * item.color.g + 0.11f * item.color.b;
        tint = light > kLightBadge ? Color{kDarkSymbol.r, kDarkSymbol.g, kDarkSymbol.b, item.color.a}
                                   : Color{1, 1, 1, item.color.a};
    }
    Submit(TexturedQuad(item), PictureMode, tint, texture);
}

void GlesInterface::DrawVideo(const UiItem& item) {
    const VideoPicture& picture = *item.video;
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() < static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4) {
        DrawPanel(item, item.color);
        return;
    }
    if (!videoTexture) {
        glGenTextures(1, &videoTexture);
        glBindTexture(GL_TEXTURE_2D, videoTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    glBindTexture(GL_TEXTURE_2D, videoTexture);
    // Each decoded frame is uploaded once; a paused video draws the texture it already has.
    if (&picture != videoShown || picture.version != videoVersion) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        if (picture.width != videoWidth || picture.height != videoHeight) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, picture.width, picture.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
            videoWidth = picture.width;
            videoHeight = picture.height;
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, picture.width, picture.height, GL_RGBA, GL_UNSIGNED_BYTE, picture.rgba.data());
        }
        videoShown = &picture;
        videoVersion = picture.version;
        texturesChanged = true;
    }
    Submit(TexturedQuad(item), PictureMode, item.color, videoTexture);
}

bool GlesInterface::ClipGlyph(Vertex& low, Vertex& high, Vector2 clipMin, Vector2 clipMax) {
    // An upright glyph from its lower-left corner `low` to its upper-right `high`: each side
    // beyond the clip moves in, its texture coordinate with it.
    auto cut = [](float& from, float& to, float& uFrom, float& uTo, float lowest, float highest) {
        if (to <= lowest || from >= highest || to <= from) return false;
        const float span = to - from, uSpan = uTo - uFrom;
        if (from < lowest) {
            uFrom += uSpan * (lowest - from) / span;
            from = lowest;
        }
        if (to > highest) {
            uTo -= uSpan * (to - highest) / span;
            to = highest;
        }
        return true;
    };
    return cut(low.x, high.x, low.u, high.u, clipMin.x, clipMax.x) && cut(low.y, high.y, low.v, high.v, clipMin.y, clipMax.y);
}

void GlesInterface::DrawLabel(const UiItem& item) {
    if (!font || item.fontPixels < 1) return;
    // A text longer than its rectangle wraps onto more lines rather than spilling out of it, and
    // is drawn smaller when even so it does not fit (a single-line label, a text field's, is cut
    // to its clip instead).
    const float boxWidth = Vector2::Distance(item.corners[0], item.corners[1]);
    const float boxHeight = Vector2::Distance(item.corners[0], item.corners[3]);
    FontAtlas::Layout layout = item.singleLine ? font->LayOut(item.text, item.fontPixels)
                                               : font->LayOutToFit(item.text, item.fontPixels, boxWidth, boxHeight).layout;
    // The glyphs this text added reach the texture once the frame's texts are all laid out (Flush).
    if (!fontTexture) glGenTextures(1, &fontTexture);
    const auto& c = item.corners;
    Vector2 centre = (c[0] + c[1] + c[2] + c[3]) / 4;
    // The text follows the rectangle's own axes, so a turned element turns its label too.
    Vector2 across = (c[1] - c[0]).Normalized(), up = (c[3] - c[0]).Normalized();
    if (across == Vector2::zero()) across = {1, 0};
    if (up == Vector2::zero()) up = {0, 1};
    auto place = [&](float x, float y, float u, float v) {
        Vector2 p = centre + across * x + up * y;
        return Vertex{p.x, p.y, u, v, 0, 0};
    };
    std::vector<Vertex> vertices;
    vertices.reserve(layout.quads.size() * 6);
    for (const FontAtlas::Quad& q : layout.quads) {
        Vertex a = place(q.min.x, q.min.y, q.uvMin.x, q.uvMin.y), b = place(q.max.x, q.min.y, q.uvMax.x, q.uvMin.y);
        Vertex d = place(q.max.x, q.max.y, q.uvMax.x, q.uvMax.y), e = place(q.min.x, q.max.y, q.uvMin.x, q.uvMax.y);
        if (item.clipped && !ClipGlyph(a, d, item.clipMin, item.clipMax)) continue;
        if (item.clipped) {
            b = {d.x, a.y, d.u, a.v, 0, 0};
            e = {a.x, d.y, a.u, d.v, 0, 0};
        }
        vertices.insert(vertices.end(), {a, b, d, a, d, e});
    }
    // Reduced glyphs lose contrast at their edges; a firmer coverage gives it back.
    shape.contrast = item.fontPixels < FontAtlas::referencePixels * 0.6f ? 1.25f : 1.1f;
    Submit(vertices, TextMode, item.color, fontTexture);
}

void GlesInterface::Draw(Engine& engine, int width, int height) {
    list.Build(engine, width, height);
    frameVertices.clear();
    commands.clear();
    texturesChanged = false;
    if (list.Items().empty()) {
        layer.drawn = false;
        layer.covered.clear();
        return;
    }
    glActiveTexture(GL_TEXTURE0);
    for (const UiItem& item : list.Items()) {
        switch (item.kind) {
            case UiItem::Kind::Panel: DrawPanel(item, item.color); break;
            case UiItem::Kind::Picture: DrawPicture(item); break;
            case UiItem::Kind::Label: DrawLabel(item); break;
            case UiItem::Kind::Video: DrawVideo(item); break;
            case UiItem::Kind::Outline: DrawOutline(item); break;
        }
    }
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // New glyphs reach the font's texture in Flush, and the layer must be drawn with them.
    if (font && fontTexture && font->Version() != fontVersion) texturesChanged = true;
    if (layer.unavailable) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        Flush(width, height);
    } else {
        if (!LayerHolds(width, height)) DrawLayer(width, height);
        Composite(width, height);
    }
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

}  // namespace zimbly
