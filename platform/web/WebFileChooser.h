#pragma once

#include "engine/FileChooser.h"

namespace zimbly {

// The browser's file upload dialog: Choose opens a hidden file input (a page may open one only
// soon after the player's tap, which every button that asks for a file is), the page reads the
// chosen file and keeps its bytes until the game takes them in a frame of its own (a few lines of
// JavaScript in WebFileChooser.cpp).
class WebFileChooser : public FileChooserBackend {
public:
    void Choose(std::string_view extension, std::size_t maxBytes) override;
    std::optional<Result<ChosenFile>> TakeChosen() override;
};

}  // namespace zimbly
