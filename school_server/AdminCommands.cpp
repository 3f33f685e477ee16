#include "school_server/AdminCommands.h"

#include "engine/FileSystem.h"
#include "game_state/Helpers.h"
#include "game_state/RecordText.h"
#include "school_server/AdminCommandLine.h"
#include "school_server/BuiltinCourses.h"
#include "school_server/CourseFile.h"
#include "school_server/LoginThrottle.h"
#include "school_server/Replayer.h"
#include "school_server/ReplayStore.h"
#include "school_server/Schema.h"
#include "school_server/SchoolHttpServer.h"
#include "school_server/SchoolService.h"
#include "school_server/ServerKeyFile.h"
#include "school_server/TeacherStore.h"
#include "school_server/TlsCertificate.h"
#include "school_server/WebSite.h"
#include "server/Keystile_LocalSettings.h"
#include "server/Keystile_Security.h"

#include <sodium.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iomanip>
#include <map>
#include <istream>
#include <ostream>
#include <sstream>
#include <thread>

namespace zimbly::school {

namespace {

constexpr std::string_view program = "zimbly-school-server";
constexpr std::string_view defaultDataFolder = "zimbly-school";
constexpr std::string_view databaseFile = "school.db";
constexpr std::string_view privateKeyFile = "private-key.pem";
constexpr std::string_view certificateFile = "PublicCertificate.txt";
// The server's own TLS certificate and its key, made by `init` unless it is given one.
constexpr std::string_view tlsCertificateFile = "tls-certificate.pem";
constexpr std::string_view tlsKeyFile = "tls-key.pem";
// Where the game posts its requests (URLtoServer), below the address it is given.
constexpr std::string_view serverPath = "/Keystile_Server/Game/Server.php";

// Lengths the game's screens can show and a spreadsheet can hold; longer input is refused.
constexpr std::size_t maximumNameLength = 100;
constexpr std::size_t maximumEmailLength = 254;
constexpr std::size_t minimumUsernameLength = 3;  // the game refuses shorter names at login
constexpr std::size_t maximumUsernameLength = 64;
constexpr std::size_t generatedPasswordLength = 8;
constexpr std::int64_t maximumId = std::int64_t{1} << 53;

struct Command;
using Run = int (*)(const Command&, const AdminCommandLine&, AdminContext&);

struct Command {
    std::string_view name;
    std::string_view synopsis;
    std::string_view summary;
    std::vector<OptionSpec> options;
    Run run;
};

const OptionSpec dataOption{"data", "DIR", "the server's folder: database, keys (default ./zimbly-school)"};
const OptionSpec databaseOption{"database", "LOCATION",
                                "an SQLite file or a postgresql:// URL (default DIR/school.db)"};

int Fail(const Command& command, AdminContext& context, std::string_view message) {
    context.err << program << " " << command.name << ": " << message << "\n";
    return 1;
}

int UsageError(const Command& command, AdminContext& context, std::string_view message) {
    context.err << program << " " << command.name << ": " << message << " (see '" << program << " " << command.name
                << " --help')\n";
    return 2;
}

std::filesystem::path DataFolder(const AdminCommandLine& line) {
    return std::filesystem::path(line.ValueOr("data", defaultDataFolder));
}

std::string DatabaseLocation(const AdminCommandLine& line) {
    if (auto given = line.Value("database")) return *given;
    return (DataFolder(line) / databaseFile).string();
}

// The database, migrated to the newest schema. Outside `init`, a missing SQLite file is an
// error rather than a new empty database in an unexpected place.
struct OpenedStore {
    std::unique_ptr<Database> db;
    std::unique_ptr<SchoolStore> store;
};

Result<OpenedStore> OpenStore(const AdminCommandLine& line, bool create) {
    using R = Result<OpenedStore>;
    const std::string location = DatabaseLocation(line);
    if (!create && !IsPostgresLocation(location) && !std::filesystem::exists(location)) {
        return R::Failure("no database at " + location + ": run '" + std::string(program) + " init' first");
    }
    auto db = Database::Open(location);
    if (!db) return R::Failure(db.error());
    if (Status migrated = Migrate(**db); !migrated) return R::Failure(migrated.error());
    OpenedStore opened;
    opened.db = std::move(*db);
    opened.store = std::make_unique<SchoolStore>(*opened.db);
    return opened;
}

std::string FormatTime(std::optional<Seconds> seconds) {
    if (!seconds) return "";
    const std::time_t t = static_cast<std::time_t>(*seconds);
    std::tm local{};
    localtime_r(&t, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

std::string LowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return text;
}

// A user name as the game sends it at login: only letters, digits, "_" and ".", lower case.
std::string GameUsername(std::string_view typed) { return LowerCase(Helpers::RemoveSpecialCharacters(typed)); }

Status CheckText(std::string_view option, const std::string& text, std::size_t maximum) {
    if (text.size() > maximum) {
        return Status::Failure("--" + std::string(option) + " is longer than " + std::to_string(maximum) + " characters");
    }
    if (std::any_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; })) {
        return Status::Failure("--" + std::string(option) + " holds a control character");
    }
    if (text.find('|') != std::string::npos) return Status::Failure("--" + std::string(option) + " cannot hold \"|\"");
    return Success();
}

// Letters and digits that cannot be mistaken for each other when read aloud or copied by hand
// (no 0/o, 1/l/i).
std::string GeneratePassword() {
    constexpr std::string_view alphabet = "abcdefghjkmnpqrstuvwxyz23456789";
    std::string password;
    for (std::size_t i = 0; i < generatedPasswordLength; ++i) {
        password += alphabet[randombytes_uniform(static_cast<std::uint32_t>(alphabet.size()))];
    }
    return password;
}

// The password from the first line of standard input (--password-stdin), or a new one. The game
// only counts letters, digits, "_" and "." and ignores case, so a password that is empty after
// that filter is refused.
Result<std::string> ObtainPassword(const AdminCommandLine& line, AdminContext& context, bool& generated) {
    generated = !line.Flag("password-stdin");
    if (generated) return GeneratePassword();
    std::string password;
    std::getline(context.in, password);
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (Helpers::RemoveSpecialCharacters(password).size() < 3) {
        return Result<std::string>::Failure(
            "the password needs at least 3 letters, digits, \"_\" or \".\" (the game ignores other characters)");
    }
    return password;
}

Result<std::int64_t> RequiredId(const AdminCommandLine& line, std::string_view name) {
    auto number = line.Number(name, 1, maximumId);
    if (!number) return Result<std::int64_t>::Failure(number.error());
    if (!number->has_value()) return Result<std::int64_t>::Failure("--" + std::string(name) + " is missing");
    return **number;
}

// ---- init ----

struct TlsSetUp {
    std::string pin;   // what the game pins; "" for a certificate from an authority
    std::string note;  // one line for init's report
};

// The server's own certificate in the data folder: kept when it is there (the games given its
// fingerprint must keep reaching the server), made for this computer's names and addresses when
// it is not. A key left without its certificate (an interrupted init) gets one.
Result<TlsSetUp> MadeTlsCertificate(const std::filesystem::path& folder) {
    using R = Result<TlsSetUp>;
    const std::filesystem::path certificatePath = folder / tlsCertificateFile;
    const std::filesystem::path keyPath = folder / tlsKeyFile;
    const bool certificateExisted = std::filesystem::exists(certificatePath);
    if (certificateExisted && !std::filesystem::exists(keyPath)) {
        return R::Failure("the TLS certificate " + certificatePath.string() + " has no key beside it (" +
                          keyPath.string() + "): move the certificate away and run init again for a new pair");
    }
    std::string note;
    if (!certificateExisted) {
        Result<std::string> key = std::filesystem::exists(keyPath) ? ReadFile(keyPath) : TlsCertificate::NewKey();
        if (!key) return R::Failure(key.error());
        if (!std::filesystem::exists(keyPath)) {
            if (Status written = ServerKeyFile::WriteOwnerOnly(*key, keyPath); !written) return R::Failure(written.error());
        }
        const std::vector<std::string> names = TlsCertificate::MachineNames();
        const std::vector<std::string> addresses = TlsCertificate::MachineAddresses();
        Result<std::string> made = TlsCertificate::Make(*key, names, addresses);
        if (!made) return R::Failure(made.error());
        if (Status written = WriteFileAtomic(certificatePath, *made); !written) return R::Failure(written.error());
        std::string listed;
        for (const auto* list : {&names, &addresses}) {
            for (const std::string& entry : *list) listed += (listed.empty() ? "" : ", ") + entry;
        }
        note = "new, for " + listed + ", valid " + std::to_string(TlsCertificate::validDays / 365) + " years";
    } else {
        note = "kept from before";
    }
    auto pem = ReadFile(certificatePath);
    if (!pem) return R::Failure(pem.error());
    auto pin = TlsCertificate::PinOf(*pem);
    if (!pin) return R::Failure(certificatePath.string() + ": " + pin.error());
    return TlsSetUp{*pin, "  TLS:         " + certificatePath.string() + " (" + note +
                              "); serve uses it, and the game trusts it through its fingerprint in the file below"};
}

// A certificate that an authority signed, which serve will be given: nothing is made or pinned,
// so that the game checks it against its authorities as it checks any web site's.
Result<TlsSetUp> GivenTlsCertificate(const std::string& file) {
    using R = Result<TlsSetUp>;
    auto pem = ReadFile(file);
    if (!pem) return R::Failure(pem.error());
    if (auto pin = TlsCertificate::PinOf(*pem); !pin) return R::Failure(file + ": " + pin.error());
    return TlsSetUp{"", "  TLS:         " + file +
                            " (given: start serve with --tls-cert and --tls-key; the game checks it against its authorities)"};
}

int Init(const Command& command, const AdminCommandLine& line, AdminContext& context) {
    auto bits = line.Number("key-bits", ServerKeyFile::minimumBits, ServerKeyFile::maximumBits);
    if (!bits) return UsageError(command, context, bits.error());
    const std::filesystem::path folder = DataFolder(line);
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return Fail(command, context, "cannot create " + folder.string() + ": " + error.message());
    // The folder holds the private key and, with SQLite, every pupil's data: its owner's only.
    ::chmod(folder.c_str(), S_IRWXU);

    auto opened = OpenStore(line, true);
    if (!opened) return Fail(command, context, opened.error());
    auto installed = InstallBuiltinCourses(*opened->store, context.now());
    if (!installed) return Fail(command, context, installed.error());

    const std::filesystem::path keyPath = folder / privateKeyFile;
    const bool keyExisted = std::filesystem::exists(keyPath);
    const int newBits = static_cast<int>(bits->value_or(ServerKeyFile::defaultBits));
    Result<ServerKey> keys = keyExisted ? ServerKeyFile::Load(keyPath) : ServerKey::Generate(newBits);
    if (!keys) return Fail(command, context, keys.error());
    if (!keyExisted) {
        if (Status written = ServerKeyFile::Write(*keys, keyPath); !written) return Fail(command, context, written.error());
    }
    auto tls = line.Value("tls-cert") ? GivenTlsCertificate(*line.Value("tls-cert")) : MadeTlsCertificate(folder);
    if (!tls) return Fail(command, context, tls.error());
    // The fingerprint rides after the exponent, where a game that knows none reads nothing.
    const std::filesystem::path certificatePath = folder / certificateFile;
    const std::string forTheGame =
        keys->PublicCertificate() +
        (tls->pin.empty() ? std::string() : std::string(KeystileAsset::Keystile_Security::certificateSeparator) + tls->pin);
    if (Status written = WriteFileAtomic(certificatePath, forTheGame); !written) {
        return Fail(command, context, written.error());
    }

    auto courses = opened->store->ListCourses();
    if (!courses) return Fail(command, context, courses.error());
    std::ostream& out = context.out;
    out << "The school server is ready in " << folder.string() << "\n";
    out << "  database:    " << (line.Value("database") ? std::string("as given with --database") : DatabaseLocation(line))
        << "\n";
    out << "  private key: " << keyPath.string() << " ("
        << (keyExisted ? std::string("kept from before") : "new, " + std::to_string(newBits) + " bits")
        << "; readable by you only: keep it secret, back it up)\n";
    out << tls->note << "\n";
    for (const CourseSummary& c : *courses) out << "  course " << c.id << ":    " << c.name << ", " << c.levels << " levels\n";
    out << "Give the game the file " << certificatePath.string() << " (its text resource \"PublicCertificate\"):\n";
    out << "  zimbly --school THIS-COMPUTER:8080 --public-key " << certificatePath.string()
        << "   ('serve' prints the exact command)\n";
    out << "  URLtoServer: " << serverPath << "\n";
    out << "Next: " << program << " add-school --name \"Your School\"\n";
    return 0;
}

// ---- serve ----

std::string UrlHost(const std::string& address) {
    return address.find(':') != std::string::npos ? "[" + address + "]" : address;
}

bool IsLoopback(const std::string& bind) { return bind == "127.0.0.1" || bind == "::1" || bind == "localhost"; }

// The address a game on the network reaches a server bound to `bind` at: the address itself, or
// for every address at once this computer's first one (IPv4 before IPv6).
std::string NetworkAddress(const std::string& bind) {
    if (bind != "0.0.0.0" && bind != "::" && !bind.empty()) return bind == "localhost" ? "127.0.0.1" : bind;
    return TlsCertificate::MachineAddresses().front();
}

// The `zimbly --school` command that plays against this server, or what stands in its way. A
// server with a certificate is reached over https at an address (the game speaks plain http
// to "localhost" alone); the games' key file must pin that certificate unless an authority
// signed it.
void PrintGameCommand(const HttpSettings& http, int port, const std::filesystem::path& folder, AdminContext& context) {
    std::error_code ignored;
    const std::filesystem::path keyFile = std::filesystem::absolute(folder / certificateFile, ignored);
    const std::string publicKey = " --public-key " + keyFile.string();
    std::ostream& out = context.out;
    if (!http.tlsCertificate) {
        if (IsLoopback(http.bind)) {
            out << "The game on this computer: zimbly --school localhost:" << port << publicKey << "\n";
        } else {
            out << "Note: the game uses HTTPS for every server but localhost: run init for a certificate of this\n"
                   "server's own (serve then uses it), give --tls-cert and --tls-key, or put it behind an HTTPS proxy.\n";
        }
        return;
    }
    auto games = ReadFile(keyFile);
    auto served = ReadFile(*http.tlsCertificate);
    const auto filePin = games ? KeystileAsset::Keystile_LocalSettings::PinnedPublicKeyOf(*games) : Result<std::string>(std::string());
    const auto servedPin = served ? TlsCertificate::PinOf(*served) : Result<std::string>::Failure("unread");
    const bool pinned = filePin && servedPin && !filePin->empty() && filePin->find(*servedPin) != std::string::npos;
    const std::string where = IsLoopback(http.bind) ? "The game on this computer: " : "The game: ";
    if (pinned) {
        out << where << "zimbly --school " << UrlHost(NetworkAddress(http.bind)) << ":" << port << publicKey << "\n";
        if (!IsLoopback(http.bind)) {
            out << "  (any other name or address of this computer works too: the game checks the certificate's key)\n";
        }
    } else if (filePin && filePin->empty()) {
        out << where << "zimbly --school NAME:" << port << publicKey
            << "\n  (NAME: a name this certificate is for; the game checks it against its authorities)\n";
    } else {
        out << "Note: the games' key file " << keyFile.string() << " pins another certificate than "
            << http.tlsCertificate->string() << ", so games given it refuse this server. For a certificate from an\n"
            << "authority run '" << program << " init --tls-cert " << http.tlsCertificate->string()
            << "' and give the games the new key file.\n";
    }
}

// The web build that serve hands to browsers: --web DIR, else the build's or the package's; none
// when there is no such folder and none was asked for.
Result<std::shared_ptr<const WebSite>> WebSiteFor(const AdminCommandLine& line, const std::filesystem::path& folder,
                                                  const std::string& requestPath) {
    using R = Result<std::shared_ptr<const WebSite>>;
    std::optional<std::filesystem::path> site;
    if (auto given = line.Value("web")) {
        if (!WebSite::HoldsWebBuild(*given)) {
            return R::Failure("--web " + *given + " holds no web build (index.html and sampler/index.html; make web)");
        }
        site = *given;
    } else {
        site = WebSite::DefaultFolder("/proc/self/exe");
    }
    if (!site) return std::shared_ptr<const WebSite>();
    auto publicKey = ReadFile(folder / certificateFile);
    if (!publicKey) return R::Failure("the web build needs the games' key file: " + publicKey.error());
    return std::make_shared<const WebSite>(WebSite::Settings{*site, requestPath, *publicKey});
}

int Serve(const Command& command, const AdminCommandLine& line, AdminContext& context) {
    auto port = line.Number("port", 0, 65535);
    auto threads = line.Number("threads", 1, 256);
    auto hashes = line.Number("max-hashes", 1, 256);
    auto hashMemory = line.Number("hash-memory", 1, std::int64_t{1} << 20);
    auto perAddress = line.Number("client-connections", 0, 100000);
    for (const auto* number : {&port, &threads, &hashes, &hashMemory, &perAddress}) {
        if (!*number) return UsageError(command, context, number->error());
    }
    HttpSettings http;
    http.bind = line.ValueOr("bind", http.bind);
    http.port = static_cast<int>(port->value_or(http.port));
    http.threads = static_cast<int>(threads->value_or(http.threads));
    http.connectionsPerAddress = static_cast<int>(perAddress->value_or(http.connectionsPerAddress));
    if (auto cert = line.Value("tls-cert")) http.tlsCertificate = *cert;
    if (auto tlsKey = line.Value("tls-key")) http.tlsKey = *tlsKey;
    if (http.tlsCertificate.has_value() != http.tlsKey.has_value()) {
        return UsageError(command, context, "give both --tls-cert and --tls-key, or neither");
    }
    if (line.Flag("no-tls") && http.tlsCertificate) {
        return UsageError(command, context, "--no-tls and --tls-cert say the opposite: give one of them");
    }
    const std::filesystem::path folder = DataFolder(line);
    const bool madeCertificate = !http.tlsCertificate && !line.Flag("no-tls") &&
                                 std::filesystem::exists(folder / tlsCertificateFile);
    if (madeCertificate) {
        http.tlsCertificate = folder / tlsCertificateFile;
        http.tlsKey = folder / tlsKeyFile;
    }
    auto web = WebSiteFor(line, folder, http.path);
    if (!web) return UsageError(command, context, web.error());
    http.web = std::move(*web);
    auto opened = OpenStore(line, false);
    if (!opened) return Fail(command, context, opened.error());
    auto key = ServerKeyFile::Load(DataFolder(line) / privateKeyFile);
    if (!key) return Fail(command, context, key.error());
    ServiceSettings settings;
    settings.passwordCost = context.passwordCost;
    settings.concurrentHashes = static_cast<int>(hashes->value_or(settings.concurrentHashes));
    if (hashMemory->has_value()) settings.hashMemoryBytes = static_cast<std::size_t>(**hashMemory) << 20;
    settings.news = line.ValueOr("news", settings.news);
    settings.now = context.now;
    // The results are replayed in the background; without the replaying program they wait,
    // pending, for a server that has it.
    const std::filesystem::path replayerProgram =
        line.Value("replayer") ? std::filesystem::path(*line.Value("replayer")) : Replayer::DefaultProgram("/proc/self/exe");
    if (line.Value("replayer") && !Replayer::Usable(replayerProgram)) {
        return UsageError(command, context, "--replayer " + replayerProgram.string() + " is not a program that can be run");
    }
    std::optional<ReplayWorker> replays;
    if (Replayer::Usable(replayerProgram)) {
        replays.emplace(*opened->store, Replayer(replayerProgram), context.now);
        settings.resultStored = [&replays] { replays->Wake(); };
    }
    SchoolService service(*opened->store, std::move(*key), settings);
    SchoolHttpServer server(service, http);

    // SIGINT and SIGTERM are taken by one thread that stops the server, so that every other
    // thread (the request pool among them) runs to the end of its request first.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    auto bound = server.Bind();
    if (!bound) return Fail(command, context, bound.error());
    std::thread watcher([&] {
        int received = 0;
        sigwait(&stopSignals, &received);
        server.Stop();
    });

    context.out << "Serving on " << (http.tlsCertificate ? "https" : "http") << "://" << UrlHost(http.bind) << ":"
                << *bound << http.path << " (Ctrl+C stops)\n";
    context.out << "Teachers' pages: " << (http.tlsCertificate ? "https" : "http") << "://" << UrlHost(http.bind) << ":"
                << *bound << "/teacher/\n";
    PrintGameCommand(http, *bound, folder, context);
    if (http.web) {
        const std::string origin = std::string(http.tlsCertificate ? "https" : "http") + "://" +
                                   UrlHost(IsLoopback(http.bind) ? "127.0.0.1" : NetworkAddress(http.bind)) + ":" +
                                   std::to_string(*bound);
        context.out << "In a browser: " << origin << "/ (the school edition), " << origin
                    << "/sampler/ (the Sampler edition)\n";
    } else {
        context.out << "No web build to serve (make web, or --web DIR): browsers get no game here.\n";
    }
    if (replays) {
        context.out << "Replaying every uploaded result with " << replayerProgram.string() << "\n";
    } else {
        context.out << "No replayer at " << replayerProgram.string()
                    << " (--replayer PATH, zimbly-cli of the game's package): results are stored unchecked and shown "
                       "as pending\n";
    }
    context.out.flush();
    if (replays) replays->Start();
    server.Serve();
    if (replays) replays->Stop();
    // The watcher is still waiting when the server stopped for another reason.
    pthread_kill(watcher.native_handle(), SIGTERM);
    watcher.join();
    return 0;
}

// ---- schools, classes, people ----

int AddSchool(const Command& command, const AdminCommandLine& line, AdminContext& context) {
    const std::string name = line.ValueOr("name", "");
    if (name.empty()) return UsageError(command, context, "--name is empty");
    if (Status ok = CheckText("name", name, maximumNameLength); !ok) return UsageError(command, context, ok.error());
    auto opened = OpenStore(line, false);
    if (!opened) return Fail(command, context, opened.error());
    auto id = opened->store->AddSchool(name, context.now());
    if (!id) return Fail(command, context, id.error());
    context.out << "School " << *id << ": " << name << "\n";
    return 0;
}

int AddClass(const Command& command, const AdminCommandLine& line, AdminContext& context) {
    auto school = RequiredId(line, "school");
    if (!school) return UsageError(command, context, school.error());
    auto course = line.Number("course", 1, maximumId);
    if (!course) return UsageError(command, context, course.error());
    const std::string name = line.ValueOr("name", "");
    if (name.empty()) return UsageError(command, context, "--name is empty");
    if (Status ok = CheckText("name", name, maximumNameLength); !ok) return UsageError(command, context, ok.error());
    auto opened = OpenStore(line, false);
    if (!opened) return Fail(command, context, opened.error());
    auto id = opened->store->AddClass(*school, name, *course, context.now());
    if (!id) return Fail(command, context, id.error());
    context.out << "Class " << *id << ": " << name << (course->has_value() ? ", course " + std::to_string(**course) : "")
                << "\n";
    return 0;
}

// Adds one account and prints how it logs in.
int AddPerson(const Command& command, const AdminCommandLine& line, AdminContext& context, User user,
              std::string typedUsername) {
    for (auto [option, maximum] : {std::pair{"forename", maximumNameLength}, std::pair{"surname", maximumNameLength},
                                   std::pair{"email", maximumEmailLength}}) {
        if (Status ok = CheckText(option, line.ValueOr(option, ""), maximum); !ok) {
            return UsageError(command, context, ok.error());
        }
    }
    user.email = line.ValueOr("email", "");
    if (!user.email.empty() && user.email.find('@') == std::string::npos) {
        return UsageError(command, context, "--email is not an e-mail address");
    }
    user.forename = line.ValueOr("forename", "");
    user.surname = line.ValueOr("surname", "");

    auto opened = OpenStore(line, false);
    if (!opened) return Fail(command, context, opened.error());

    // Without a user name, a pupil's is made the way the game's class registration makes it:
    // forename and the surname's first letter, with 2, 3, ... appended while it is taken.
    const bool derived = typedUsername.empty();
    const std::string base = GameUsername(derived ? user.forename + user.surname.substr(0, 1) : typedUsername);
    if (base.size() < minimumUsernameLength || base.size() > maximumUsernameLength) {
        return UsageError(command, context,
                          "the user name \"" + base + "\" must have " + std::to_string(minimumUsernameLength) + " to " +
                              std::to_string(maximumUsernameLength) + " letters, digits, \"_\" or \".\"");
    }
    user.username = base;
    if (derived) {
        for (int suffix = 2;; ++suffix) {
            auto taken = opened->store->FindUserByName(user.username);
            if (!taken) return Fail(command, context, taken.error());
            if (!taken->has_value()) break;
            user.username = base + std::to_string(suffix);
        }
    }

    bool generated = false;
    auto password = ObtainPassword(line, context, generated);
    if (!password) return UsageError(command, context, password.error());
    PasswordHasher hasher(1, context.passwordCost);
    auto hash = hasher.Hash(PasswordHasher::ClientForm(*password));
    if (!hash) return Fail(command, context, hash.error());
    user.passwordHash = *hash;
    user.registered = context.now();

    auto id = opened->store->AddUser(user);
    if (!id) return Fail(command, context, id.error());
    context.out << (user.role == Role::Student ? "Pupil " : user.role == Role::Admin ? "Administrator " : "Teacher ") << *id
                << ": user name " << user.username;
    if (generated) context.out << ", password " << *password;
    context.out << "\n";
    if (!derived && user.username != typedUsername) {
        context.out << "(log in as " << user.username << ": the game leaves out capitals and other characters)\n";
    }
    return 0;
}

int AddTeacher(const Command& command, const AdminCommandLine& line, AdminContext& context) {
    auto school = RequiredId(line, "school");
    if (!school) return UsageError(command, context, school.error());
    User user;
    user.role = line.Flag("admin") ? Role::Admin : Role::Teacher;
    user.schoolId = *school;
    return AddPerson(command, line, context, std::move(user), line.ValueOr("username", ""));
}

int AddPupil(const Command& command, const AdminCommandLine& line, AdminContext& context) {
    auto klass = RequiredId(line, "class");
    if (!klass) return UsageError(command, context, klass.error());
    const std::string typed = line.ValueOr("username", "");
    if (typed.empty() && (line.ValueOr("forename", "").empty() || line.ValueOr("surname", "").empty())) {
        return UsageError(command, context, "give --username, or --forename and --surname to make one from");
    }
    User user;
    user.role = Role::Student;
    user.classId = *klass;
    return AddPerson(command, line, context, std::move(user), typed);
}

int ListClasses(const Command& command, const AdminCommandLine& line, AdminContext& context) {
    auto school = line.Number("school", 1, maximumId);
    if (!school) return UsageError(command, context, school.error());
    auto opened = OpenStore(line, false);
    if (!opened) return Fail(command, context, opened.error());
    auto classes = opened->store->ListClasses(*school);
    if (!classes) return Fail(command, context, classes.error());
    if (classes->empty()) {
        context.out << "No classes yet: add one with '" << program << " add-class'\n";
        return 0;
    }
    std::ostream& out = context.out;
    out << std::left << std::setw(6) << "id" << std::setw(24) << "school" << std::setw(20) << "class" << std::setw(8)
        << "course" << "pupils\n";
    for (const ClassInfo& c : *classes) {
        out << std::setw(6) << c.id << std::setw(24) << (std::to_string(c.schoolId) + " " + c.schoolName) << std::setw(20)
            << c.name << std::setw(8) << (c.courseId ? std::to_string(*c.courseId) : "-") << c.pupils << "\n";
    }
    return 0;
}

// A spreadsheet cell: quoted when it holds a separator, a quote or a line break; a text that a
// spreadsheet would take for a formula is made plain text first.
std::string CsvCell(std::string text) {
    if (!text.empty() && std::string_view("=+-@\t").find(text.front()) != std::string_view::npos) text.insert(0, "'");
    if (text.find_first_of(",\"\n\r") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

int Progress(const Command& command, const AdminCommandLine& line, AdminContext& context) {
    auto klass = RequiredId(line, "class");
    if (!klass) return UsageError(command, context, klass.error());
    auto opened = OpenStore(line, false);
    if (!opened) return Fail(command, context, opened.error());
    auto report = opened->store->ClassProgress(*klass);
    if (!report) return Fail(command, context, report.error());
    std::ostream& out = context.out;
    auto minutes = [](double m) {
        std::ostringstream text;
        text << std::fixed << std::setprecision(0) << m;
        return text.str();
    };
    if (line.Flag("csv")) {
        out << "username,forename,surname,levels_played,stars,last_level,last_connection,minutes_played\n";
        for (const PupilProgress& p : *report) {
            out << CsvCell(p.username) << "," << CsvCell(p.forename) << "," << CsvCell(p.surname) << "," << p.levelsPlayed
                << "," << p.stars << "," << (p.lastLevel ? std::to_string(*p.lastLevel) : "") << ","
                << FormatTime(p.lastConnection) << "," << minutes(p.minutesPlayed) << "\n";
        }
        return 0;
    }
    if (report->empty()) {
        out << "Class " << *klass << " has no pupils yet\n";
        return 0;
    }
    auto marks = ReplayStore(*opened->store).ClassMarks(*klass);
    if (!marks) return Fail(command, context, marks.error());
    std::map<std::string, std::pair<int, int>> unreplayed;  // by pupil: not replayed as sent, pending
    for (const ReplayMark& mark : *marks) {
        auto& counts = unreplayed[mark.username];
        ++(mark.state == ReplayState::Pending ? counts.second : counts.first);
    }
    out << std::left << std::setw(16) << "user name" << std::setw(24) << "name" << std::setw(8) << "levels" << std::setw(7)
        << "stars" << std::setw(8) << "level" << std::setw(18) << "last seen" << std::setw(9) << "minutes"
        << "replays\n";
    for (const PupilProgress& p : *report) {
        const auto counts = unreplayed[p.username];
        std::string replays = counts.first ? std::to_string(counts.first) + " NOT REPLAYED" : "ok";
        if (counts.second) replays += ", " + std::to_string(counts.second) + " pending";
        out << std::setw(16) << p.username << std::setw(24) << (p.forename + " " + p.surname) << std::setw(8)
            << p.levelsPlayed << std::setw(7) << p.stars << std::setw(8) << (p.lastLevel ? std::to_string(*p.lastLevel) : "-")
            << std::setw(18) << (p.lastConnection ? FormatTime(p.lastConnection) : "never") << std::setw(9)
            << minutes(p.minutesPlayed) << replays << "\n";
    }
    // Each result whose replay did not give what the game sent, with what the replay found.
    bool headed = false;
    for (const ReplayMark& mark : *marks) {
        if (mark.state == ReplayState::Pending) continue;
        if (!headed) out << "\nResults that did not replay as sent:\n";
        headed = true;
        out << "  " << mark.username << ", level " << mark.levelId << ", " << FormatTime(mark.uploaded) << ": sent "
            << mark.score / 100 << (mark.score / 100 == 1 ? " star" : " stars") << " in " << mark.moves
            << (mark.moves == 1 ? " move; " : " moves; ")
            << ReplayStateName(mark.state) << ": " << mark.note << "\n";
    }
    return 0;
}

int ClearLoginDelay(const Command& command, const AdminCommandLine& line, AdminContext& context) {
    const std::string typed = line.ValueOr("user", "");
    if (typed.empty()) return UsageError(command, context, "--user is missing");
    // Counted under the name as the game sends it.
    const std::string username = GameUsername(typed);
    auto opened = OpenStore(line, false);
    if (!opened) return Fail(command, context, opened.error());
    auto cleared = LoginThrottle(*opened->store).Clear(username);
    if (!cleared) return Fail(command, context, cleared.error());
    if (*cleared == 0) {
        context.out << username << " has no failed logins to clear\n";
    } else {
        context.out << "Cleared the failed logins of " << username << " from " << *cleared
                    << (*cleared == 1 ? " address" : " addresses") << ": the next login is checked at once\n";
    }
    return 0;
}

int DeleteClass(const Command& command, const AdminCommandLine& line, AdminContext& context) {
    auto klass = RequiredId(line, "class");
    if (!klass) return UsageError(command, context, klass.error());
    auto opened = OpenStore(line, false);
    if (!opened) return Fail(command, context, opened.error());
    auto found = opened->store->FindClass(*klass);
    if (!found) return Fail(command, context, found.error());
    if (!found->has_value()) return Fail(command, context, "no class " + std::to_string(*klass));
    const ClassInfo& c = **found;
    if (!line.Flag("yes")) {
        return Fail(command, context,
                    "this deletes class " + std::to_string(c.id) + " (" + c.name + ", " + c.schoolName + ") with its " +
                        std::to_string(c.pupils) +
                        " pupils and all their results; save them first with 'progress --class " + std::to_string(c.id) +
                        " --csv', then add --yes");
    }
    auto removed = opened->store->DeleteClass(*klass);
    if (!removed) return Fail(command, context, removed.error());
    context.out << "Deleted class " << c.id << " (" << c.name << "): " << removed->pupils << " pupils, " << removed->results
                << " results\n";
    return 0;
}

// Topic ids given as "10,20,30".
Result<std::vector<std::int64_t>> TopicList(const std::string& text) {
    using R = Result<std::vector<std::int64_t>>;
    std::vector<std::int64_t> topics;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t comma = std::min(text.find(',', at), text.size());
        const auto topic = RecordText::ParseInt(std::string_view(text).substr(at, comma - at));
        if (!topic) return R::Failure("\"" + text + "\" is not a list of topic ids such as 10,20");
        topics.push_back(*topic);
        at = comma + 1;
    }
    return topics;
}

int SetClass(const Command& command, const AdminCommandLine& line, AdminContext& context) {
    auto klass = RequiredId(line, "class");
    if (!klass) return UsageError(command, context, klass.error());
    auto course = line.Number("course", 1, maximumId);
    if (!course) return UsageError(command, context, course.error());
    std::optional<std::optional<int>> allowance;
    if (auto given = line.Value("one-star-allowance")) {
        if (*given == "default") {
            allowance.emplace();
        } else {
            const auto n = RecordText::ParseInt(*given);
            if (!n || *n < 0 || *n > 99) {
                return UsageError(command, context, "--one-star-allowance: give a number from 0 to 99, or default");
            }
            allowance.emplace(*n);
        }
    }
    std::map<std::int64_t, bool> topics;
    for (auto [option, enabled] : {std::pair{"enable-topics", true}, std::pair{"lock-topics", false}}) {
        if (auto given = line.Value(option)) {
            auto list = TopicList(*given);
            if (!list) return UsageError(command, context, "--" + std::string(option) + ": " + list.error());
            for (std::int64_t topic : *list) {
                if (topics.contains(topic) && topics[topic] != enabled) {
                    return UsageError(command, context, "topic " + std::to_string(topic) + " is both enabled and locked");
                }
                topics[topic] = enabled;
            }
        }
    }
    auto opened = OpenStore(line, false);
    if (!opened) return Fail(command, context, opened.error());
    TeacherStore teacher(*opened->store);
    if (course->has_value()) {
        if (Status set = teacher.SetClassCourse(*klass, **course); !set) return Fail(command, context, set.error());
    }
    if (allowance) {
        if (Status set = teacher.SetOneStarAllowance(*klass, *allowance); !set) return Fail(command, context, set.error());
    }
    auto found = opened->store->FindClass(*klass);
    if (!found) return Fail(command, context, found.error());
    if (!found->has_value()) return Fail(command, context, "no class " + std::to_string(*klass));
    const ClassInfo& c = **found;
    if (!topics.empty()) {
        if (!c.courseId) return Fail(command, context, "class " + std::to_string(c.id) + " has no course: give --course");
        if (Status set = teacher.SetClassTopics(c.id, *c.courseId, topics); !set) return Fail(command, context, set.error());
    }
    context.out << "Class " << c.id << ": " << c.name << ", course " << (c.courseId ? std::to_string(*c.courseId) : "none")
                << ", one-star allowance "
                << (c.oneStarAllowance ? std::to_string(*c.oneStarAllowance) : std::string("the game's (1)"));
    if (c.courseId) {
        auto chosen = teacher.ClassTopics(c.id, *c.courseId);
        if (!chosen) return Fail(command, context, chosen.error());
        std::string open, locked;
        for (const auto& [topic, enabled] : *chosen) {
            std::string& list = enabled ? open : locked;
            list += (list.empty() ? "" : ",") + std::to_string(topic);
        }
        if (!open.empty()) context.out << ", topics enabled " << open;
        if (!locked.empty()) context.out << ", topics locked " << locked;
    }
    context.out << "\n";
    return 0;
}

// ---- courses ----

int ImportCourse(const Command& command, const AdminCommandLine& line, AdminContext& context) {
    if (line.Positional().size() != 1) return UsageError(command, context, "give one course file");
    const std::string file = line.Positional().front();
    auto text = ReadFile(file);
    if (!text) return Fail(command, context, text.error());
    auto course = CourseFile::Parse(*text, file);
    if (!course) return Fail(command, context, course.error());
    if (auto name = line.Value("name")) {
        if (Status ok = CheckText("name", *name, maximumNameLength); !ok) return UsageError(command, context, ok.error());
        course->name = *name;
    }
    auto opened = OpenStore(line, false);
    if (!opened) return Fail(command, context, opened.error());
    if (Status put = opened->store->PutCourse(*course, line.Flag("replace"), context.now()); !put) {
        return Fail(command, context, put.error());
    }
    context.out << "Course " << course->id << ": " << course->name << ", " << course->records.size() << " levels\n";
    return 0;
}

int ExportCourse(const Command& command, const AdminCommandLine& line, AdminContext& context) {
    auto id = RequiredId(line, "course");
    if (!id) return UsageError(command, context, id.error());
    auto opened = OpenStore(line, false);
    if (!opened) return Fail(command, context, opened.error());
    auto course = opened->store->GetCourse(*id);
    if (!course) return Fail(command, context, course.error());
    if (!course->has_value()) return Fail(command, context, "no course " + std::to_string(*id));
    const std::string text = CourseFile::Write(**course);
    if (auto output = line.Value("output")) {
        if (Status written = WriteFileAtomic(*output, text); !written) return Fail(command, context, written.error());
        context.out << "Course " << *id << " written to " << *output << "\n";
    } else {
        context.out << text;
    }
    return 0;
}

int ListCourses(const Command& command, const AdminCommandLine& line, AdminContext& context) {
    auto opened = OpenStore(line, false);
    if (!opened) return Fail(command, context, opened.error());
    auto courses = opened->store->ListCourses();
    if (!courses) return Fail(command, context, courses.error());
    for (const CourseSummary& c : *courses) context.out << c.id << "  " << c.name << " (" << c.levels << " levels)\n";
    return 0;
}

const OptionSpec passwordStdin{"password-stdin", "",
                               "read the password from the first line of standard input (default: make one and print it)"};

const std::vector<Command>& Commands() {
    static const std::vector<Command> commands = {
        {"init", "init [--key-bits N] [--tls-cert FILE]",
         "Creates the database with the built-in courses, the server's RSA key pair and its TLS certificate, and "
         "writes and prints what to give the game.",
         {{"key-bits", "N", "size of a new RSA key (default 3072); an existing key is kept"},
          {"tls-cert", "FILE", "the certificate from an authority that serve will be given: none is made or pinned"}},
         Init},
        {"serve", "serve [--port N] [--bind ADDRESS] [--tls-cert FILE --tls-key FILE | --no-tls]",
         "Serves the game's requests until stopped (Ctrl+C), over HTTPS with the certificate that init made, and prints "
         "the game's command. Listens on this computer only unless --bind says otherwise.",
         {{"port", "N", "the port (default 8080)"},
          {"bind", "ADDRESS", "the address to listen on (default 127.0.0.1; 0.0.0.0 for the whole network)"},
          {"tls-cert", "FILE", "PEM certificate (chain) for HTTPS, in place of the one init made"},
          {"tls-key", "FILE", "PEM private key of that certificate"},
          {"no-tls", "", "plain HTTP: behind an HTTPS proxy, or for a game on this computer at localhost"},
          {"threads", "N", "requests served at once (default 8)"},
          {"client-connections", "N", "connections one client address may hold (default 64; 0: any, behind a proxy)"},
          {"max-hashes", "N", "password checks at once (default: one per processor thread)"},
          {"hash-memory", "MIB", "memory the password checks at once may take together (default 512; 7 each)"},
          {"news", "TEXT", "the news text the game shows in its log at the login screen"},
          {"web", "DIR", "the web build to serve: the school edition at /, the Sampler at /sampler/ (default: the "
                         "build's or the package's, when there is one)"},
          {"replayer", "PATH", "the program that replays uploaded results to check them (default: zimbly-cli beside "
                               "this program)"}},
         Serve},
        {"add-school", "add-school --name NAME", "Adds a school.", {{"name", "NAME", "the school's name", true}}, AddSchool},
        {"add-class", "add-class --school ID --name NAME [--course ID]", "Adds a class to a school.",
         {{"school", "ID", "the school", true},
          {"name", "NAME", "the class's name, unique in its school", true},
          {"course", "ID", "the course its pupils play (2 easy, 3 hard, or an imported one)"}},
         AddClass},
        {"add-teacher", "add-teacher --school ID --username NAME [--email E] [--forename F] [--surname S] [--admin]",
         "Adds a teacher of a school; with --admin an administrator, who may also correct solutions and cameras.",
         {{"school", "ID", "the teacher's school", true},
          {"username", "NAME", "the login name (letters, digits, \"_\" and \".\"; case does not matter)", true},
          {"email", "E", "e-mail address"},
          {"forename", "F", "forename"},
          {"surname", "S", "surname"},
          {"admin", "", "an administrator rather than a teacher"},
          passwordStdin},
         AddTeacher},
        {"add-pupil", "add-pupil --class ID (--username NAME | --forename F --surname S) [--email E]",
         "Adds a pupil to a class. Without --username the name is the forename and the surname's first letter.",
         {{"class", "ID", "the pupil's class", true},
          {"username", "NAME", "the login name (letters, digits, \"_\" and \".\"; case does not matter)"},
          {"forename", "F", "forename"},
          {"surname", "S", "surname"},
          {"email", "E", "e-mail address"},
          passwordStdin},
         AddPupil},
        {"list-classes", "list-classes [--school ID]", "Lists the classes with their courses and numbers of pupils.",
         {{"school", "ID", "only the classes of this school"}},
         ListClasses},
        {"progress", "progress --class ID [--csv]",
         "Shows each pupil's levels played, stars (best result per level), position and time played, and the "
         "results whose replay did not give what the game sent (or is still pending).",
         {{"class", "ID", "the class", true}, {"csv", "", "as comma-separated values, for a spreadsheet"}},
         Progress},
        {"import-course", "import-course FILE [--name NAME] [--replace]",
         "Loads a course from a text file of level records, one per line; every record is checked first.",
         {{"name", "NAME", "the course's name (default: the file's \"# name:\" line)"},
          {"replace", "", "replace a course of the same id"}},
         ImportCourse},
        {"export-course", "export-course --course ID [--output FILE]",
         "Writes a course as a text file that import-course reads.",
         {{"course", "ID", "the course", true}, {"output", "FILE", "the file to write (default: standard output)"}},
         ExportCourse},
        {"list-courses", "list-courses", "Lists the courses.", {}, ListCourses},
        {"clear-login-delay", "clear-login-delay --user NAME",
         "Lets a user who mistyped the password too often log in again at once, from every computer.",
         {{"user", "NAME", "the user name (as typed: capitals and other characters are left out)", true}},
         ClearLoginDelay},
        {"set-class",
         "set-class --class ID [--course ID] [--one-star-allowance N|default] [--enable-topics IDS] [--lock-topics IDS]",
         "Changes a class's course, its one-star allowance and which topics of its course its pupils may open.",
         {{"class", "ID", "the class", true},
          {"course", "ID", "the course its pupils play"},
          {"one-star-allowance", "N", "one-star results a topic may hold before a pupil must improve one (default: 1)"},
          {"enable-topics", "IDS", "topic ids, such as 10,20, that the pupils may open"},
          {"lock-topics", "IDS", "topic ids that stay locked until enabled"}},
         SetClass},
        {"delete-class", "delete-class --class ID --yes",
         "Deletes a class with its pupils and all they stored, at the end of a school year.",
         {{"class", "ID", "the class", true}, {"yes", "", "really delete"}},
         DeleteClass},
    };
    return commands;
}

void PrintHelp(const Command& command, std::ostream& out) {
    out << "Usage: " << program << " " << command.synopsis << " [--data DIR] [--database LOCATION]\n\n"
        << command.summary << "\n\nOptions:\n";
    auto print = [&](const OptionSpec& o) {
        std::string left = "--" + std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value));
        out << "  " << std::left << std::setw(26) << left << o.help << "\n";
    };
    for (const OptionSpec& o : command.options) print(o);
    print(dataOption);
    print(databaseOption);
    print({"help", "", "show this help"});
}

void PrintOverview(std::ostream& out) {
    out << "Usage: " << program << " COMMAND [OPTIONS]\n\n"
        << "The school server of Zimbly: pupils' accounts, classes, courses and results.\n\nCommands:\n";
    for (const Command& c : Commands()) out << "  " << std::left << std::setw(19) << c.name << c.summary << "\n";
    out << "\n'" << program << " COMMAND --help' shows a command's options.\n";
}

}  // namespace

Seconds SystemNow() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

int RunAdminCommand(std::span<const std::string> args, AdminContext& context) {
    if (sodium_init() < 0) {
        context.err << program << ": the system's random source is not available\n";
        return 1;
    }
    if (args.empty() || args.front() == "--help" || args.front() == "-h" || args.front() == "help") {
        PrintOverview(args.empty() ? context.err : context.out);
        return args.empty() ? 2 : 0;
    }
    const auto& commands = Commands();
    const auto command =
        std::find_if(commands.begin(), commands.end(), [&](const Command& c) { return c.name == args.front(); });
    if (command == commands.end()) {
        context.err << program << ": no command \"" << args.front() << "\" (see '" << program << " --help')\n";
        return 2;
    }
    std::vector<OptionSpec> options = command->options;
    options.push_back(dataOption);
    options.push_back(databaseOption);
    auto line = AdminCommandLine::Parse(args.subspan(1), options);
    if (!line) return UsageError(*command, context, line.error());
    if (line->HelpWanted()) {
        PrintHelp(*command, context.out);
        return 0;
    }
    if (command->name != "import-course" && !line->Positional().empty()) {
        return UsageError(*command, context, "unexpected argument \"" + line->Positional().front() + "\"");
    }
    return command->run(*command, *line, context);
}

}  // namespace zimbly::school
