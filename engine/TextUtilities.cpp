#include "engine/TextUtilities.h"

#include "engine/Assert.h"

namespace zimbly {

std::vector<std::string> Split(std::string_view text, std::string_view separator) {
    ZIMBLY_ASSERT(!separator.empty() && "Split needs a separator of at least one character");
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (std::size_t at = text.find(separator); at != std::string_view::npos; at = text.find(separator, from)) {
        pieces.emplace_back(text.substr(from, at - from));
        from = at + separator.size();
    }
    pieces.emplace_back(text.substr(from));
    return pieces;
}

}  // namespace zimbly
