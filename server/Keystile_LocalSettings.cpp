#include "server/Keystile_LocalSettings.h"

#include "engine/DataFolder.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "engine/Settings.h"
#include "server/Keystile_Security.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace zimbly::KeystileAsset {

namespace {

bool SafeAddressCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~' || c == '%' || c == '/' || c == ':' || c == '[' || c == ']';
}

// The faults shared by the domain and the script path; "" when there are none.
std::string AddressFault(std::string_view text) {
    for (const char c : text) {
        if (!SafeAddressCharacter(c)) {
            const auto byte = static_cast<unsigned char>(c);
            if (byte < 0x20 || byte == 0x7f) return "it holds a control character";
            return std::string("it holds \"") + c + "\", which has no place in a server address";
        }
    }
    if (text.find("..") != std::string_view::npos) return "it holds \"..\"";
    return "";
}

std::string_view HostOf(std::string_view domain) {
    std::string_view host = domain.substr(0, domain.find('/'));
    if (!host.empty() && host.front() == '[') return host.substr(0, host.find(']') + 1);
    return host.substr(0, host.find(':'));
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// The value of `--name VALUE` or `--name=VALUE` at args[i]; erases what it used.
std::optional<Result<std::string>> TakeOption(std::vector<std::string>& args, std::size_t i, std::string_view name) {
    const std::string& arg = args[i];
    if (arg == name) {
        if (i + 1 >= args.size()) return Result<std::string>::Failure(std::string(name) + " needs a value");
        std::string value = args[i + 1];
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        return Result<std::string>(std::move(value));
    }
    const std::string prefix = std::string(name) + "=";
    if (arg.rfind(prefix, 0) == 0) {
        std::string value = arg.substr(prefix.size());
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
        return Result<std::string>(std::move(value));
    }
    return std::nullopt;
}

}  // namespace

void Keystile_LocalSettings::RestoreDefaults() {
    URLtoDomain.clear();
    URLtoServer = defaultURLtoServer;
    GameName = defaultGameName;
    GameVersion = defaultGameVersion;
    PublicKeyFile.clear();
    PinnedPublicKey.clear();
    PageScheme.clear();
}

Status Keystile_LocalSettings::SetURLtoDomain(std::string_view hostAndPrefix) {
    std::string_view domain = hostAndPrefix;
    while (!domain.empty() && domain.back() == '/') domain.remove_suffix(1);
    auto refuse = [&](const std::string& why) {
        return Status::Failure("the school server address \"" + std::string(hostAndPrefix) + "\" is refused: " + why);
    };
    if (domain.empty()) return refuse("it is empty");
    if (domain.find("://") != std::string_view::npos) {
        return refuse("give it without \"http://\" or \"https://\"; the game chooses the scheme");
    }
    if (const std::string fault = AddressFault(domain); !fault.empty()) return refuse(fault);
    const std::string_view host = HostOf(domain);
    if (host.empty() || host == "[]") return refuse("it has no host name");
    URLtoDomain = domain;
    return Success();
}

Status Keystile_LocalSettings::SetURLtoServer(std::string_view path) {
    auto refuse = [&](const std::string& why) {
        return Status::Failure("the server script path \"" + std::string(path) + "\" is refused: " + why);
    };
    if (path.empty() || path.front() != '/') return refuse("it must start with \"/\"");
    if (const std::string fault = AddressFault(path); !fault.empty()) return refuse(fault);
    URLtoServer = path;
    return Success();
}

void Keystile_LocalSettings::LoadFromSettings() {
    auto report = [](const Status& status) {
        if (!status) Log::Error("Settings file " + Settings::FilePath().string() + ": " + status.error());
    };
    if (Settings::HasKey("URLtoDomain")) report(SetURLtoDomain(Settings::GetString("URLtoDomain")));
    if (Settings::HasKey("URLtoServer")) report(SetURLtoServer(Settings::GetString("URLtoServer")));
    if (Settings::HasKey("GameName")) GameName = Settings::GetString("GameName");
    if (Settings::HasKey("GameVersion")) GameVersion = Settings::GetString("GameVersion");
    if (Settings::HasKey("PublicKeyFile")) PublicKeyFile = Settings::GetString("PublicKeyFile");
}

Status Keystile_LocalSettings::ApplyCommandLine(std::vector<std::string>& args) {
    for (std::size_t i = 0; i < args.size();) {
        if (auto school = TakeOption(args, i, "--school")) {
            if (!*school) return Status::Failure(school->error());
            if (Status set = SetURLtoDomain(**school); !set) return set;
            continue;
        }
        if (auto key = TakeOption(args, i, "--public-key")) {
            if (!*key) return Status::Failure(key->error());
            if ((*key)->empty()) return Status::Failure("--public-key needs a file");
            PublicKeyFile = **key;
            continue;
        }
        ++i;
    }
    return Success();
}

Result<std::string> Keystile_LocalSettings::ReadPublicKeyFile() {
    const std::filesystem::path file = PublicKeyFile.empty() ? DataFolder::Path() / publicKeyFileName : PublicKeyFile;
    std::error_code error;
    const auto size = std::filesystem::file_size(file, error);
    if (error) {
        return Result<std::string>::Failure("the school server's public key " + file.string() +
                                            " cannot be read: " + error.message());
    }
    if (size > maxPublicKeyFileBytes) {
        return Result<std::string>::Failure("the school server's public key " + file.string() + " is " +
                                            std::to_string(size) + " bytes, more than a key's " +
                                            std::to_string(maxPublicKeyFileBytes));
    }
    return ReadFile(file);
}

Result<std::string> Keystile_LocalSettings::PinnedPublicKeyOf(std::string_view publicKeyText) {
    using S = Keystile_Security;
    const std::size_t first = publicKeyText.find(S::certificateSeparator);
    if (first == std::string_view::npos) return std::string();
    const std::size_t second = publicKeyText.find(S::certificateSeparator, first + S::certificateSeparator.size());
    if (second == std::string_view::npos) return std::string();
    std::string_view pins = publicKeyText.substr(second + S::certificateSeparator.size());
    pins = pins.substr(0, pins.find(S::certificateSeparator));
    while (!pins.empty() && std::string_view(" \t\r\n").find(pins.front()) != std::string_view::npos) pins.remove_prefix(1);
    while (!pins.empty() && std::string_view(" \t\r\n").find(pins.back()) != std::string_view::npos) pins.remove_suffix(1);
    if (pins.empty()) return std::string();
    auto isBase64 = [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    };
    constexpr std::string_view prefix = "sha256//";
    for (std::size_t at = 0; at <= pins.size();) {
        const std::size_t end = std::min(pins.find(';', at), pins.size());
        const std::string_view pin = pins.substr(at, end - at);
        // 32 bytes of SHA-256 are 43 Base64 characters and one "=".
        const bool wellFormed = pin.size() == prefix.size() + 44 && pin.starts_with(prefix) && pin.back() == '=' &&
                                std::all_of(pin.begin() + prefix.size(), pin.end() - 1, isBase64);
        if (!wellFormed) {
            return Result<std::string>::Failure("its certificate fingerprint \"" + std::string(pin.substr(0, 80)) +
                                                "\" is not \"sha256//\" and 44 Base64 characters");
        }
        at = end + 1;
    }
    return std::string(pins);
}

Status Keystile_LocalSettings::PrepareSchoolEdition() {
    if (URLtoDomain.empty()) {
        return Status::Failure("no school server address: give --school HOST[/PREFIX] (or URLtoDomain in " +
                               Settings::FilePath().string() + ")");
    }
    Result<std::string> text = ReadPublicKeyFile();
    if (!text) return Status::Failure(text.error() + " (give the file that 'zimbly-school-server init' wrote with --public-key FILE)");
    const std::string file = (PublicKeyFile.empty() ? DataFolder::Path() / publicKeyFileName : PublicKeyFile).string();
    auto notAKeyFile = [&](const std::string& why) {
        return Status::Failure("the school server's public key " + file + " is not the file that 'zimbly-school-server init' writes: " + why);
    };
    const std::size_t at = text->find(Keystile_Security::certificateSeparator);
    if (at == std::string::npos) {
        return notAKeyFile("it has no \"" + std::string(Keystile_Security::certificateSeparator) + "\"");
    }
    std::string modulus, exponent;
    // Read as every request reads it, so that what passes here also works there.
    Keystile_Security::SetTextResourceReader([&text](std::string_view) -> Result<std::string> { return *text; });
    const Status read = Keystile_Security::readPublicCertificate(modulus, exponent);
    Keystile_Security::SetTextResourceReader(nullptr);
    if (!read) return notAKeyFile("its modulus or exponent is empty");
    Result<std::string> pin = PinnedPublicKeyOf(*text);
    if (!pin) return notAKeyFile(pin.error());
    PinnedPublicKey = std::move(*pin);
    UsePublicKeyFile();
    return Success();
}

void Keystile_LocalSettings::UsePublicKeyFile() {
    Keystile_Security::SetTextResourceReader([](std::string_view name) -> Result<std::string> {
        if (name == "PublicCertificate") return ReadPublicKeyFile();
        return Result<std::string>::Failure("no text resource \"" + std::string(name) + "\"");
    });
}

std::string Keystile_LocalSettings::RequestURL() { return Helpers::GetHttpType() + URLtoDomain + URLtoServer; }

}  // namespace zimbly::KeystileAsset

namespace zimbly::Helpers {

std::string GetHttpType() {
    using KeystileAsset::Keystile_LocalSettings;
    if (!Keystile_LocalSettings::PageScheme.empty()) return Keystile_LocalSettings::PageScheme;
    return KeystileAsset::EqualsIgnoringCase(KeystileAsset::HostOf(Keystile_LocalSettings::URLtoDomain), "localhost")
               ? "http://"
               : "https://";
}

std::string GetDomain() { return KeystileAsset::Keystile_LocalSettings::URLtoDomain; }

}  // namespace zimbly::Helpers
