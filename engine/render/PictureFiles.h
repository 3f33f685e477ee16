#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

// The interface's pictures that come from image files rather than being drawn in code (the
// tutorial videos' thumbnails): an Image whose `sprite` is no drawn picture (UiPictures.h) but a
// name registered here shows that file, read by the renderer when it is first drawn. The app
// fills the registry at start-up, for its engine (the registry ends with it); names are compared
// exactly, as sprite names are.
class PictureFiles {
public:
    // Registers (or moves) `name` to `file`. Nothing is read here: a file that cannot be read is
    // the renderer's to report when it draws it.
    static void Register(std::string name, std::filesystem::path file);
    // Registers every PNG file directly in `folder` by its name without ".png"
    // ("sampler-intro-walking-tn.png" as "sampler-intro-walking-tn"); returns how many. A
    // missing folder registers none and is not an error: a build may ship without pictures.
    static int RegisterFolder(const std::filesystem::path& folder);
    // The file registered for `name`, if any.
    static std::optional<std::filesystem::path> Find(std::string_view name);
    // The registered names in order.
    static std::vector<std::string> Names();
    // Forgets every file (tests).
    static void Clear();
};

}  // namespace zimbly
