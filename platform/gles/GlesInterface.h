#pragma once

#include "engine/FontMetrics.h"
#include "engine/Result.h"
#include "engine/ui/UiList.h"
#include "platform/gles/FontAtlas.h"

#include <filesystem>
#include <array>
#include <map>
#include <optional>
#include <memory>
#include <set>
#include <string>
#include <cstdint>
#include <vector>

namespace zimbly {

class Engine;

// Draws the interface over the 3D view with OpenGL ES 3.0: rounded panels (an exact distance to
// the rounded edge, so they stay smooth on a software renderer), the pictures of engine/render's
// UiPictures (badges on a rounded square of the image's colour), the picture files of its
// PictureFiles (read once, cut to a rounded card), the rings of Outlines and text in the rounded
// font.
// Everything blends with premultiplied alpha, in the UiList's order. A frame's vertices go to the
// driver in one upload and each kind of element has a program of its own; the inside of a rounded
// panel, where its edge plays no part, is drawn flat, and a solid panel's shadow only where the
// panel leaves it visible. The elements are drawn into a layer of their own (a texture the size of
// the screen), again only when something of them changed since the frame before; each frame lays
// that layer over the world where it holds anything, a single texel read a pixel where the
// elements cost a software renderer many. Needs a current context.
class GlesInterface {
public:
    // Without a readable font the interface still draws, only without text (logged once).
    static Result<std::unique_ptr<GlesInterface>> Create(const std::filesystem::path& fontFile);
    // The font only, without a context; Compile must follow, with one, before the first Draw.
    static std::unique_ptr<GlesInterface> Load(const std::filesystem::path& fontFile);
    Status Compile();
    ~GlesInterface();

    void Draw(Engine& engine, int width, int height);
    // The widths its font draws texts at, for the engine's text fields (Engine::SetFontMetrics).
    FontMetrics& Metrics() { return metrics; }
    // Draws one triangle of each kind of element, in each blending a frame uses, into the
    // framebuffer bound (its 1 x 1 corner at the viewport set): a software renderer builds the
    // code for a program and a state on its first draw, and the first frame is spared it.
    void WarmUp();
    const UiList& LastFrame() const { return list; }

private:
    struct Vertex {
        float x, y;    // screen pixels
        float u, v;    // texture coordinates
        float lx, ly;  // pixels within the panel, for its rounded corners
    };
    enum Mode { PanelMode = 0, PictureMode = 1, TextMode = 2, OutlineMode = 3, FileMode = 4, FlatMode = 5 };
    static constexpr int kModes = 6;
    struct Program {
        unsigned id = 0;
        int uScreen = -1, uColor = -1, uRect = -1, uRadius = -1, uSoftness = -1, uContrast = -1;
    };
    // The rounded-rectangle values of the elements submitted next (a shadow, a panel, a ring).
    struct Shape {
        float width = 0, height = 0, radius = 0, softness = 1, contrast = 1;
        bool operator==(const Shape&) const = default;
    };
    // One draw of the frame, over its vertices in the frame's buffer.
    struct Command {
        Mode mode = PanelMode;
        Color colour;  // premultiplied
        unsigned texture = 0;
        Shape shape;
        int first = 0, count = 0;
        bool operator==(const Command&) const = default;
    };
    // The interface drawn alone, premultiplied over transparent black, and what it was drawn from.
    struct Layer {
        unsigned framebuffer = 0, texture = 0;
        int width = 0, height = 0;
        bool drawn = false;
        // The driver could not draw into one: the interface is drawn over the world directly.
        bool unavailable = false;
        std::vector<Vertex> vertices;
        std::vector<Command> commands;
        // Screen rectangles (in whole cells) that the layer holds anything in, as triangles: first
        // the `solidCount` corners of those it covers whole, then the others.
        std::vector<Vertex> covered;
        int solidCount = 0;
    };
    // A picture read from its file (engine/render/PictureFiles.h); texture 0 when it could not be.
    struct FilePicture {
        unsigned texture = 0;
        int width = 0, height = 0;
        bool opaque = false;
    };

    // Where a rounded rectangle's edge plays a part: five cuts across and five up (fractions of
    // its quad, from 0 to 1) make a 5 x 5 grid whose middle cross (the centre cell and the four
    // beside it) lies wholly inside the rounded rectangle.
    struct Grid {
        std::array<float, 6> across, up;
    };

    GlesInterface() = default;
    float CornerRadius(float width, float height) const;
    // `underSolid`: the panel drawn next covers its inside completely.
    void DrawShadow(const UiItem& item, float width, float height, float radius, bool underSolid);
    // The grid of a rounded rectangle whose cross its edge leaves untouched; none when the
    // rectangle is too small to have one.
    static std::optional<Grid> PanelInside(float width, float height, float radius);
    void DrawPanel(const UiItem& item, Color colour);
    void DrawPicture(const UiItem& item);
    void DrawFilePicture(const UiItem& item, const FilePicture& picture);
    const FilePicture* FilePictureFor(const std::string& name);
    void DrawLabel(const UiItem& item);
    // Cuts an upright glyph quad to the clip; false when nothing of it is left.
    static bool ClipGlyph(Vertex& low, Vertex& high, Vector2 clipMin, Vector2 clipMax);
    void DrawVideo(const UiItem& item);
    void DrawOutline(const UiItem& item);
    // Two triangles over the item's corners with its picture points.
    static std::vector<Vertex> TexturedQuad(const UiItem& item);
    // A rounded element over the parallelogram `quad` (corners in order, their texture and panel
    // coordinates with them): the grid's cross in `crossMode` (left out without one), the rest in
    // `mode`. Without a grid the whole quad goes in `mode`.
    void SubmitRounded(const Vertex (&quad)[4], const std::optional<Grid>& grid, Mode mode, std::optional<Mode> crossMode,
                       Color colour, unsigned texture);
    void Submit(const std::vector<Vertex>& vertices, Mode mode, Color colour, unsigned texture);
    // Draws the commands gathered for the frame.
    void Flush(int width, int height);
    // Whether the frame's commands draw what the layer already holds.
    bool LayerHolds(int width, int height) const;
    // Draws the frame's commands into the layer, (re)made for a screen of width x height.
    void DrawLayer(int width, int height);
    // Lays the layer over the frame's framebuffer where it holds anything.
    void Composite(int width, int height);
    // The layer as the frames use it (a 1 x 1 one at the warm-up).
    void MakeLayerTarget(int width, int height);
    unsigned TextureFor(const std::string& pictureName);

    Program programs[kModes];
    Program composite;
    unsigned compositeArray = 0, compositeBuffer = 0;
    Layer layer;
    // A texture the frame's commands use changed its pixels (the font's glyphs, a video).
    bool texturesChanged = false;
    unsigned vertexArray = 0, vertexBuffer = 0;
    Shape shape;
    std::vector<Vertex> frameVertices;
    std::vector<Command> commands;
    std::unique_ptr<FontAtlas> font;
    // The font's advances; without a font, the engine's estimate.
    class AtlasMetrics final : public FontMetrics {
    public:
        explicit AtlasMetrics(GlesInterface& owner) : owner(owner) {}
        float Width(std::string_view text, float height) override;

    private:
        GlesInterface& owner;
        EstimatedFontMetrics estimate;
    };
    AtlasMetrics metrics{*this};
    unsigned fontTexture = 0;
    int fontVersion = -1;
    std::map<std::string, unsigned, std::less<>> pictureTextures;
    std::map<std::string, FilePicture, std::less<>> filePictures;
    std::set<std::string, std::less<>> reportedPictures;
    UiList list;
    // The video surface's texture and the picture last uploaded into it.
    unsigned videoTexture = 0;
    int videoWidth = 0, videoHeight = 0;
    const VideoPicture* videoShown = nullptr;
    std::uint64_t videoVersion = 0;
};

}  // namespace zimbly
