#include "engine/Application.h"

#include "engine/Engine.h"
#include "engine/EngineServices.h"
#include "engine/Log.h"

#include <cstdlib>

#ifndef ZIMBLY_CONTENT_DIR
#define ZIMBLY_CONTENT_DIR "content"
#endif

#ifndef ZIMBLY_VERSION
#define ZIMBLY_VERSION "0.0.0"
#endif

namespace zimbly {

namespace {

struct ApplicationState {
    std::string version = ZIMBLY_VERSION;
    std::string platformName = "Unknown";
    DeviceType deviceType = DeviceType::Unknown;
    Application::UrlHandler openUrl;
};

// Set for one engine's run (EngineServices).
struct ContentFolderOverride {
    std::filesystem::path folder;
};

std::filesystem::path& ContentFolderSet() { return EngineServices::Current().Get<ContentFolderOverride>().folder; }

ApplicationState& State() {
    static ApplicationState state;
    return state;
}

}  // namespace

const std::string& Application::Version() { return State().version; }
const std::string& Application::PlatformName() { return State().platformName; }
DeviceType Application::GetDeviceType() { return State().deviceType; }

std::filesystem::path Application::ContentFolder() {
    if (!ContentFolderSet().empty()) return ContentFolderSet();
    return DefaultContentFolder();
}

std::filesystem::path Application::DefaultContentFolder() {
    const char* fromEnvironment = std::getenv("ZIMBLY_CONTENT_DIR");
    if (fromEnvironment && *fromEnvironment) return fromEnvironment;
    if (std::filesystem::path installed = InstalledDataFolder(); !installed.empty()) return installed;
    return ZIMBLY_CONTENT_DIR;
}

std::filesystem::path Application::InstalledDataFolder() {
    std::error_code error;
    // Linux names the running program here; elsewhere there is no such link and no installation.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) return {};
    std::filesystem::path folder = (program.parent_path().parent_path() / "share" / "zimbly").lexically_normal();
    if (!std::filesystem::is_directory(folder / "levels", error)) return {};
    return folder;
}

void Application::SetContentFolder(std::filesystem::path folder) { ContentFolderSet() = std::move(folder); }

void Application::Quit() {
    if (Engine* engine = Engine::CurrentOrNull()) engine->Quit();
}

namespace {

bool IsWebAddress(std::string_view url) {
    auto startsWith = [&](std::string_view prefix) {
        if (url.size() < prefix.size()) return false;
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            char c = url[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    if (!startsWith("http://") && !startsWith("https://")) return false;
    for (char c : url) {
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    }
    return true;
}

}  // namespace

void Application::OpenURL(std::string_view url) {
    // The address comes from scene data; a browser handler must never be handed a file, a
    // program or an option in its place.
    if (!IsWebAddress(url)) {
        Log::Warning("Not opening \"" + std::string(url) + "\": only http and https addresses are opened");
        return;
    }
    if (!State().openUrl) {
        Log::Warning("No browser on this platform to open " + std::string(url));
        return;
    }
    State().openUrl(url);
}

void Application::SetPlatform(std::string platformName, DeviceType deviceType) {
    State().platformName = std::move(platformName);
    State().deviceType = deviceType;
}

Application::UrlHandler Application::SetOpenURLHandler(UrlHandler handler) {
    UrlHandler previous = std::move(State().openUrl);
    State().openUrl = std::move(handler);
    return previous;
}

}  // namespace zimbly
