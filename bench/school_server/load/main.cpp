// zimbly_school_load: the school server under load, on loopback only. It starts the real server
// (SchoolService behind SchoolHttpServer) with a fresh database and N pupils, proves that its
// clients speak the game's protocol (GameClientCheck.h), measures each limiting step alone, then
// runs K clients on threads for a bounded time per phase: logins, then logged-in
// "SendProgressData" over new and over kept-alive connections. It prints requests per second
// with p50/p99 latency per phase.
// scripts/bench-school runs it on SQLite and PostgreSQL beside `openssl speed rsa3072`.

#include "bench/school_server/load/GameClientCheck.h"
#include "bench/school_server/load/LoadClient.h"
#include "bench/school_server/load/LoadPhase.h"
#include "bench/school_server/load/LoadSchool.h"
#include "bench/school_server/load/SingleCosts.h"
#include "engine/Log.h"
#include "server/Keystile_LocalSettings.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zimbly;
using namespace zimbly::school;
using namespace zimbly::school::load;
using KeystileAsset::Keystile_LocalSettings;

struct Options {
    LoadSchoolSettings school;
    int clients = 16;
    double seconds = 6;
    std::vector<std::string> phases = {"logins", "uploads", "kept-uploads"};
    std::optional<double> timeLimit;       // seconds for the whole run
    std::optional<double> opensslSignRate; // `openssl speed rsa3072` sign/s on one core, to print beside
};

constexpr const char* phaseNames[] = {"logins", "uploads", "kept-uploads"};

constexpr const char* usage =
    "Usage: zimbly_school_load [--backend sqlite|postgresql] [--pupils N] [--clients K] [--seconds S]\n"
    "                          [--phases LIST] [--password-cost interactive|minimal]\n"
    "                          [--server-threads N] [--max-hashes N] [--key-bits N]\n"
    "                          [--time-limit S] [--openssl-sign-rate R]\n"
    "Starts the school server on a loopback port with a fresh database (an SQLite file in a temporary\n"
    "folder, or a new schema on the PostgreSQL server that ZIMBLY_TEST_POSTGRES_URL names), adds N\n"
    "pupils (default 200) and runs K client threads (default 16) for S seconds per phase (default 6).\n"
    "Phases (default logins,uploads,kept-uploads):\n"
    "  logins        logins with a new key set each, a new connection each\n"
    "  uploads       logged-in \"SendProgressData\", a new connection per request (the headless backend)\n"
    "  kept-uploads  the same over one kept-alive connection per client, Nagle off (libcurl, browsers)\n"
    "The server's settings default to those of 'serve'. --password-cost minimal stores the passwords\n"
    "with libsodium's least Argon2id cost, to show what a login costs besides the password check.\n"
    "--time-limit ends the whole run after S seconds whatever happens (default: generous for the phases).\n"
    "--openssl-sign-rate R prints `openssl speed rsa3072`'s sign/s beside the login figures.\n";

std::optional<long> Number(const std::string& text, long minimum, long maximum) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum) return std::nullopt;
    return value;
}

// The options, or a message for the one that cannot be read.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& message) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (i + 1 >= args.size()) {
            message = "unknown option or missing value: " + name;
            return std::nullopt;
        }
        const std::string& value = args[++i];
        auto number = [&](long minimum, long maximum) -> std::optional<long> {
            auto n = Number(value, minimum, maximum);
            if (!n) {
                message = name + " takes a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum);
            }
            return n;
        };
        if (name == "--backend" && (value == "sqlite" || value == "postgresql")) {
            options.school.backend = value;
        } else if (name == "--pupils") {
            auto n = number(1, 5000);
            if (!n) return std::nullopt;
            options.school.pupils = static_cast<int>(*n);
        } else if (name == "--clients") {
            auto n = number(1, 128);
            if (!n) return std::nullopt;
            options.clients = static_cast<int>(*n);
        } else if (name == "--seconds") {
            auto n = number(1, 30);
            if (!n) return std::nullopt;
            options.seconds = static_cast<double>(*n);
        } else if (name == "--server-threads") {
            auto n = number(1, 256);
            if (!n) return std::nullopt;
            options.school.serverThreads = static_cast<int>(*n);
        } else if (name == "--max-hashes") {
            auto n = number(1, 64);
            if (!n) return std::nullopt;
            options.school.concurrentHashes = static_cast<int>(*n);
        } else if (name == "--key-bits") {
            auto n = number(ServerKeyFile::minimumBits, ServerKeyFile::maximumBits);
            if (!n) return std::nullopt;
            options.school.keyBits = static_cast<int>(*n);
        } else if (name == "--time-limit") {
            auto n = number(10, 600);
            if (!n) return std::nullopt;
            options.timeLimit = static_cast<double>(*n);
        } else if (name == "--openssl-sign-rate") {
            double rate = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), rate);
            if (error != std::errc() || end != value.data() + value.size() || !(rate > 0)) {
                message = "--openssl-sign-rate takes a positive number";
                return std::nullopt;
            }
            options.opensslSignRate = rate;
        } else if (name == "--password-cost" && (value == "interactive" || value == "minimal")) {
            options.school.passwordCost = value == "minimal" ? PasswordHasher::Minimal() : PasswordHasher::Interactive();
        } else if (name == "--phases") {
            options.phases.clear();
            for (std::size_t from = 0; from <= value.size();) {
                const std::size_t comma = std::min(value.find(',', from), value.size());
                const std::string phase = value.substr(from, comma - from);
                if (std::find(std::begin(phaseNames), std::end(phaseNames), phase) == std::end(phaseNames)) {
                    message = "--phases: no phase \"" + phase + "\" (logins, uploads, kept-uploads)";
                    return std::nullopt;
                }
                options.phases.push_back(phase);
                from = comma + 1;
            }
        } else {
            message = "unknown option or value: " + name + " " + value;
            return std::nullopt;
        }
    }
    return options;
}

// A level's result as the finish detector uploads it: level, program, moves, collected, total,
// score, time, platform, version, course. Each has a time of its own: the server keeps one
// result for one request, and the game sends a new completion with a new time.
LoadClient::Values Upload(const LoadSchool& school, int client, long n) {
    const auto& levels = school.LevelIds();
    const std::string& level = levels[static_cast<std::size_t>(client + n) % levels.size()];
    return {level, "Program=W,1,L,0,W,2-Function=", std::to_string(3 + n % 5), "1", "1", "300",
            std::to_string(n) + "." + std::to_string(client), "Linux", "load", std::to_string(LoadSchool::courseId)};
}

// Stops the run with a message; what was printed so far comes first.
int Fail(const std::string& message) {
    std::fflush(stdout);
    std::fprintf(stderr, "zimbly_school_load: %s\n", message.c_str());
    return 1;
}

void PrintPhase(const PhaseFigures& f) {
    std::printf("%-13s %7d %9zu %7zu %9.1f %8.1f %8.1f %8.1f %8.1f %8.1f\n", f.name.c_str(), f.clients, f.answered, f.failed,
                f.PerSecond(), f.p50, f.p99, f.max, f.processCores - f.clientCores, f.clientCores);
    for (const std::string& error : f.errors) std::printf("    error: %.200s\n", error.c_str());
}

// The process ends here if anything outlives the bound (a stalled database, say): the load is
// bounded even when the server is not. The SQLite folder is removed on the way out; a
// PostgreSQL schema is left to the throwaway cluster of scripts/with-postgres.
std::mutex leftoverMutex;
std::filesystem::path leftoverFolder;

void StartWatchdog(double limitSeconds) {
    std::thread([limitSeconds] {
        std::this_thread::sleep_for(std::chrono::duration<double>(limitSeconds));
        std::fprintf(stderr, "zimbly_school_load: stopped after %.0f s: the run took far longer than its phases\n",
                     limitSeconds);
        std::fflush(nullptr);
        {
            std::lock_guard lock(leftoverMutex);
            std::error_code ignored;
            if (!leftoverFolder.empty()) std::filesystem::remove_all(leftoverFolder, ignored);
        }
        std::_Exit(3);
    }).detach();
}

int Run(const Options& options) {
    const auto& s = options.school;
    StartWatchdog(options.timeLimit.value_or(90 + static_cast<double>(options.phases.size()) * (options.seconds + 35)));
    std::printf("Starting the school server (%s, %d-bit key, %d pupils)...\n", s.backend.c_str(), s.keyBits, s.pupils);
    std::fflush(stdout);
    auto started = LoadSchool::Start(s);
    if (!started) return Fail(started.error());
    LoadSchool& school = **started;
    {
        std::lock_guard lock(leftoverMutex);
        leftoverFolder = school.Folder();
    }
    const bool interactive = s.passwordCost.memoryBytes == PasswordHasher::Interactive().memoryBytes &&
                             s.passwordCost.operations == PasswordHasher::Interactive().operations;
    std::printf("Storage: %s\n", school.StorageDescription().c_str());
    const std::size_t memory = s.passwordCost.memoryBytes;
    const std::string memoryText = memory >= (1u << 20) ? std::to_string(memory >> 20) + " MiB" : std::to_string(memory >> 10) + " KiB";
    std::printf("Server: 127.0.0.1:%d, %d request threads, %d password checks at once, Argon2id %s (%s, %llu passes); "
                "%u processor threads on this machine\n",
                school.Port(), s.serverThreads, s.concurrentHashes, interactive ? "interactive" : "minimal",
                memoryText.c_str(), s.passwordCost.operations, std::thread::hardware_concurrency());

    LoadTarget target;
    target.port = school.Port();
    target.path = Keystile_LocalSettings::URLtoServer;
    target.gameName = Keystile_LocalSettings::GameName;
    target.gameVersion = Keystile_LocalSettings::GameVersion;
    std::printf("Clients: %d threads\n", options.clients);

    if (Status checked = CheckWithGameClient(school, target, school.Pupils().front(), Upload(school, 0, 0)); !checked) {
        return Fail(checked.error());
    }
    std::printf("Game client check: the game's Keystile_Manager logged in and uploaded; the load clients' forms match it\n");

    LoadClient calibrating(target);
    auto costs = MeasureSingleCosts(school, calibrating, [&](long n) { return Upload(school, 0, n); });
    if (!costs) return Fail(costs.error());
    const double cores = std::max(1u, std::thread::hardware_concurrency());
    const double rsaCeiling = std::min<double>(s.serverThreads, cores) * 1000.0 / costs->rsaDecryptMs;
    std::printf("One at a time: RSA private-key decrypt %.2f ms, Argon2id check %.2f ms, result commit %.2f ms, "
                "upload through the service without HTTP %.2f ms\n",
                costs->rsaDecryptMs, costs->passwordCheckMs, costs->resultCommitMs, costs->uploadThroughServiceMs);
    std::printf("Ceilings: logins %.0f/s by the password checks (%d at once; %.0f/s if they did not slow each other), "
                "%.0f/s by RSA (%.0f threads); uploads %.0f/s by one commit at a time, %.0f/s by one service call at a time\n",
                costs->passwordChecksPerSecondAtOnce, s.concurrentHashes,
                std::min<double>(s.concurrentHashes, cores) * 1000.0 / costs->passwordCheckMs, rsaCeiling,
                std::min<double>(s.serverThreads, cores), 1000.0 / costs->resultCommitMs,
                1000.0 / costs->uploadThroughServiceMs);
    if (options.opensslSignRate) {
        std::printf("openssl speed rsa3072: %.0f private-key operations/s on one core, %.0f/s on %.0f threads\n",
                    *options.opensslSignRate, *options.opensslSignRate * std::min<double>(s.serverThreads, cores),
                    std::min<double>(s.serverThreads, cores));
    }
    std::fflush(stdout);

    const auto& pupils = school.Pupils();
    auto pupilFor = [&](int client, long n) -> const Pupil& {
        return pupils[static_cast<std::size_t>(client + n * options.clients) % pupils.size()];
    };
    // Each phase has clients of its own: a phase's connections and sessions never carry over.
    auto makeClients = [&](LoadTarget::Connection connection) {
        LoadTarget phaseTarget = target;
        phaseTarget.connection = connection;
        std::vector<std::unique_ptr<LoadClient>> made;
        for (int c = 0; c < options.clients; ++c) made.push_back(std::make_unique<LoadClient>(phaseTarget));
        return made;
    };

    std::vector<PhaseFigures> phases;
    for (const std::string& phase : options.phases) {
        std::printf("Running %s for %.0f s...\n", phase.c_str(), options.seconds);
        std::fflush(stdout);
        if (phase == "logins") {
            auto clients = makeClients(LoadTarget::Connection::New);
            phases.push_back(RunPhase(phase, options.clients, options.seconds, [](int) {}, [&](int c, long n) {
                const Pupil& pupil = pupilFor(c, n);
                return clients[static_cast<std::size_t>(c)]->Login(pupil.username, pupil.password);
            }));
            continue;
        }
        auto clients =
            makeClients(phase == "kept-uploads" ? LoadTarget::Connection::Kept : LoadTarget::Connection::New);
        phases.push_back(RunPhase(
            phase, options.clients, options.seconds,
            [&](int c) {
                const Pupil& pupil = pupilFor(c, 0);
                (void)clients[static_cast<std::size_t>(c)]->Login(pupil.username, pupil.password);
            },
            [&](int c, long n) -> LoadClient::Answer {
                LoadClient& client = *clients[static_cast<std::size_t>(c)];
                if (!client.LoggedIn()) return {{}, "the client's login before the phase failed", 0};
                return client.Execute("SendProgressData", Upload(school, c, n));
            }));
    }

    std::printf("\n%-13s %7s %9s %7s %9s %8s %8s %8s %8s %8s\n", "phase", "clients", "requests", "errors", "per s", "p50 ms",
                "p99 ms", "max ms", "srv CPU", "cli CPU");
    for (const PhaseFigures& f : phases) PrintPhase(f);
    std::printf("(CPU in cores kept busy; the server's figure leaves out PostgreSQL's own processes)\n");
    std::fflush(stdout);
    for (const PhaseFigures& f : phases) {
        if (f.failed > 0) return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::fputs(usage, stdout);
        return 0;
    }
    std::string message;
    const auto options = ParseOptions(args, message);
    if (!options) {
        std::fprintf(stderr, "zimbly_school_load: %s\n%s", message.c_str(), usage);
        return 2;
    }
    // The server logs every request; the figures are what this program prints.
    Log::SetEcho(false);
    return Run(*options);
}
