#pragma once

#include "engine/Result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly::KeystileAsset {

// Where the school server is and what the game calls itself there. Static settings: the defaults
// below, then the keys of the same names in the settings store of the data folder
// (LoadFromSettings), then the command line (ApplyCommandLine: `--school HOST[/PREFIX]`,
// `--public-key FILE`). Main thread only.
class Keystile_LocalSettings {
public:
    static constexpr std::string_view defaultURLtoServer = "/Keystile_Server/Game/Server.php";
    // The name the school server ships with for this game; a deployment may change it.
    static constexpr std::string_view defaultGameName = "Zimbly";
    static constexpr std::string_view defaultGameVersion = "1.0";
    // The public key resource "PublicCertificate" as the school server's set-up writes it.
    static constexpr std::string_view publicKeyFileName = "PublicCertificate.txt";
    static constexpr std::size_t maxPublicKeyFileBytes = 64 * 1024;

    // Host name of the school server, optionally with a port and a path prefix, without scheme
    // and without a trailing "/". Empty until configured: requests then fail as unreachable.
    static inline std::string URLtoDomain;
    // Path of the server script below URLtoDomain.
    static inline std::string URLtoServer{defaultURLtoServer};
    static inline std::string GameName{defaultGameName};
    static inline std::string GameVersion{defaultGameVersion};
    // The file of the "PublicCertificate" resource; empty means publicKeyFileName in the data folder.
    static inline std::filesystem::path PublicKeyFile;
    // The fingerprint of the school server's TLS key that the public key file carries
    // ("sha256//" and the Base64 SHA-256 of its SubjectPublicKeyInfo; several joined by ";"), or ""
    // when it carries none. Set by PrepareSchoolEdition; the app gives it to its HTTP backend,
    // which then accepts no other key over https, whoever signed the certificate.
    static inline std::string PinnedPublicKey;
    // In the browser, the scheme of the page ("http://" or "https://"): the school edition there
    // speaks to the server that served its page, as the browser reached it (the browser itself
    // refuses anything else). Empty elsewhere, where GetHttpType decides from the host.
    static inline std::string PageScheme;

    static void RestoreDefaults();

    // Checks and stores URLtoDomain. Accepts "host", "host:port", "host/prefix", "[::1]:port/...";
    // a trailing "/" is dropped. Refuses a scheme, spaces, and anything that would change the
    // address's meaning ("@", "?", "#", "\", "..", control characters).
    static Status SetURLtoDomain(std::string_view hostAndPrefix);
    // Checks and stores URLtoServer: a path that starts with "/", of the same safe characters.
    static Status SetURLtoServer(std::string_view path);

    // The settings store's keys "URLtoDomain", "URLtoServer", "GameName", "GameVersion" and
    // "PublicKeyFile", where present. A bad value is logged with its key and leaves the setting.
    static void LoadFromSettings();
    // Removes `--school HOST[/PREFIX]` and `--public-key FILE` (also `--school=...` forms) from
    // args and applies them; other arguments stay. Fails with a message for a missing or bad value.
    static Status ApplyCommandLine(std::vector<std::string>& args);

    // Makes Keystile_Security read the resource "PublicCertificate" from the public key file.
    static void UsePublicKeyFile();
    // The text of the public key file; fails with a message that names the file.
    static Result<std::string> ReadPublicKeyFile();
    // The fingerprint a public key file's text carries after its exponent (a third piece after
    // "<CERTIFICATE_SEPARATOR>"): "" when there is none, as in files written before fingerprints;
    // fails when the piece is not "sha256//" and 44 Base64 characters (";" between several).
    static Result<std::string> PinnedPublicKeyOf(std::string_view publicKeyText);

    // What the school edition needs before its first scene: an address, and a public key file
    // that can be read and holds a modulus, an exponent and at most a well-formed fingerprint.
    // Sets PinnedPublicKey and makes Keystile_Security read the file (UsePublicKeyFile). Fails
    // with one message, meant for the person starting the game, that names what is wrong.
    static Status PrepareSchoolEdition();

    // Scheme, URLtoDomain and URLtoServer joined: where every request goes.
    static std::string RequestURL();
};

}  // namespace zimbly::KeystileAsset

namespace zimbly::Helpers {

// "http://" when the host of URLtoDomain is "localhost" (a server on the same machine, for
// development), otherwise "https://". Only the host counts, so that neither a host such as
// "localhost.school.example" nor a prefix such as "/localhost" sends a password in the clear.
std::string GetHttpType();
// URLtoDomain.
std::string GetDomain();

}  // namespace zimbly::Helpers
