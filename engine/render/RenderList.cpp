#include "engine/render/RenderList.h"

#include "engine/Assert.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Mathf.h"
#include "engine/render/BuiltinMeshes.h"
#include "engine/effects/ParticleSystem.h"

#include <algorithm>
#include <cmath>

namespace zimbly {

namespace {

// The shape a renderer draws: its run-time mesh's name, else its built-in name.
std::string_view ShapeName(const MeshRenderer& renderer) {
    return renderer.mesh ? std::string_view(renderer.mesh->name) : std::string_view(renderer.meshName);
}

bool IsGround(std::string_view name) {
    const BuiltinShape* shape = FindBuiltinShape(name);
    return shape && shape->ground;
}

Matrix4 ModelMatrix(const Transform& t) { return Matrix4::TRS(t.Position(), t.Rotation(), t.LossyScale()); }

}  // namespace

int RenderList::ItemCount() const {
    int count = 0;
    for (const CameraPass& p : passes) {
        count += static_cast<int>(p.opaque.size() + p.shadows.size() + p.transparent.size());
    }
    return count;
}

void RenderList::Build(Engine& engine, int width, int height) {
    passes.clear();
    std::vector<Camera*> cameras;
    for (Camera* camera : engine.FindObjectsOfType<Camera>()) {
        if (camera->IsActiveAndEnabled()) cameras.push_back(camera);
    }
    std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    std::vector<const MeshRenderer*> renderers;
    for (MeshRenderer* r : engine.FindObjectsOfType<MeshRenderer>()) {
        if (r->visible && r->IsActiveAndEnabled()) renderers.push_back(r);
    }
    std::vector<const ParticleSystem*> particleSystems;
    for (ParticleSystem* p : engine.FindObjectsOfType<ParticleSystem>()) {
        if (p->IsActiveAndEnabled() && !p->particles.empty()) particleSystems.push_back(p);
    }
    float time = static_cast<float>(engine.TimeSinceStart());
    float aspect = height > 0 ? static_cast<float>(width) / static_cast<float>(height) : 1.0f;

    for (const Camera* camera : cameras) {
        CameraPass pass;
        pass.clearFlags = camera->clearFlags;
        pass.backgroundColor = camera->backgroundColor;
        const Transform& t = camera->transform();
        pass.eye = t.Position();
        pass.view = Matrix4::InverseRigid(pass.eye, t.Rotation());
        float nearPlane = std::max(camera->nearClipPlane, 0.001f);
        float farPlane = std::max(camera->farClipPlane, nearPlane + 0.01f);
        pass.projection = Matrix4::Perspective(std::clamp(camera->fieldOfView, 1.0f, 179.0f), aspect, nearPlane, farPlane);

        std::vector<const MeshRenderer*> drawn;
        for (const MeshRenderer* r : renderers) {
            int layer = r->gameObject().layer;
            if (layer < 0 || layer > 31 || !(camera->cullingMask & (1u << layer))) continue;
            drawn.push_back(r);
        }
        for (const MeshRenderer* r : drawn) AddRenderer(*r, time, drawn, pass);
        // Opaque items in mesh order: the same shape drawn in a run costs a renderer less.
        std::stable_sort(pass.opaque.begin(), pass.opaque.end(),
                         [](const DrawItem& a, const DrawItem& b) { return std::less<const Mesh*>()(a.mesh, b.mesh); });
        AddShadows(pass, drawn);
        for (const ParticleSystem* system : particleSystems) {
            int layer = system->gameObject().layer;
            if (layer >= 0 && layer <= 31 && (camera->cullingMask & (1u << layer))) AddParticles(*system, pass);
        }
        for (DrawItem& item : pass.transparent) {
            item.viewDepth = pass.view.TransformPoint(item.model.TransformPoint(Vector3::zero())).z;
        }
        std::stable_sort(pass.transparent.begin(), pass.transparent.end(),
                         [](const DrawItem& a, const DrawItem& b) { return a.viewDepth > b.viewDepth; });
        passes.push_back(std::move(pass));
    }
}

void RenderList::AddRenderer(const MeshRenderer& renderer, float time, const std::vector<const MeshRenderer*>& drawn,
                             CameraPass& pass) {
    DrawItem item;
    item.model = ModelMatrix(renderer.transform());
    item.color = renderer.color;
    item.shading = renderer.shading;
    item.transparent = renderer.transparent;
    auto add = [&](DrawItem i) { (i.transparent ? pass.transparent : pass.opaque).push_back(std::move(i)); };

    std::string_view name = ShapeName(renderer);
    const BuiltinShape* shape = FindBuiltinShape(name);
    if (renderer.mesh) {
        item.mesh = renderer.mesh.get();
        item.owner = renderer.mesh;
    } else if (!shape) {
        if (reportedNames.insert(std::string(name)).second) {
            Log::Error("Renderer: object \"" + renderer.gameObject().name + "\" names the unknown mesh \"" + std::string(name) +
                       "\"; it is not drawn (register the shape by that name with RegisterBuiltinMesh at start-up, before the "
                       "first frame)");
        }
        return;
    } else {
        // Null for a shape its hook draws from parts.
        item.mesh = FindBuiltinMesh(name);
    }
    if (!shape || !shape->draw) {
        add(std::move(item));
        return;
    }
    hookItems.clear();
    shape->draw(ShapeDrawContext{renderer, std::move(item), time, drawn}, hookItems);
    for (DrawItem& drawnItem : hookItems) {
        ZIMBLY_ASSERT(drawnItem.mesh && "a shape's draw hook gives every item it draws a mesh");
        add(std::move(drawnItem));
    }
}

void RenderList::AddParticles(const ParticleSystem& system, CameraPass& pass) {
    const Mesh* spark = FindBuiltinMesh("spark");
    for (std::size_t i = 0; i < system.particles.size(); ++i) {
        const ParticleSystem::Particle& p = system.particles[i];
        if (p.color.a <= 0 || p.size <= 0) continue;
        DrawItem item;
        item.mesh = spark;
        // Each spark tumbles its own way, so a burst glitters as it flies.
        Quaternion tumble = Quaternion::Euler(p.age * 400 + static_cast<float>(i) * 37, p.age * 300 + static_cast<float>(i) * 11, 0);
        item.model = Matrix4::TRS(p.position, tumble, Vector3::one() * (p.size * 0.5f));
        item.color = p.color;
        item.emission = 0.5f;
        item.transparent = true;
        pass.transparent.push_back(item);
    }
}

void RenderList::AddShadows(CameraPass& pass, const std::vector<const MeshRenderer*>& drawn) {
    struct Top {
        Vector3 centre;
        float halfX, halfZ;
    };
    std::vector<Top> tops;
    for (const MeshRenderer* r : drawn) {
        if (!IsGround(ShapeName(*r))) continue;
        Vector3 scale = r->transform().LossyScale();
        tops.push_back({r->transform().Position(), 0.5f * std::fabs(scale.x), 0.5f * std::fabs(scale.z)});
    }
    for (const MeshRenderer* r : drawn) {
        float radius = r->mesh ? 0.0f : BuiltinShadowRadius(r->meshName);
        if (radius <= 0) continue;
        Vector3 p = r->transform().Position();
        // The highest ground top under the object and not above it: over a hole there is none.
        const Top* below = nullptr;
        for (const Top& top : tops) {
            if (std::fabs(p.x - top.centre.x) > top.halfX || std::fabs(p.z - top.centre.z) > top.halfZ) continue;
            if (top.centre.y > p.y + 0.1f) continue;
            if (!below || top.centre.y > below->centre.y) below = &top;
        }
        if (!below) continue;
        float height = std::max(0.0f, p.y - below->centre.y);
        float fade = Mathf::Clamp01(1.0f - height / 1.5f);
        if (fade <= 0) continue;
        Vector3 scale = r->transform().LossyScale();
        float size = radius * std::max(std::fabs(scale.x), std::fabs(scale.z)) * (1.0f + 0.3f * height);
        DrawItem shadow;
        shadow.mesh = &BlobShadowMesh();
        shadow.model = Matrix4::TRS({p.x, below->centre.y + 0.006f, p.z}, Quaternion::Identity(), {size, 1, size});
        shadow.shading = Shading::UnlitVertexColour;
        shadow.transparent = true;
        shadow.color = {1, 1, 1, fade};
        pass.shadows.push_back(shadow);
    }
}

}  // namespace zimbly
