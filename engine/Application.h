#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace zimbly {

enum class DeviceType { Unknown, Desktop, Handheld };

// Facts about the running program, set by the platform at start-up, and the requests the game
// makes of it.
class Application {
public:
    // The version text of this build (the project version, e.g. "0.1.0").
    static const std::string& Version();
    // "Linux", "WebGL", "Headless", ...
    static const std::string& PlatformName();
    static DeviceType GetDeviceType();
    // Asks the engine of the current frame to stop after this frame (Engine::QuitRequested).
    static void Quit();
    // Opens a web address in the browser, through the platform's handler. Only http and https
    // addresses without spaces or control characters reach the handler; others are logged and
    // refused. Handlers pass the address as a single argument and never through a shell.
    static void OpenURL(std::string_view url);

    // The folder of the content shipped with the game (level worlds, videos): the one the
    // platform set, else DefaultContentFolder(). The folder set holds for the current engine's run
    // and ends with it.
    static std::filesystem::path ContentFolder();
    // $ZIMBLY_CONTENT_DIR, else the installed InstalledDataFolder(), else the source tree's
    // content/ this build was made from (a program run from its build folder).
    static std::filesystem::path DefaultContentFolder();
    // PREFIX/share/zimbly beside the running program's PREFIX/bin when it holds the level worlds
    // (a package or `make install`), else empty. Found from the program's own path, so that an
    // installation under any prefix finds its content.
    static std::filesystem::path InstalledDataFolder();
    static void SetContentFolder(std::filesystem::path folder);

    // Platform side.
    static void SetPlatform(std::string platformName, DeviceType deviceType);
    using UrlHandler = std::function<void(std::string_view url)>;
    // Returns the previous handler.
    static UrlHandler SetOpenURLHandler(UrlHandler handler);
};

}  // namespace zimbly
