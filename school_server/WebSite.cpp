/*
 * Answers GET requests for a folder of static web files. Get passes the path to Resolve, which
 * checks its text, maps a folder to its index page and follows links before it accepts a file; a
 * path refused there gets the same 404 as a missing file. The page at the root is filled with the
 * server's settings for each request, while other files go out as they are or as their .gz
 * neighbour. The folder and settings are fixed in the constructor and Get only reads them, and
 * file contents are read from disk again for each answer.
 */
#include "school_server/WebSite.h"

#include "engine/Log.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace zimbly::school {

namespace {

constexpr std::string_view kSettingsMarker = "<!--ZIMBLY_SCHOOL_SETTINGS-->";
constexpr std::string_view kPage = "index.html";
constexpr std::size_t kMaximumPathBytes = 1024;

// Null means the file could not be opened or read. An empty file gives an empty string instead:
// copying nothing sets the fail bit of `text`, but only the bad bit of `in` is tested.
std::shared_ptr<const std::string> ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return nullptr;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return nullptr;
    return std::make_shared<const std::string>(std::move(text).str());
}

// A JSON string that is safe inside a <script> element: no "</" can close it early.
std::string ScriptString(std::string_view text) {
    std::string out = "\"";
    for (const char c : text) {
        // char may be signed, so without this a UTF-8 byte such as 0xC3 would count as negative
        // and be escaped as a control character. Bytes from 0x80 up pass through unchanged.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '<': out += "\\u003c"; break;
            case '>': out += "\\u003e"; break;
            case '&': out += "\\u0026"; break;
            default:
                if (byte < 0x20) {
                    static constexpr char hex[] = "0123456789abcdef";
                    out += "\\u00";
                    out += hex[byte >> 4];
                    out += hex[byte & 15];
                } else {
                    out += c;
                }
        }
    }
    return out + "\"";
}

bool AcceptsGzip(std::string_view acceptEncoding) {
    // "gzip" among the listed codings, unless it is given a weight of 0.
    std::size_t at = 0;
    // `at` may equal the size, so an empty header or a trailing comma yields one empty item, which
    // matches nothing.
    while (at <= acceptEncoding.size()) {
        std::size_t end = acceptEncoding.find(',', at);
        if (end == std::string_view::npos) end = acceptEncoding.size();
        std::string_view item = acceptEncoding.substr(at, end - at);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        const std::size_t semicolon = item.find(';');
        std::string_view coding = item.substr(0, semicolon);
        while (!coding.empty() && coding.back() == ' ') coding.remove_suffix(1);
        if (coding == "gzip" || coding == "x-gzip" || coding == "*") {
            const std::string_view rest = semicolon == std::string_view::npos ? "" : item.substr(semicolon);
            // For "gzip;q=0" the first search succeeds and the second fails, so the coding is
            // refused. For "gzip;q=0.5" both succeed and it is accepted.
            const bool refused = rest.find("q=0") != std::string_view::npos && rest.find("q=0.") == std::string_view::npos;
            if (!refused) return true;
        }
        at = end + 1;
    }
    return false;
}

WebSite::Answer NotFound() {
    WebSite::Answer answer;
    answer.status = 404;
    answer.body = std::make_shared<const std::string>("Not found\n");
    answer.headers["Cache-Control"] = std::string(WebSite::kNoCache);
    return answer;
}

}  // namespace

WebSite::WebSite(Settings given) : settings(std::move(given)) {
    std::error_code error;
    canonicalFolder = std::filesystem::canonical(settings.folder, error);
    // An empty canonicalFolder makes Resolve refuse every path, so a folder that doesn't exist at
    // construction gives only 404s, even if it is created later.
    if (error) canonicalFolder.clear();
}

bool WebSite::HoldsWebBuild(const std::filesystem::path& folder) {
    std::error_code error;
    // Both the root page and the Sampler's page must be there. The error_code overloads make a
    // missing folder a plain false rather than an exception.
    return std::filesystem::is_regular_file(folder / kPage, error) &&
           std::filesystem::is_regular_file(folder / "sampler" / kPage, error);
}

std::optional<std::filesystem::path> WebSite::DefaultFolder(const std::filesystem::path& program) {
    std::error_code error;
    // Links are resolved first, so a program started through a link looks beside its real place:
    // /opt/zimbly/bin/server leads to /opt/zimbly/share/zimbly/web.
    const std::filesystem::path here = std::filesystem::canonical(program, error).parent_path();
    // The package's place beside the program's, then the web build of the source tree the
    // program was built from.
    std::vector<std::filesystem::path> candidates = {here.parent_path() / "share" / "zimbly" / "web"};
#ifdef ZIMBLY_SOURCE_WEB_SITE
    candidates.emplace_back(ZIMBLY_SOURCE_WEB_SITE);
#endif
    for (const auto& candidate : candidates) {
        if (HoldsWebBuild(candidate)) return candidate;
    }
    return std::nullopt;
}

std::string WebSite::ContentType(std::string_view name) {
    static const std::pair<std::string_view, std::string_view> types[] = {
        {".html", "text/html; charset=UTF-8"},
        {".js", "text/javascript; charset=UTF-8"},
        {".wasm", "application/wasm"},
        {".data", "application/octet-stream"},
        {".webmanifest", "application/manifest+json"},
        {".json", "application/json"},
        {".css", "text/css; charset=UTF-8"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".mp4", "video/mp4"},
        {".txt", "text/plain; charset=UTF-8"},
    };
    // The comparison is case-sensitive and the first match wins. The order doesn't matter here,
    // since no ending in the table is the end of another: "a.json" does not end with ".js".
    for (const auto& [ending, type] : types) {
        if (name.ends_with(ending)) return std::string(type);
    }
    return "application/octet-stream";
}

bool WebSite::NameCarriesHash(std::string_view name) {
    // stem "." 16 hexadecimal digits "." ending
    const std::size_t last = name.rfind('.');
    // In "zimbly.0123456789abcdef.wasm" the last dot is at 23, the hash starts at 7 and the dot
    // before it is at 6. The check against 17 keeps `last - 17` from wrapping below zero.
    if (last == std::string_view::npos || last < 17) return false;
    const std::string_view hash = name.substr(last - 16, 16);
    if (name[last - 17] != '.') return false;
    for (const char c : hash) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

std::optional<std::filesystem::path> WebSite::Resolve(std::string_view path) const {
    if (canonicalFolder.empty() || path.empty() || path.front() != '/' || path.size() > kMaximumPathBytes) {
        return std::nullopt;
    }
    // Checked piece by piece before the file system sees it: no "..", no "." pieces, no hidden
    // files, no backslashes or control characters that another layer might read differently.
    std::filesystem::path relative;
    // Starts after the leading "/". Empty pieces are skipped, so "/sampler/" leaves just "sampler"
    // and "/" leaves an empty relative path, which means the folder itself.
    std::size_t at = 1;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view piece = path.substr(at, end - at);
        if (!piece.empty()) {
            if (piece.front() == '.') return std::nullopt;
            for (const char c : piece) {
                if (static_cast<unsigned char>(c) < 0x20 || c == '\\' || c == 0x7f || c == ':') return std::nullopt;
            }
            relative /= std::string(piece);
        }
        at = end + 1;
    }
    std::error_code error;
    std::filesystem::path file = canonicalFolder / relative;
    // A folder stands for its index page, so "/sampler" and "/sampler/" both resolve to
    // sampler/index.html; Get tells them apart.
    if (std::filesystem::is_directory(file, error)) file /= kPage;
    const std::filesystem::path real = std::filesystem::canonical(file, error);
    if (error || !std::filesystem::is_regular_file(real, error)) return std::nullopt;
    // A link that leads outside the folder is not followed out of it.
    auto [folderEnd, realAt] = std::mismatch(canonicalFolder.begin(), canonicalFolder.end(), real.begin(), real.end());
    // Compared piece by piece, not as text: with the folder /srv/web, a file in /srv/web2 fails
    // because "web" and "web2" differ, though one string begins with the other.
    if (folderEnd != canonicalFolder.end()) return std::nullopt;
    return real;
}

std::string WebSite::SchoolPage(const std::string& shell) const {
    const std::string script = "<script>window.zimblySchool = {path: " + ScriptString(settings.requestPath) +
                               ", publicKey: " + ScriptString(settings.publicKeyText) + "};</script>";
    std::string page = shell;
    const std::size_t at = page.find(kSettingsMarker);
    // Only the first marker is replaced, and a page without one goes out unchanged. The
    // replacement brings its own quotes, as ScriptString adds them.
    if (at != std::string::npos) page.replace(at, kSettingsMarker.size(), script);
    return page;
}

WebSite::Answer WebSite::Get(std::string_view path, std::string_view acceptEncoding) const {
    // A folder asked for without its "/" would load its page's files from the folder above.
    if (path.size() > 1 && path.back() != '/') {
        std::error_code error;
        // "/sampler" resolves to an index page and names a directory, so it is sent on to
        // "/sampler/". "/sampler/index.html" resolves to the same file but names no directory, so
        // it is served directly.
        if (auto resolved = Resolve(path); resolved && resolved->filename() == kPage &&
            std::filesystem::is_directory(canonicalFolder / std::string(path.substr(1)), error)) {
            Answer answer;
            answer.status = 301;
            answer.location = std::string(path) + "/";
            // An empty string rather than null: each answer that Get returns has a body that can
            // be read.
            answer.body = std::make_shared<const std::string>();
            return answer;
        }
    }
    const std::optional<std::filesystem::path> file = Resolve(path);
    if (!file) return NotFound();
    // The name comes from the resolved path, so for a link the media type and the caching follow
    // the target's name, not the requested one.
    const std::string name = file->filename().string();
    Answer answer;
    answer.status = 200;
    answer.contentType = ContentType(name);
    answer.headers["Cache-Control"] = std::string(NameCarriesHash(name) ? kLongCache : kNoCache);
    answer.headers["X-Content-Type-Options"] = "nosniff";

    // True only for the index page directly in the folder, not for the Sampler's. It returns
    // before the search for a .gz file, because a packed copy would still hold the marker instead
    // of the settings.
    const bool schoolPage = file->parent_path() == canonicalFolder && name == kPage;
    if (schoolPage) {
        auto shell = ReadWhole(*file);
        if (!shell) return NotFound();
        answer.body = std::make_shared<const std::string>(SchoolPage(*shell));
        return answer;
    }
    std::error_code error;
    const std::filesystem::path packed = file->string() + ".gz";
    if (std::filesystem::is_regular_file(packed, error)) {
        // Set whenever a packed copy exists, also when the plain file goes out, so that a shared
        // cache keeps the two forms apart. If the packed copy can't be read, the plain file is
        // sent instead.
        answer.headers["Vary"] = "Accept-Encoding";
        if (AcceptsGzip(acceptEncoding)) {
            if (auto body = ReadWhole(packed)) {
                answer.headers["Content-Encoding"] = "gzip";
                answer.body = std::move(body);
                return answer;
            }
        }
    }
    answer.body = ReadWhole(*file);
    if (!answer.body) {
        Log::Warning("school server: the web file " + file->string() + " could not be read");
        return NotFound();
    }
    return answer;
}

}  // namespace zimbly::school
