#pragma once

#include "engine/Result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zimbly {

// Whole-file operations for the data folder. Errors name the file and the system's reason.

// What ReadFile takes unless its caller says less: more than any file this system reads whole
// (fonts and pictures are the largest), so that a wrong or endless file is refused, not read
// into memory.
inline constexpr std::size_t kReadFileMaxBytes = std::size_t{64} << 20;

// The whole file; refused with a message when it is longer than `maxBytes`, which is found out
// before reading when the file says its size and otherwise after reading one byte too many.
Result<std::string> ReadFile(const std::filesystem::path& path, std::size_t maxBytes = kReadFileMaxBytes);
bool FileExists(const std::filesystem::path& path);
// Succeeds also when there was no such file.
Status DeleteFile(const std::filesystem::path& path);
// Replaces the file's contents so that a crash or power cut at any moment leaves either the old
// file or the new one, never a mix: the bytes go to a temporary file in the same folder, which is
// flushed to disk and renamed over the old one; then the folder itself is flushed. On any failure
// before the rename the old file is untouched and the temporary file removed. The file is
// readable and writable by its owner only.
// Then the platform's hook (SetFileWriteHook), if any, runs; its failure is the write's.
Status WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Runs after each WriteFileAtomic has put its file in place: a platform whose files live in
// memory until it copies them to lasting storage (the browser's, into IndexedDB) starts that
// copy here. Returns the hook it replaces; nullptr removes it.
using FileWriteHook = std::function<Status(const std::filesystem::path& written)>;
FileWriteHook SetFileWriteHook(FileWriteHook hook);

// Writes whose lasting copy ends after WriteFileAtomic has returned (the browser copies its files
// into IndexedDB later): such a write is in place, but not yet safe. A hook that starts such a
// copy takes a ticket (Begin); the platform says when the copies up to a ticket have ended
// (Finish). Callers that must tell the player whether a save lasts take Latest() right after
// their write and ask Outcome() in later frames. Game thread only.
class LastingWrites {
public:
    // The ticket of the newest write whose copy ends later; 0 when there has been none.
    static std::uint64_t Latest();
    // Platform: a copy that ends later has been started for the write just made.
    static std::uint64_t Begin();
    // Platform: every copy up to and including `ticket` has ended this way.
    static void Finish(std::uint64_t ticket, Status outcome);
    // How the copy of `ticket` ended; nothing while it is on its way. Ticket 0 (a write that
    // needed no later copy) has succeeded.
    static std::optional<Status> Outcome(std::uint64_t ticket);
    // Tests: forgets every ticket.
    static void Reset();
};

}  // namespace zimbly
