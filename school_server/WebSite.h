#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zimbly::school {

// The web build's files as the school server serves them (`serve --web DIR`): the school
// edition's page at "/", with the server's settings written into it (the path of the game's
// requests and the public key its requests are sealed with), and everything else below DIR as
// it is, the Sampler edition at "/sampler/". A file that the build compressed ahead of time
// (FILE.gz beside it) goes out compressed to a browser that accepts gzip. Names that carry their
// content's hash may be kept for a year; everything else is asked for again each time. Only
// files inside DIR are ever read: a path with "..", a backslash or a control character, or one
// that leads outside DIR through a link, is not found.
class WebSite {
public:
    struct Settings {
        std::filesystem::path folder;
        // What the school page is handed: the game's request path and the public key file's text.
        std::string requestPath;
        std::string publicKeyText;
    };

    // What a GET asks for, as the server answers it.
    struct Answer {
        int status = 404;
        std::string contentType = "text/plain; charset=UTF-8";
        std::map<std::string, std::string> headers;
        // The bytes of the file (or the page), shared with the cache of unchanged files.
        std::shared_ptr<const std::string> body;
        // Where a path without its closing "/" is sent ("/sampler" to "/sampler/").
        std::string location;
    };

    static constexpr std::string_view kLongCache = "public, max-age=31536000, immutable";
    static constexpr std::string_view kNoCache = "no-cache";

    explicit WebSite(Settings settings);

    // Whether DIR holds a web build (its school page).
    static bool HoldsWebBuild(const std::filesystem::path& folder);
    // Where a build or the package puts the web build for a server program at `program`, or
    // nothing when there is none.
    static std::optional<std::filesystem::path> DefaultFolder(const std::filesystem::path& program);

    // The answer to a GET of the (percent-decoded) path, for a browser that sent this
    // Accept-Encoding header.
    Answer Get(std::string_view path, std::string_view acceptEncoding) const;

    // The media type of a file, by its name's ending.
    static std::string ContentType(std::string_view name);
    // Whether a file name carries its content's hash (zimbly.0123456789abcdef.wasm).
    static bool NameCarriesHash(std::string_view name);

private:
    std::optional<std::filesystem::path> Resolve(std::string_view path) const;
    std::string SchoolPage(const std::string& shell) const;

    Settings settings;
    std::filesystem::path canonicalFolder;
};

}  // namespace zimbly::school
