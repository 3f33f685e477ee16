#pragma once

#include "engine/Result.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zimbly {

// A file the user chose for the game to read: its name (no folder) and its bytes.
struct ChosenFile {
    std::string name;
    std::string bytes;
};

// The platform's own way to let the user pick a file to give the game (the browser's upload
// dialog). Set on the engine by the platform; the desktop has none, and the game then offers the
// files of a folder instead. Choosing takes time: Choose opens the picker, and TakeChosen hands
// over its answer once, in a later frame.
class FileChooserBackend {
public:
    virtual ~FileChooserBackend() = default;
    // Opens the picker for files whose names end in `extension` (".save"); a file longer than
    // `maxBytes` is refused without being read whole.
    virtual void Choose(std::string_view extension, std::size_t maxBytes) = 0;
    // Nothing while the picker is open or was never opened; then the chosen file, or why there
    // is none (the user closed the picker, the file was too long or could not be read), in
    // English for Tr.
    virtual std::optional<Result<ChosenFile>> TakeChosen() = 0;
};

namespace FileChooser {
// The current engine's chooser, or null where the platform has none.
FileChooserBackend* Backend();
}  // namespace FileChooser

}  // namespace zimbly
