#pragma once

#include "engine/Result.h"
#include "engine/ui/UiList.h"
#include "platform/desktop/FontAtlas.h"

#include <filesystem>
#include <map>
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
// Everything blends with premultiplied alpha, in the UiList's order. Needs a current context.
class GlesInterface {
public:
    // Without a readable font the interface still draws, only without text (logged once).
    static Result<std::unique_ptr<GlesInterface>> Create(const std::filesystem::path& fontFile);
    ~GlesInterface();

    void Draw(Engine& engine, int width, int height);
    const UiList& LastFrame() const { return list; }

private:
    struct Vertex {
        float x, y;    // screen pixels
        float u, v;    // texture coordinates
        float lx, ly;  // pixels within the panel, for its rounded corners
    };
    enum Mode { PanelMode = 0, PictureMode = 1, TextMode = 2, OutlineMode = 3, FileMode = 4 };
    // A picture read from its file (engine/render/PictureFiles.h); texture 0 when it could not be.
    struct FilePicture {
        unsigned texture = 0;
        int width = 0, height = 0;
        bool opaque = false;
    };

    GlesInterface() = default;
    Status Compile();
    float CornerRadius(float width, float height) const;
    void DrawShadow(const UiItem& item, float width, float height, float radius);
    void DrawPanel(const UiItem& item, Color colour);
    void DrawPicture(const UiItem& item);
    void DrawFilePicture(const UiItem& item, const FilePicture& picture);
    const FilePicture* FilePictureFor(const std::string& name);
    void DrawLabel(const UiItem& item);
    void DrawVideo(const UiItem& item);
    void DrawOutline(const UiItem& item);
    // Two triangles over the item's corners with its picture points.
    static std::vector<Vertex> TexturedQuad(const UiItem& item);
    void Submit(const std::vector<Vertex>& vertices, Mode mode, Color colour, unsigned texture);
    unsigned TextureFor(const std::string& pictureName);

    unsigned program = 0, vertexArray = 0, vertexBuffer = 0;
    int uScreen = -1, uMode = -1, uColor = -1, uRect = -1, uRadius = -1, uSoftness = -1, uContrast = -1;
    std::unique_ptr<FontAtlas> font;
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
