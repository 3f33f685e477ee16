#include "engine/render/PictureFiles.h"

#include "engine/EngineServices.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <system_error>

namespace zimbly {

namespace {

// Filled for one engine's run (EngineServices): a new engine knows no files until it is told.
struct PictureFileRegistry {
    std::map<std::string, std::filesystem::path, std::less<>> files;
};

std::map<std::string, std::filesystem::path, std::less<>>& Registry() {
    return EngineServices::Current().Get<PictureFileRegistry>().files;
}

bool IsPng(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension == ".png";
}

}  // namespace

void PictureFiles::Register(std::string name, std::filesystem::path file) { Registry()[std::move(name)] = std::move(file); }

int PictureFiles::RegisterFolder(const std::filesystem::path& folder) {
    // The error-code forms throughout: a folder that vanishes or cannot be listed halfway must
    // not end the game.
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    if (error) return 0;
    int registered = 0;
    for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        if (error) break;
        const std::filesystem::path& file = entries->path();
        if (!IsPng(file) || !entries->is_regular_file(error) || file.stem().empty()) continue;
        Register(file.stem().string(), file);
        ++registered;
    }
    return registered;
}

std::optional<std::filesystem::path> PictureFiles::Find(std::string_view name) {
    auto found = Registry().find(name);
    if (found == Registry().end()) return std::nullopt;
    return found->second;
}

std::vector<std::string> PictureFiles::Names() {
    std::vector<std::string> names;
    for (const auto& [name, file] : Registry()) names.push_back(name);
    return names;
}

void PictureFiles::Clear() { Registry().clear(); }

}  // namespace zimbly
