#pragma once

#include "engine/Renderer.h"
#include "engine/Result.h"
#include "engine/render/RenderList.h"
#include "platform/gles/GlesInterface.h"

#include <filesystem>

#include <cstdint>
#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace zimbly {

// Draws the scene graph with OpenGL ES 3.0 (the calls WebGL 2 also has): for each camera of the
// RenderList in depth order its clear, its opaque meshes near to far (lit or unlit, each with a
// program of its own), the soft shadows, then its blended meshes far to near; then the interface
// over everything. A camera that only lays a flat unlit background under the next one (a gradient
// camera) is drawn after that camera's opaque meshes, on the far plane, so that only the pixels
// the world leaves free pay for it. Create it with a current context; it must be destroyed while
// that context is still current.
class GlesRenderer : public Renderer {
public:
    // Compiles the shaders; fails with the driver's message when they do not compile. The font
    // draws the interface's texts (without it they are left out). `samples` above 0 draws into a
    // multisampled target of that many samples (at most what the driver offers), resolved into
    // the window's framebuffer at the end of each frame; 0 draws into the window directly.
    static Result<std::unique_ptr<GlesRenderer>> Create(const std::filesystem::path& fontFile, int samples = 0);

    // Moves the context between threads: the platform's window system makes it current on the
    // thread that calls (Acquire) or on none (Release).
    class ContextHandOff {
    public:
        virtual ~ContextHandOff() = default;
        virtual void Acquire() = 0;
        virtual void Release() = 0;
    };
    // The same, but the shaders are compiled and warmed up on a thread of their own, with the
    // context handed to it, while the caller goes on (loading the first scene needs no context):
    // the first use that needs the context (Draw, ReadPixels, Samples, the destructor) waits for
    // it and takes the context back onto its thread. Shaders that do not compile are then
    // reported (logged) and nothing is drawn. `handOff` must outlive the renderer; the context
    // must be current on the calling thread.
    static std::unique_ptr<GlesRenderer> CreateCompilingAside(const std::filesystem::path& fontFile, int samples,
                                                              ContextHandOff& handOff);
    ~GlesRenderer() override;

    void Draw(Engine& engine) override;
    // Whether the shaders compiled (waiting for them when they are compiled aside): a renderer
    // whose shaders failed draws nothing, and its program should stop and say why.
    Status Compiled() {
        AwaitCompiled();
        return started;
    }

    // The pixels of the frame just drawn, RGBA rows from the top, for screenshots.
    std::vector<std::uint8_t> ReadPixels(int width, int height) const;

    const RenderList& LastFrame() const { return renderList; }
    const UiList& LastInterface() const { return interface->LastFrame(); }
    // How wide the interface draws texts (for Engine::SetFontMetrics).
    FontMetrics& InterfaceFontMetrics() { return interface->Metrics(); }
    // Wall-clock seconds the last Draw took to issue its commands.
    double LastDrawSeconds() const { return lastDrawSeconds; }
    // The samples per pixel of the multisampled target; 0 without one.
    int Samples() const {
        const_cast<GlesRenderer*>(this)->AwaitCompiled();
        return multisample.samples;
    }

private:
    struct GpuMesh {
        unsigned vertexArray = 0, vertexBuffer = 0, indexBuffer = 0;
        int indexCount = 0;
        std::uint32_t version = 0;
        // Meshes without normals are shaded flat and drawn from both sides.
        bool doubleSided = false;
        // All corners in one plane and few of them: may be drawn as a background (see Draw).
        bool flat = false;
        std::vector<Vector3> corners;
        // Run-time meshes are watched so their buffers go when the mesh does.
        std::weak_ptr<const Mesh> owner;
        bool builtin = false;
        int lastUsedFrame = 0;
    };

    // One shading of the world's meshes, with its uniforms and the values last set on them.
    struct Program {
        unsigned id = 0;
        int uViewProjection = -1, uModel = -1, uNormalMatrix = -1, uColor = -1, uEmission = -1,
            uLightDirection = -1, uAlphaFloor = -1;
        Color colour{-1, -1, -1, -1};
        float emission = -1;
    };
    struct MultisampleTarget {
        unsigned framebuffer = 0, colour = 0, depth = 0;
        int samples = 0, width = 0, height = 0;
    };

    GlesRenderer() = default;
    // Everything that needs the context: the programs, the multisampled target, the warm-up.
    Status Start(int samples);
    // Waits for the compiling thread, if there is one, and takes the context back; whether the
    // renderer can draw.
    bool AwaitCompiled();
    Status Compile();
    // One triangle of each program in each state a frame draws it in, into a corner of the
    // window's framebuffer (cleared after): a software renderer builds the code for a program and
    // a state on its first draw, on the drawing thread, which would otherwise hold up the first
    // frame. The same framebuffer as the frames', since that code is built for its pixel format.
    void WarmUp();
    void SetUpMultisampling(int samples);
    // Binds the framebuffer the frame is drawn into (the multisampled target when there is one).
    void BindFrameTarget(int width, int height);
    GpuMesh* Upload(const DrawItem& item);
    Program& ProgramFor(const DrawItem& item);
    void DrawItems(const std::vector<DrawItem>& items, const Matrix4& viewProjection, bool blended);
    // The opaque items near to far, so that the depth test spares the shading of what is hidden.
    const std::vector<const DrawItem*>& NearToFar(const CameraPass& pass);
    void DrawOrdered(const std::vector<const DrawItem*>& items, const Matrix4& viewProjection, bool blended);
    // Whether `pass` only lays a flat unlit background under `next`, which keeps its colours.
    bool IsBackgroundFor(const CameraPass& pass, const CameraPass& next);
    void DrawBackground(const DrawItem& item, const Matrix4& viewProjection);
    void ReleaseUnused();

    Program lit, unlit, background;
    MultisampleTarget multisample;
    std::vector<const DrawItem*> ordered;
    std::vector<std::pair<float, const DrawItem*>> byDepth;
    std::map<const Mesh*, GpuMesh> meshes;
    RenderList renderList;
    std::unique_ptr<GlesInterface> interface;
    int frame = 0;
    double lastDrawSeconds = 0;
    std::thread compiling;
    ContextHandOff* handOff = nullptr;
    Status started = Success();
};

}  // namespace zimbly
