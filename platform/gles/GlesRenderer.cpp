#include "platform/gles/GlesRenderer.h"
#include "platform/gles/GlesProgram.h"

#include "engine/Engine.h"
#include "engine/Log.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <string>

namespace zimbly {

namespace {

// GLSL ES 3.00: the same text compiles for WebGL 2. Each shading has a program of its own: a
// uniform choosing the shading would still cost a software renderer the dearest path.
// Soft light for young eyes: a warm sun from above and to the side, a sky-and-ground ambient so
// that no face goes black, and the baked occlusion darkening creases. The light is worked out at
// the corners, for both sides of the face: the world's faces are flat (one normal each), and the
// light is a straight-line function of the occlusion, so the pixels between the corners get the
// same light as when each worked it out itself, for a few multiplications instead of the whole
// sum. uAlphaFloor is 1 for opaque meshes (their alpha is ignored) and 0 for blended ones.
const char* const kLitVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aOcclusion;
uniform mat4 uViewProjection;
uniform mat4 uModel;
uniform mat3 uNormalMatrix;
uniform vec3 uLightDirection;
out vec4 vColor;
out vec3 vFrontLight;
out vec3 vBackLight;
vec3 Light(vec3 n) {
    float sun = max(dot(n, uLightDirection), 0.0);
    float sky = 0.5 + 0.5 * n.y;
    vec3 ambient = mix(vec3(0.44, 0.42, 0.48), vec3(0.60, 0.63, 0.70), sky) * aOcclusion;
    return ambient + vec3(0.52, 0.49, 0.43) * sun * (0.6 + 0.4 * aOcclusion);
}
void main() {
    vec3 n = normalize(uNormalMatrix * aNormal);
    vFrontLight = Light(n);
    vBackLight = Light(-n);
    vColor = aColor;
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

const char* const kLitFragmentShader = R"(#version 300 es
precision mediump float;
in vec4 vColor;
in vec3 vFrontLight;
in vec3 vBackLight;
uniform vec4 uColor;
uniform float uAlphaFloor;
uniform float uEmission;
out vec4 fragColor;
void main() {
    vec4 base = vColor * uColor;
    vec3 light = gl_FrontFacing ? vFrontLight : vBackLight;
    vec3 rgb = base.rgb * light + base.rgb * uEmission;
    fragColor = vec4(rgb, max(base.a, uAlphaFloor));
}
)";

const char* const kUnlitVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uModel;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0));
}
)";

// A background: the same place on the screen, but on the far plane (depth 1), behind everything
// the camera after it has drawn.
const char* const kBackgroundVertexShader = R"(#version 300 es
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
uniform mat4 uModel;
out vec4 vColor;
void main() {
    vColor = aColor;
    vec4 position = uViewProjection * (uModel * vec4(aPosition, 1.0));
    gl_Position = position.xyww;
}
)";

const char* const kUnlitFragmentShader = R"(#version 300 es
precision mediump float;
in vec4 vColor;
uniform vec4 uColor;
uniform float uAlphaFloor;
out vec4 fragColor;
void main() {
    vec4 base = vColor * uColor;
    fragColor = vec4(base.rgb, max(base.a, uAlphaFloor));
}
)";

// A mesh of at most this many corners, all in one plane, may be drawn as a background.
constexpr std::size_t kMaxBackgroundCorners = 64;

constexpr int kFloatsPerVertex = 11;
// Buffers of run-time meshes not drawn for this many frames are released.
constexpr int kUnusedFramesBeforeRelease = 120;

// The inverse transpose of the model matrix's upper 3 x 3, which keeps normals at right angles
// to their surfaces under uneven scales (a tile stretched into a pillar).
std::array<float, 9> NormalMatrix(const Matrix4& m) {
    float a = m(0, 0), b = m(0, 1), c = m(0, 2);
    float d = m(1, 0), e = m(1, 1), f = m(1, 2);
    float g = m(2, 0), h = m(2, 1), i = m(2, 2);
    float A = e * i - f * h, B = -(d * i - f * g), C = d * h - e * g;
    float det = a * A + b * B + c * C;
    if (std::fabs(det) < 1e-12f) return {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float inv = 1.0f / det;
    // Inverse = adjugate / det; its transpose is the cofactor matrix / det. Column-major.
    float D = -(b * i - c * h), E = a * i - c * g, F = -(a * h - b * g);
    float G = b * f - c * e, H = -(a * f - c * d), I = a * e - b * d;
    return {A * inv, B * inv, C * inv, D * inv, E * inv, F * inv, G * inv, H * inv, I * inv};
}

}  // namespace

Result<std::unique_ptr<GlesRenderer>> GlesRenderer::Create(const std::filesystem::path& fontFile, int samples) {
    using Made = Result<std::unique_ptr<GlesRenderer>>;
    std::unique_ptr<GlesRenderer> renderer(new GlesRenderer());
    renderer->interface = GlesInterface::Load(fontFile);
    Status started = renderer->Start(samples);
    if (!started) return Made::Failure(started.error());
    return renderer;
}

std::unique_ptr<GlesRenderer> GlesRenderer::CreateCompilingAside(const std::filesystem::path& fontFile, int samples,
                                                                 ContextHandOff& handOff) {
    std::unique_ptr<GlesRenderer> renderer(new GlesRenderer());
    renderer->interface = GlesInterface::Load(fontFile);
    renderer->handOff = &handOff;
    handOff.Release();
    GlesRenderer* aside = renderer.get();
    renderer->compiling = std::thread([aside, samples] {
        aside->handOff->Acquire();
        aside->started = aside->Start(samples);
        aside->handOff->Release();
    });
    return renderer;
}

Status GlesRenderer::Start(int samples) {
    Status compiled = Compile();
    if (!compiled) return compiled;
    if (samples > 0) SetUpMultisampling(samples);
    Status interfaceCompiled = interface->Compile();
    if (!interfaceCompiled) return interfaceCompiled;
    WarmUp();
    return Success();
}

bool GlesRenderer::AwaitCompiled() {
    if (compiling.joinable()) {
        compiling.join();
        handOff->Acquire();
        if (!started) Log::Error("Renderer: the shaders do not compile, nothing is drawn: " + started.error());
    }
    return static_cast<bool>(started);
}

GlesRenderer::~GlesRenderer() {
    AwaitCompiled();
    interface.reset();
    for (auto& [mesh, gpu] : meshes) {
        glDeleteVertexArrays(1, &gpu.vertexArray);
        glDeleteBuffers(1, &gpu.vertexBuffer);
        glDeleteBuffers(1, &gpu.indexBuffer);
    }
    for (Program* p : {&lit, &unlit, &background}) {
        if (p->id) glDeleteProgram(p->id);
    }
    if (multisample.framebuffer) glDeleteFramebuffers(1, &multisample.framebuffer);
    if (multisample.colour) glDeleteRenderbuffers(1, &multisample.colour);
    if (multisample.depth) glDeleteRenderbuffers(1, &multisample.depth);
}

Status GlesRenderer::Compile() {
    struct Source {
        Program& program;
        const char* vertex;
        const char* fragment;
        const char* name;
    };
    for (const Source& source : {Source{lit, kLitVertexShader, kLitFragmentShader, "world (lit)"},
                                 Source{unlit, kUnlitVertexShader, kUnlitFragmentShader, "world (unlit)"},
                                 Source{background, kBackgroundVertexShader, kUnlitFragmentShader, "background"}}) {
        Result<GLuint> linked = LinkShaderProgram(source.vertex, source.fragment, source.name);
        if (!linked) return Status::Failure(linked.error());
        Program& p = source.program;
        p.id = *linked;
        p.uViewProjection = glGetUniformLocation(p.id, "uViewProjection");
        p.uModel = glGetUniformLocation(p.id, "uModel");
        p.uNormalMatrix = glGetUniformLocation(p.id, "uNormalMatrix");
        p.uColor = glGetUniformLocation(p.id, "uColor");
        p.uAlphaFloor = glGetUniformLocation(p.id, "uAlphaFloor");
        p.uEmission = glGetUniformLocation(p.id, "uEmission");
        p.uLightDirection = glGetUniformLocation(p.id, "uLightDirection");
    }
    // From above and to the left of the usual viewpoints, so the two sides of a tile they show
    // differ in brightness.
    Vector3 light = Vector3(-0.45f, 1.0f, -0.25f).Normalized();
    glUseProgram(lit.id);
    glUniform3f(lit.uLightDirection, light.x, light.y, light.z);
    glUseProgram(background.id);
    glUniform1f(background.uAlphaFloor, 1);
    glUseProgram(0);
    return Success();
}

void GlesRenderer::WarmUp() {
    // Three corners of the world's layout (position, normal, colour, occlusion), all transparent.
    const float corners[3 * kFloatsPerVertex] = {0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                                                 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1,  //
                                                 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    unsigned vertexArray = 0, vertexBuffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glGenBuffers(1, &vertexBuffer);
    glBindVertexArray(vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    for (auto [location, size, offset] : {std::array<int, 3>{0, 3, 0}, {1, 3, 3}, {2, 4, 6}, {3, 1, 10}}) {
        glEnableVertexAttribArray(static_cast<GLuint>(location));
        glVertexAttribPointer(static_cast<GLuint>(location), size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset) * sizeof(float)));
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, 1, 1);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    const Matrix4 identity = Matrix4::Identity();
    const std::array<float, 9> normalMatrix = NormalMatrix(identity);
    auto draw = [&](Program& p) {
        glUseProgram(p.id);
        glUniformMatrix4fv(p.uViewProjection, 1, GL_FALSE, identity.m.data());
        glUniformMatrix4fv(p.uModel, 1, GL_FALSE, identity.m.data());
        if (&p == &lit) glUniformMatrix3fv(p.uNormalMatrix, 1, GL_FALSE, normalMatrix.data());
        glDrawArrays(GL_TRIANGLES, 0, 3);
    };
    // The opaque meshes, one-sided and two-sided; then the background behind them.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    for (bool cull : {true, false}) {
        if (cull) {
            glEnable(GL_CULL_FACE);
        } else {
            glDisable(GL_CULL_FACE);
        }
        draw(lit);
        draw(unlit);
    }
    glDepthMask(GL_FALSE);
    draw(background);
    // The shadows (pulled forward) and the blended meshes.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (bool offset : {true, false}) {
        if (offset) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            glPolygonOffset(-1, -2);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        draw(lit);
        draw(unlit);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(0);
    glDeleteBuffers(1, &vertexBuffer);
    glDeleteVertexArrays(1, &vertexArray);
    interface->WarmUp();
    // The values the draws set again from now on start unknown, as before the warm-up; the
    // corner drawn into goes.
    for (Program* p : {&lit, &unlit, &background}) {
        p->colour = {-1, -1, -1, -1};
        p->emission = -1;
    }
    glUseProgram(0);
    glDisable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glBlendFunc(GL_ONE, GL_ZERO);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
}

void GlesRenderer::SetUpMultisampling(int samples) {
    GLint most = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &most);
    multisample.samples = std::min(samples, static_cast<int>(most));
    if (multisample.samples <= 0) {
        multisample.samples = 0;
        return;
    }
    glGenFramebuffers(1, &multisample.framebuffer);
    glGenRenderbuffers(1, &multisample.colour);
    glGenRenderbuffers(1, &multisample.depth);
}

void GlesRenderer::BindFrameTarget(int width, int height) {
    if (multisample.samples == 0) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return;
    }
    if (width != multisample.width || height != multisample.height) {
        glBindRenderbuffer(GL_RENDERBUFFER, multisample.colour);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, multisample.samples, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, multisample.depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, multisample.samples, GL_DEPTH_COMPONENT24, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, multisample.framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, multisample.colour);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, multisample.depth);
        multisample.width = width;
        multisample.height = height;
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // Drawn without smooth edges rather than not at all.
            Log::Warning("Renderer: no multisampled target of " + std::to_string(multisample.samples) +
                         " samples; edges drawn without multisampling");
            glDeleteFramebuffers(1, &multisample.framebuffer);
            glDeleteRenderbuffers(1, &multisample.colour);
            glDeleteRenderbuffers(1, &multisample.depth);
            multisample = {};
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, multisample.framebuffer);
}

GlesRenderer::GpuMesh* GlesRenderer::Upload(const DrawItem& item) {
    const Mesh& mesh = *item.mesh;
    auto found = meshes.find(&mesh);
    if (found != meshes.end()) {
        GpuMesh& gpu = found->second;
        // The same address may belong to a new run-time mesh once the old one is gone.
        bool sameMesh = gpu.builtin || gpu.owner.lock() == item.owner;
        if (sameMesh && gpu.version == mesh.version) {
            gpu.lastUsedFrame = frame;
            return gpu.indexCount > 0 ? &gpu : nullptr;
        }
    }

    // Check what the game built before trusting it: a bad index must not reach the driver.
    std::size_t count = mesh.vertices.size();
    bool valid = mesh.triangles.size() % 3 == 0;
    for (std::uint32_t index : mesh.triangles) valid = valid && index < count;
    bool hasColors = mesh.colors.size() == count;
    bool hasNormals = mesh.normals.size() == count;
    bool hasOcclusion = mesh.occlusion.size() == count;

    std::vector<float> vertices;
    std::vector<std::uint32_t> indices;
    auto push = [&](std::uint32_t i, Vector3 normal) {
        Vector3 p = mesh.vertices[i];
        Color c = hasColors ? mesh.colors[i] : Color::White();
        vertices.insert(vertices.end(), {p.x, p.y, p.z, normal.x, normal.y, normal.z, c.r, c.g, c.b, c.a,
                                         hasOcclusion ? mesh.occlusion[i] : 1.0f});
    };
    if (!valid) {
        Log::Warning("Renderer: mesh \"" + mesh.name + "\" has a triangle list that does not fit its " +
                     std::to_string(count) + " vertices; it is not drawn");
    } else if (hasNormals) {
        for (std::uint32_t i = 0; i < count; ++i) push(i, mesh.normals[i]);
        indices = mesh.triangles;
    } else {
        // Flat shading: each triangle gets its own corners and its face normal.
        for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
            Vector3 a = mesh.vertices[mesh.triangles[t]], b = mesh.vertices[mesh.triangles[t + 1]],
                    c = mesh.vertices[mesh.triangles[t + 2]];
            Vector3 normal = Vector3::Cross(c - a, b - a).Normalized();
            for (int k = 0; k < 3; ++k) {
                push(mesh.triangles[t + static_cast<std::size_t>(k)], normal);
                indices.push_back(static_cast<std::uint32_t>(indices.size()));
            }
        }
    }

    GpuMesh& gpu = meshes[&mesh];
    if (!gpu.vertexArray) {
        glGenVertexArrays(1, &gpu.vertexArray);
        glGenBuffers(1, &gpu.vertexBuffer);
        glGenBuffers(1, &gpu.indexBuffer);
    }
    gpu.version = mesh.version;
    gpu.owner = item.owner;
    gpu.builtin = !item.owner;
    gpu.doubleSided = !hasNormals;
    gpu.flat = false;
    gpu.corners.clear();
    if (valid && count >= 3 && count <= kMaxBackgroundCorners && mesh.triangles.size() >= 3) {
        Vector3 a = mesh.vertices[mesh.triangles[0]], b = mesh.vertices[mesh.triangles[1]], c = mesh.vertices[mesh.triangles[2]];
        Vector3 normal = Vector3::Cross(b - a, c - a);
        float length = normal.Magnitude();
        gpu.flat = length > 1e-12f;
        for (std::uint32_t i = 0; gpu.flat && i < count; ++i) {
            gpu.flat = std::fabs(Vector3::Dot(mesh.vertices[i] - a, normal) / length) < 1e-5f;
        }
        if (gpu.flat) gpu.corners = mesh.vertices;
    }
    gpu.indexCount = static_cast<int>(indices.size());
    gpu.lastUsedFrame = frame;
    glBindVertexArray(gpu.vertexArray);
    glBindBuffer(GL_ARRAY_BUFFER, gpu.vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    auto attribute = [&](GLuint location, GLint size, int offset) {
        glEnableVertexAttribArray(location);
        glVertexAttribPointer(location, size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(static_cast<std::uintptr_t>(offset * sizeof(float))));
    };
    attribute(0, 3, 0);
    attribute(1, 3, 3);
    attribute(2, 4, 6);
    attribute(3, 1, 10);
    glBindVertexArray(0);
    return gpu.indexCount > 0 ? &gpu : nullptr;
}

GlesRenderer::Program& GlesRenderer::ProgramFor(const DrawItem& item) {
    return item.shading == Shading::Lit ? lit : unlit;
}

void GlesRenderer::DrawItems(const std::vector<DrawItem>& items, const Matrix4& viewProjection, bool blended) {
    ordered.clear();
    for (const DrawItem& item : items) ordered.push_back(&item);
    DrawOrdered(ordered, viewProjection, blended);
}

const std::vector<const DrawItem*>& GlesRenderer::NearToFar(const CameraPass& pass) {
    byDepth.clear();
    for (const DrawItem& item : pass.opaque) {
        // The view looks along +z: a smaller depth is nearer.
        byDepth.emplace_back(pass.view.TransformPoint(item.model.TransformPoint(Vector3::zero())).z, &item);
    }
    // Stable, so that items at the same depth keep the list's order (the same shape in a run).
    std::stable_sort(byDepth.begin(), byDepth.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    ordered.clear();
    for (const auto& [depth, item] : byDepth) ordered.push_back(item);
    return ordered;
}

void GlesRenderer::DrawOrdered(const std::vector<const DrawItem*>& items, const Matrix4& viewProjection, bool blended) {
    if (items.empty()) return;
    for (Program* p : {&lit, &unlit}) {
        glUseProgram(p->id);
        glUniformMatrix4fv(p->uViewProjection, 1, GL_FALSE, viewProjection.m.data());
        glUniform1f(p->uAlphaFloor, blended ? 0.0f : 1.0f);
    }
    // A software renderer pays for every change of state: only what differs from the item before
    // is set again.
    int cull = -1;
    const Program* current = &unlit;
    const GpuMesh* bound = nullptr;
    for (const DrawItem* itemPointer : items) {
        const DrawItem& item = *itemPointer;
        GpuMesh* gpu = Upload(item);
        if (!gpu) continue;
        if (int wanted = gpu->doubleSided ? 0 : 1; wanted != cull) {
            if (wanted) {
                glEnable(GL_CULL_FACE);
            } else {
                glDisable(GL_CULL_FACE);
            }
            cull = wanted;
        }
        Program& p = ProgramFor(item);
        if (&p != current) {
            glUseProgram(p.id);
            current = &p;
        }
        glUniformMatrix4fv(p.uModel, 1, GL_FALSE, item.model.m.data());
        if (&p == &lit) {
            std::array<float, 9> normalMatrix = NormalMatrix(item.model);
            glUniformMatrix3fv(p.uNormalMatrix, 1, GL_FALSE, normalMatrix.data());
            if (item.emission != p.emission) {
                glUniform1f(p.uEmission, item.emission);
                p.emission = item.emission;
            }
        }
        if (!(item.color == p.colour)) {
            glUniform4f(p.uColor, item.color.r, item.color.g, item.color.b, item.color.a);
            p.colour = item.color;
        }
        if (gpu != bound) {
            glBindVertexArray(gpu->vertexArray);
            bound = gpu;
        }
        glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);
}

bool GlesRenderer::IsBackgroundFor(const CameraPass& pass, const CameraPass& next) {
    if (next.clearFlags != CameraClearFlags::Depth || pass.opaque.size() != 1 || !pass.shadows.empty() ||
        !pass.transparent.empty()) {
        return false;
    }
    const DrawItem& item = pass.opaque.front();
    if (item.shading != Shading::UnlitVertexColour) return false;
    const GpuMesh* gpu = Upload(item);
    if (!gpu || !gpu->flat) return false;
    // A flat mesh cannot hide a part of itself, so the depth test has nothing to decide within
    // it; but the near and far planes clip it, which the far plane's copy would not be.
    Matrix4 clip = pass.projection * pass.view * item.model;
    for (Vector3 corner : gpu->corners) {
        float w = 0;
        Vector3 projected = clip.TransformProjected(corner, w);
        if (!(w > 0) || !(projected.z >= -1 && projected.z <= 1)) return false;
    }
    return true;
}

void GlesRenderer::DrawBackground(const DrawItem& item, const Matrix4& viewProjection) {
    GpuMesh* gpu = Upload(item);
    if (!gpu) return;
    // Only where the world left the depth cleared; the depth stays as the world wrote it.
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    if (gpu->doubleSided) {
        glDisable(GL_CULL_FACE);
    } else {
        glEnable(GL_CULL_FACE);
    }
    glUseProgram(background.id);
    glUniformMatrix4fv(background.uViewProjection, 1, GL_FALSE, viewProjection.m.data());
    glUniformMatrix4fv(background.uModel, 1, GL_FALSE, item.model.m.data());
    if (!(item.color == background.colour)) {
        glUniform4f(background.uColor, item.color.r, item.color.g, item.color.b, item.color.a);
        background.colour = item.color;
    }
    glBindVertexArray(gpu->vertexArray);
    glDrawElements(GL_TRIANGLES, gpu->indexCount, GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
}

void GlesRenderer::Draw(Engine& engine) {
    if (!AwaitCompiled()) return;
    auto began = std::chrono::steady_clock::now();
    ++frame;
    int width = engine.ScreenWidth(), height = engine.ScreenHeight();
    renderList.Build(engine, width, height);

    BindFrameTarget(width, height);
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFrontFace(GL_CCW);
    glCullFace(GL_BACK);

    const std::vector<CameraPass>& passes = renderList.Passes();
    // A background waiting for the pass it lies under, with that background's own view.
    const DrawItem* waiting = nullptr;
    Matrix4 waitingViewProjection;
    for (std::size_t i = 0; i < passes.size(); ++i) {
        const CameraPass& pass = passes[i];
        if (pass.clearFlags == CameraClearFlags::SolidColor) {
            glClearColor(pass.backgroundColor.r, pass.backgroundColor.g, pass.backgroundColor.b, 1);
            glDepthMask(GL_TRUE);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (pass.clearFlags == CameraClearFlags::Depth) {
            glDepthMask(GL_TRUE);
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        Matrix4 viewProjection = pass.projection * pass.view;
        if (i + 1 < passes.size() && IsBackgroundFor(pass, passes[i + 1])) {
            waiting = &pass.opaque.front();
            waitingViewProjection = viewProjection;
            continue;
        }

        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        DrawOrdered(NearToFar(pass), viewProjection, false);
        if (waiting) {
            DrawBackground(*waiting, waitingViewProjection);
            waiting = nullptr;
        }

        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        // Shadows lie on the tile tops: pulled towards the camera so they never flicker into them.
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(-1, -2);
        DrawItems(pass.shadows, viewProjection, true);
        glDisable(GL_POLYGON_OFFSET_FILL);
        DrawItems(pass.transparent, viewProjection, true);
        glDepthMask(GL_TRUE);
    }
    glDisable(GL_BLEND);
    interface->Draw(engine, width, height);
    if (multisample.samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, multisample.framebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    ReleaseUnused();
    lastDrawSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
}

void GlesRenderer::ReleaseUnused() {
    for (auto it = meshes.begin(); it != meshes.end();) {
        GpuMesh& gpu = it->second;
        bool gone = !gpu.builtin && (gpu.owner.expired() || frame - gpu.lastUsedFrame > kUnusedFramesBeforeRelease);
        if (gone) {
            glDeleteVertexArrays(1, &gpu.vertexArray);
            glDeleteBuffers(1, &gpu.vertexBuffer);
            glDeleteBuffers(1, &gpu.indexBuffer);
            it = meshes.erase(it);
        } else {
            ++it;
        }
    }
}

std::vector<std::uint8_t> GlesRenderer::ReadPixels(int width, int height) const {
    const_cast<GlesRenderer*>(this)->AwaitCompiled();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // The window is opaque whatever blending left in the alpha channel.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    // OpenGL's rows run from the bottom; image files' from the top.
    std::vector<std::uint8_t> flipped(pixels.size());
    std::size_t row = static_cast<std::size_t>(width) * 4;
    for (int y = 0; y < height; ++y) {
        std::copy_n(pixels.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row), row,
                    flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(height - 1 - y) * row));
    }
    return flipped;
}

}  // namespace zimbly
