#pragma once

#include "engine/Result.h"
#include "server/SchoolProtocol.h"

#include <filesystem>
#include <string_view>

namespace zimbly::school {

using ServerKey = KeystileAsset::SchoolProtocol::ServerKey;

// The file that keeps the server's RSA private key. The key decrypts the key set that a game
// sends with each login, so the file is readable by its owner only and its contents never reach
// a log or the console.
struct ServerKeyFile {
    static constexpr int defaultBits = 3072;
    static constexpr int minimumBits = 2048;  // the game refuses smaller keys
    static constexpr int maximumBits = 8192;

    // Reads a PEM private key. Refuses a file that anyone but its owner may read or write, since
    // its key must then be taken as known to others.
    static Result<ServerKey> Load(const std::filesystem::path& file);
    // Writes the key as PEM, creating the file with owner-only permissions and flushing it to
    // disk. An existing file is never replaced: games that hold its certificate would be locked out.
    static Status Write(const ServerKey& key, const std::filesystem::path& file);
    // Writes a secret (a private key's PEM) into a new file that only its owner may read,
    // flushed to disk; an existing file is never replaced.
    static Status WriteOwnerOnly(std::string_view text, const std::filesystem::path& file);
};

}  // namespace zimbly::school
