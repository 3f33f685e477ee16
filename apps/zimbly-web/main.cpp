// zimbly-web: the Sampler edition on a web page (make web). Wiring only: the data folder from the
// browser's storage first, then the platform on the page's canvas, the game's scenes, the course
// choice. The page (shell.html) shows what goes wrong through Module.zimblyEvent.
#include "editor/CommandTemplates.h"
#include "engine/Application.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/render/PictureFiles.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiList.h"
#include "engine/video/VideoBackend.h"
#include "menus/SceneNames.h"
#include "platform/web/WebPlatform.h"
#include "platform/web/WebStorage.h"
#include "presentation/GamePresentation.h"
#include "scenes/GameScenes.h"

#include <emscripten.h>

#include <memory>
#include <string>

EM_JS(void, ZimblyPageEvent, (const char* kind, const char* text), {
    if (Module.zimblyEvent) Module.zimblyEvent(UTF8ToString(kind), UTF8ToString(text));
});

namespace zimbly {
namespace {

constexpr const char* kContent = "/content";

std::unique_ptr<WebPlatform>& Platform() {
    static std::unique_ptr<WebPlatform> platform;
    return platform;
}

void Start(Status storage) {
    auto made = WebPlatform::Create(WebOptions{});
    if (!made) {
        Log::Error("zimbly: " + made.error());
        ZimblyPageEvent("failed", made.error().c_str());
        return;
    }
    Platform() = std::move(*made);
    Engine& engine = Platform()->engine();
    Application::SetContentFolder(kContent);
    VideoFolder::SetPath(std::string(kContent) + "/video");
    PictureFiles::RegisterFolder(std::string(kContent) + "/video");
    RegisterGameScenes(engine);
    RegisterCommandTemplates(engine.Templates());
    engine.LoadScene(SceneNames::SamplerSplash);
    Platform()->Run();
    if (!storage) ZimblyPageEvent("storage-failed", storage.error().c_str());
    ZimblyPageEvent("started", "");
}

}  // namespace
}  // namespace zimbly

// For the page's browser tests, which press where things are drawn: the active scene, and where
// an active interface object (a name or a path, as Engine::Find takes it) is on the page, as
// "left top width height" in CSS pixels ("" when there is none). The children's names of an
// object, one a line.
extern "C" {

EMSCRIPTEN_KEEPALIVE const char* ZimblyActiveScene() {
    static std::string name;
    name = zimbly::Platform() ? zimbly::Platform()->engine().ActiveSceneName() : "";
    return name.c_str();
}

namespace {

// A path from a root object ("Canvas/Level Buttons/Slide1"), else an object found by its name and
// a path below it ("Commands/Forward Command/Button").
zimbly::GameObject* FindForPage(const std::string& path) {
    zimbly::Engine& engine = zimbly::Platform()->engine();
    if (zimbly::GameObject* found = engine.Find(path)) return found;
    const std::size_t slash = path.find('/');
    if (slash == std::string::npos) return nullptr;
    zimbly::GameObject* top = engine.Find(path.substr(0, slash));
    return top ? top->Find(path.substr(slash + 1)) : nullptr;
}

}  // namespace

EMSCRIPTEN_KEEPALIVE const char* ZimblyLocate(const char* path) {
    static std::string where;
    where.clear();
    if (!zimbly::Platform()) return where.c_str();
    zimbly::Engine& engine = zimbly::Platform()->engine();
    zimbly::GameObject* object = FindForPage(path);
    const zimbly::RectTransform* rect = object ? object->GetComponent<zimbly::RectTransform>() : nullptr;
    if (!rect || !object->ActiveInHierarchy()) return where.c_str();
    const zimbly::CanvasSpace space = zimbly::CanvasSpace::ForScreen(engine.ScreenWidth(), engine.ScreenHeight());
    const auto bounds = rect->CanvasBounds();
    // Screen pixels count from the bottom; the page's from the top.
    const zimbly::Vector2 bottomLeft = zimbly::Platform()->ToCss(space.ToScreen({bounds.left, bounds.bottom}));
    const zimbly::Vector2 topRight = zimbly::Platform()->ToCss(space.ToScreen({bounds.right, bounds.top}));
    where = std::to_string(bottomLeft.x) + " " + std::to_string(topRight.y) + " " +
            std::to_string(topRight.x - bottomLeft.x) + " " + std::to_string(bottomLeft.y - topRight.y);
    return where.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* ZimblyChildren(const char* path) {
    static std::string names;
    names.clear();
    zimbly::GameObject* object = zimbly::Platform() ? FindForPage(path) : nullptr;
    if (!object) return names.c_str();
    for (zimbly::GameObject* child : object->Children()) {
        if (child->ActiveInHierarchy()) names += child->name + "\n";
    }
    return names.c_str();
}

}

int main() {
    // The game's shapes and pictures, before anything is drawn.
    zimbly::RegisterGamePresentation();
    zimbly::WebStorage::MountDataFolder(zimbly::Start);
    return 0;
}
