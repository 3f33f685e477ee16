#include "engine/render/UiPictures.h"

#include "engine/Assert.h"

#include <map>
#include <memory>

namespace zimbly {

namespace {

struct Entry {
    std::function<UiPicture()> draw;
    std::unique_ptr<UiPicture> picture;
};

std::map<std::string, Entry, std::less<>>& Registry() {
    static std::map<std::string, Entry, std::less<>> registry;
    return registry;
}

}  // namespace

void RegisterUiPicture(std::string name, std::function<UiPicture()> draw) {
    ZIMBLY_ASSERT(draw && "give the picture a function that draws it");
    auto [entry, added] = Registry().try_emplace(std::move(name));
    ZIMBLY_ASSERT(added && "a picture's name is registered once, at start-up: register each program's pictures in one call");
    entry->second.draw = std::move(draw);
}

const UiPicture* FindUiPicture(std::string_view name) {
    auto& registry = Registry();
    auto it = registry.find(name);
    if (it == registry.end()) return nullptr;
    Entry& entry = it->second;
    if (!entry.picture) {
        entry.picture = std::make_unique<UiPicture>(entry.draw());
        entry.picture->name = it->first;
    }
    return entry.picture.get();
}

std::vector<std::string_view> UiPictureNames() {
    std::vector<std::string_view> names;
    for (const auto& [name, entry] : Registry()) names.push_back(name);
    return names;
}

}  // namespace zimbly
