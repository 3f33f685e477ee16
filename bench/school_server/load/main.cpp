// zimbly_school_load: the school server under load, on loopback only. It starts the real server
// (SchoolService behind SchoolHttpServer) with a fresh database and N pupils, proves that its
// clients speak the game's protocol (GameClientCheck.h), measures each limiting step alone, then
// runs K clients on threads for a bounded time per phase: logins, then logged-in
// "SendProgressData" over new and over kept-alive connections. It prints requests per second
// with p50/p99/max latency per phase, and checks that every upload answered with success is
// stored. With --server it loads a server that is already running (scripts/test-three-servers).
// scripts/bench-school runs it on SQLite and PostgreSQL beside `openssl speed rsa3072`.

#include "bench/school_server/load/GameClientCheck.h"
#include "bench/school_server/load/LoadClient.h"
#include "bench/school_server/load/LoadPhase.h"
#include "bench/school_server/load/LoadSchool.h"
#include "bench/school_server/load/SingleCosts.h"
#include "engine/Log.h"
#include "school_server/SchoolStore.h"
#include "server/Keystile_LocalSettings.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zimbly;
using namespace zimbly::school;
using namespace zimbly::school::load;
using KeystileAsset::Keystile_LocalSettings;

// What the command line can set, with the defaults. `serverPort` chooses between two modes:
// without it, `school` describes the server to start; with it, only the pupil count of `school` is
// used, and the other settings belong to the server that is already running.
struct Options {
    LoadSchoolSettings school;
    int clients = 16;
    double seconds = 6;
    std::vector<std::string> phases = {"logins", "uploads", "kept-uploads"};
    // Left empty, the limit is worked out in Run from the number and length of the phases.
    std::optional<double> timeLimit;       // seconds for the whole run
    std::optional<double> opensslSignRate; // `openssl speed rsa3072` sign/s on one core, to print beside
    int burstClients = 30;
    // No option changes this; the usage text promises five rounds.
    int burstRounds = 5;
    int retries = 0;
    // A server that is already running: its port, folder and database.
    std::optional<int> serverPort;
    // Both this folder and the database location are required with `serverPort`; ParseOptions
    // refuses one without the other.
    std::filesystem::path serverData;
    std::string serverDatabase;
};

// The names that --phases accepts. Run has branches for burst and logins and treats what is left
// as an upload phase, so a new name here needs a branch there.
constexpr const char* phaseNames[] = {"logins", "uploads", "kept-uploads", "burst"};

constexpr const char* usage =
    "Usage: zimbly_school_load [--backend sqlite|postgresql] [--pupils N] [--clients K] [--seconds S]\n"
    "                          [--phases LIST] [--password-cost recommended|interactive|minimal|m=KIB,t=N]\n"
    "                          [--server-threads N] [--max-hashes N] [--key-bits N]\n"
    "                          [--time-limit S] [--openssl-sign-rate R] [--burst N] [--retries N]\n"
    "                          [--server PORT --data DIR --database LOCATION] [--replayer PATH]\n"
    "Starts the school server on a loopback port with a fresh database (an SQLite file in a temporary\n"
    "folder, or a new schema on the PostgreSQL server that ZIMBLY_TEST_POSTGRES_URL names), adds N\n"
    "pupils (default 200) and runs K client threads (default 16) for S seconds per phase (default 6).\n"
    "Phases (default logins,uploads,kept-uploads):\n"
    "  logins        logins with a new key set each, a new connection each\n"
    "  uploads       logged-in \"SendProgressData\", a new connection per request (the headless backend)\n"
    "  kept-uploads  the same over one kept-alive connection per client, Nagle off (libcurl, browsers)\n"
    "  burst         N logins at once (default 30, a class), five times; not in the default phases\n"
    "The server's settings default to those of 'serve'. --password-cost minimal stores the passwords\n"
    "with libsodium's least Argon2id cost, to show what a login costs besides the password check;\n"
    "interactive with libsodium's interactive cost (64 MiB), which the server used before; m=KIB,t=N\n"
    "with KIB KiB of memory and N passes (one lane), to compare settings of the same strength.\n"
    "--time-limit ends the whole run after S seconds whatever happens (default: generous for the phases).\n"
    "--openssl-sign-rate R prints `openssl speed rsa3072`'s sign/s beside the login figures.\n"
    "--retries N sends a failed upload again up to N times, as the game does; only the last try counts.\n"
    "--server PORT loads the server already running on 127.0.0.1:PORT (or a proxy there) instead of one\n"
    "of its own: DIR holds its PublicCertificate.txt, LOCATION is its database (for the course's levels\n"
    "and the check that every confirmed upload is stored), and its class must hold pupil1 to pupilN with\n"
    "the passwords pass1word to passNword.\n"
    "--replayer PATH replays every upload in the background as serve does (PATH: zimbly-cli) and reports\n"
    "the replays per second and what was left pending when the phases ended.\n"
    "Every upload carries a mark of its own in its version field; at the end every upload that was\n"
    "answered with success must be in the database, or the run fails.\n";

// Reads a whole number, with both ends of the range allowed. The test of `end` refuses trailing
// text, and a value too large for a long arrives as an error: "12" gives 12, while "12s", "+12",
// an empty text and a number of thirty digits give nothing.
std::optional<long> Number(const std::string& text, long minimum, long maximum) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum) return std::nullopt;
    return value;
}

// "m=KIB,t=N": an Argon2id cost of KIB KiB and N passes.
std::optional<PasswordHasher::Cost> ParseCost(const std::string& text) {
    // The text must begin with "m=", which ParseOptions tests before it calls. In "m=65536,t=3"
    // the comma is at 7, so five characters from index 2 give 65536, and the rest from index 10
    // gives 3.
    const std::size_t comma = text.find(",t=");
    if (comma == std::string::npos) return std::nullopt;
    const auto kibibytes = Number(text.substr(2, comma - 2), 8, 4L << 20);
    const auto passes = Number(text.substr(comma + 3), 1, 10);
    if (!kibibytes || !passes) return std::nullopt;
    // The shift turns KiB into bytes: 65536 << 10 is 67108864, which is 64 MiB. The upper limit
    // above, 4 << 20 KiB, is 4 GiB.
    return PasswordHasher::Cost{static_cast<unsigned long long>(*passes), static_cast<std::size_t>(*kibibytes) << 10};
}

// The options, or a message for the one that cannot be read.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& message) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Options come in pairs of name and value, so a last word without a partner is refused
        // before its name is looked at. That is why one message covers both an unknown option and
        // a missing value.
        if (i + 1 >= args.size()) {
            message = "unknown option or missing value: " + name;
            return std::nullopt;
        }
        // Moves past the value, so that the loop does not read it as the next option even if it
        // begins with dashes.
        const std::string& value = args[++i];
        // Sets `message` on failure, so the branches below only have to return.
        auto number = [&](long minimum, long maximum) -> std::optional<long> {
            auto n = Number(value, minimum, maximum);
            if (!n) {
                message = name + " takes a whole number from " + std::to_string(minimum) + " to " + std::to_string(maximum);
            }
            return n;
        };
        // Where the value is part of the condition, an unsuitable one falls through to the last
        // branch: "--backend other" ends as "unknown option or value: --backend other".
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
        } else if (name == "--burst") {
            auto n = number(1, 128);
            if (!n) return std::nullopt;
            options.burstClients = static_cast<int>(*n);
        } else if (name == "--retries") {
            auto n = number(0, 10);
            if (!n) return std::nullopt;
            options.retries = static_cast<int>(*n);
        } else if (name == "--server") {
            auto n = number(1, 65535);
            if (!n) return std::nullopt;
            options.serverPort = static_cast<int>(*n);
        } else if (name == "--data") {
            options.serverData = value;
        } else if (name == "--database") {
            options.serverDatabase = value;
        } else if (name == "--replayer") {
            options.school.replayer = value;
        } else if (name == "--time-limit") {
            auto n = number(10, 600);
            if (!n) return std::nullopt;
            options.timeLimit = static_cast<double>(*n);
        } else if (name == "--openssl-sign-rate") {
            double rate = 0;
            const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), rate);
            // Written as !(rate > 0) so that "nan", which from_chars can read, is refused too:
            // each comparison with it is false.
            if (error != std::errc() || end != value.data() + value.size() || !(rate > 0)) {
                message = "--openssl-sign-rate takes a positive number";
                return std::nullopt;
            }
            options.opensslSignRate = rate;
        } else if (name == "--password-cost" && value.starts_with("m=")) {
            auto cost = ParseCost(value);
            if (!cost) {
                message = "--password-cost m=KIB,t=N takes KiB from 8 to 4194304 and passes from 1 to 10";
                return std::nullopt;
            }
            options.school.passwordCost = *cost;
        } else if (name == "--password-cost" && (value == "recommended" || value == "interactive" || value == "minimal")) {
            options.school.passwordCost = value == "minimal"       ? PasswordHasher::Minimal()
                                          : value == "interactive" ? PasswordHasher::Interactive()
                                                                   : PasswordHasher::Recommended();
        } else if (name == "--phases") {
            options.phases.clear();
            // The list given replaces the default one. The <= makes the loop look at the empty
            // piece of an empty value or after a last comma, which is then refused as an unknown
            // phase. For "logins,burst" the pieces are 0 to 6 and 7 to 12, where min replaces npos
            // by the size, and `from` = 13 ends the loop.
            for (std::size_t from = 0; from <= value.size();) {
                const std::size_t comma = std::min(value.find(',', from), value.size());
                const std::string phase = value.substr(from, comma - from);
                if (std::find(std::begin(phaseNames), std::end(phaseNames), phase) == std::end(phaseNames)) {
                    message = "--phases: no phase \"" + phase + "\" (logins, uploads, kept-uploads, burst)";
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
    // Checked once everything has been read, so the three options may come in any order.
    if (options.serverPort && (options.serverData.empty() || options.serverDatabase.empty())) {
        message = "--server needs --data and --database";
        return std::nullopt;
    }
    return options;
}

// The school under load: one of this program's own (LoadSchool), or a server already running.
struct Target {
    // Once the target is ready, one of these two pointers is set and the other is null. A null
    // `own` is what tells Run that the server lives in another process.
    std::unique_ptr<LoadSchool> own;
    std::unique_ptr<Database> runningDb;
    int port = 0;
    std::vector<Pupil> pupils;
    std::vector<std::string> levelIds;

    // Valid only after one of the two pointers has been filled.
    Database& Db() { return own ? own->Store().Db() : *runningDb; }
};

// Collects what the phases need from a server this process did not start: its certificate from the
// data folder, the levels straight from its database, and the pupils by their agreed names. The
// open database is kept for the check of stored uploads at the end.
Result<Target> UseRunningServer(const Options& options) {
    using R = Result<Target>;
    Target target;
    target.port = *options.serverPort;
    std::ifstream file(options.serverData / "PublicCertificate.txt");
    std::stringstream certificate;
    certificate << file.rdbuf();
    // A file that could not be opened leaves the stream failed, so one test after the copy is
    // enough.
    if (!file) return R::Failure("cannot read " + (options.serverData / "PublicCertificate.txt").string());
    // Done before a client is made: the server can open only key sets that were sealed for its own
    // key.
    if (Status key = LoadClient::UseCertificate(certificate.str()); !key) return R::Failure(key.error());
    auto db = Database::Open(options.serverDatabase);
    if (!db) return R::Failure(db.error());
    target.runningDb = std::move(*db);
    Status listed = target.runningDb->Transaction(Database::Kind::Read, [&](SqlConnection& sql) -> Status {
        auto rows = sql.Query("SELECT level_id FROM course_levels WHERE course_id = ? ORDER BY position", {LoadSchool::courseId});
        if (!rows) return Status::Failure(rows.error());
        for (const SqlRow& row : *rows) target.levelIds.push_back(std::to_string(row.Int(0)));
        return Success();
    });
    if (!listed) return R::Failure(listed.error());
    if (target.levelIds.empty()) return R::Failure("the easy course has no levels in that database");
    for (int i = 1; i <= options.school.pupils; ++i) {
        // The ids stay 0, as nothing looks them up; the phases log in by name and password. The
        // pattern is that of LoadSchool::MakePupils, so number 7 is pupil7 with pass7word.
        target.pupils.push_back({0, "pupil" + std::to_string(i), "pass" + std::to_string(i) + "word"});
    }
    return target;
}

// A level's result as the finish detector uploads it: level, program, moves, collected, total,
// score, time, platform, version, course. The version field carries the upload's own mark, and
// each has a time of its own: the server keeps one result for one request.
LoadClient::Values Upload(const std::vector<std::string>& levels, const std::string& mark, int client, long n) {
    // Walks through the levels, with each client starting one further on: with 3 levels, client 1
    // at n = 4 takes index 5 % 3 = 2. `levels` must not be empty, which both LoadSchool::Start and
    // UseRunningServer make sure of.
    const std::string& level = levels[static_cast<std::size_t>(client + n) % levels.size()];
    // For client 3 and n = 12 this gives 3 + 12 % 5 = 5 moves and the time "12.3".
    return {level, "Program=W,1,L,0,W,2-Function=", std::to_string(3 + n % 5), "1", "1", "300",
            std::to_string(n) + "." + std::to_string(client), "Linux",
            mark, std::to_string(LoadSchool::courseId)};
}

// An upload the server answered with success: its mark, and the attempts it is one of (the
// client, which is one pupil, and the level) with its place among them.
struct ConfirmedUpload {
    std::string mark;
    // Client and level joined by a slash, such as "4/17"; MissingUploads groups by this text.
    std::string attempts;
    // The phase's ordinal times 1,000,000,000 plus the number within the phase. Upload 5 of phase
    // 2 is 2000000005 and so sorts after each upload of phase 1, as long as a phase stays below
    // that many.
    long n = 0;
};

// What the database does not hold of the confirmed uploads: `lost`, and `trimmed`, the older
// attempts the server lets go because it keeps only the newest SchoolStore::attemptsKept of a
// pupil on a level (and the best). One upload counts as trimmed only when as many later uploads
// of the same client on the same level were confirmed, so a lost upload is never excused.
struct MissingFigures {
    std::size_t lost = 0;
    std::size_t trimmed = 0;
};

Result<MissingFigures> MissingUploads(Database& db, const std::vector<ConfirmedUpload>& confirmed) {
    // The marks are read once into a set, so that each confirmed upload costs a lookup and not a
    // query of its own.
    std::set<std::string> stored;
    Status read = db.Transaction(Database::Kind::Read, [&](SqlConnection& sql) -> Status {
        auto rows = sql.Query("SELECT version FROM results");
        if (!rows) return Status::Failure(rows.error());
        for (const SqlRow& row : *rows) stored.insert(row.Text(0));
        return Success();
    });
    if (!read) return Result<MissingFigures>::Failure(read.error());
    std::map<std::string, std::vector<long>> places;
    for (const ConfirmedUpload& upload : confirmed) places[upload.attempts].push_back(upload.n);
    // upper_bound below needs each list in ascending order, and the uploads arrive grouped by
    // client and phase.
    for (auto& [attempts, ns] : places) std::sort(ns.begin(), ns.end());
    MissingFigures missing;
    for (const ConfirmedUpload& upload : confirmed) {
        if (stored.contains(upload.mark)) continue;
        // The key is always there, since `places` was filled from the same list of uploads.
        const std::vector<long>& ns = places[upload.attempts];
        // Counts the confirmed uploads of the same client and level that came later. With places
        // 4, 9 and 15, the upload at 9 has one later one; it is trimmed only if that count reaches
        // attemptsKept.
        const auto later = ns.end() - std::upper_bound(ns.begin(), ns.end(), upload.n);
        if (later >= SchoolStore::attemptsKept) {
            ++missing.trimmed;
        } else {
            ++missing.lost;
        }
    }
    return missing;
}

// Stops the run with a message; what was printed so far comes first.
int Fail(const std::string& message) {
    // stdout may be buffered where stderr is not, so without the flush the message could overtake
    // the figures.
    std::fflush(stdout);
    std::fprintf(stderr, "zimbly_school_load: %s\n", message.c_str());
    return 1;
}

void PrintPhase(const PhaseFigures& f) {
    // An own server runs in this process, so its CPU share is the process's total less that of the
    // client threads: 6.5 cores with 2.0 spent by the clients print as 4.5. The column widths have
    // to match the heading that Run prints.
    std::printf("%-13s %7d %9zu %7zu %9.1f %8.1f %8.1f %8.1f %8.1f %8.1f\n", f.name.c_str(), f.clients, f.answered, f.failed,
                f.PerSecond(), f.p50, f.p99, f.max, f.processCores - f.clientCores, f.clientCores);
    for (const std::string& error : f.errors) std::printf("    error: %.200s\n", error.c_str());
}

// The process ends here if anything outlives the bound (a stalled database, say): the load is
// bounded even when the server is not. The SQLite folder is removed on the way out; a
// PostgreSQL schema is left to the throwaway cluster of scripts/with-postgres.
std::mutex leftoverMutex;
// Empty until Run has started a school on SQLite, and empty on PostgreSQL. It is written by Run
// and read by the watchdog thread, both under leftoverMutex.
std::filesystem::path leftoverFolder;

void StartWatchdog(double limitSeconds) {
    // The limit is captured by value, because the detached thread outlives this call. Nobody joins
    // it: when the run ends in time, the end of the process ends the thread as well.
    std::thread([limitSeconds] {
        std::this_thread::sleep_for(std::chrono::duration<double>(limitSeconds));
        std::fprintf(stderr, "zimbly_school_load: stopped after %.0f s: the run took far longer than its phases\n",
                     limitSeconds);
        // _Exit does not flush the streams, so without this the figures printed so far could be
        // lost.
        std::fflush(nullptr);
        {
            std::lock_guard lock(leftoverMutex);
            std::error_code ignored;
            if (!leftoverFolder.empty()) std::filesystem::remove_all(leftoverFolder, ignored);
        }
        // Skips destructors on purpose: LoadSchool's joins the serving thread and could wait for
        // the very thing that has stalled. Code 3 tells this end from 1, a failed run, and 2,
        // unreadable options.
        std::_Exit(3);
    }).detach();
}

// Gets a target ready, runs the phases one after another, prints the table and then compares the
// confirmed uploads with the database. Returns 0 only if no phase had a failed request and no
// confirmed upload is lost. An own school is removed when `school` goes out of scope, after the
// clients of the phases, which live in inner scopes.
int Run(const Options& options) {
    const auto& s = options.school;
    // Set going before the server starts, so a stalled start is bounded too. Three phases of 6 s
    // give 90 + 3 * (6 + 35) = 213 s.
    StartWatchdog(options.timeLimit.value_or(90 + static_cast<double>(options.phases.size()) * (options.seconds + 35)));
    Target school;
    LoadTarget target;
    target.path = Keystile_LocalSettings::URLtoServer;
    target.gameName = Keystile_LocalSettings::GameName;
    target.gameVersion = Keystile_LocalSettings::GameVersion;
    // With a running server, the game client check and the single measurements are left out: both
    // take a LoadSchool, with its key and store in this process.
    if (options.serverPort) {
        auto running = UseRunningServer(options);
        if (!running) return Fail(running.error());
        school = std::move(*running);
        target.port = school.port;
        std::printf("Server: the one running at 127.0.0.1:%d, %d pupils\n", school.port, s.pupils);
    } else {
        std::printf("Starting the school server (%s, %d-bit key, %d pupils)...\n", s.backend.c_str(), s.keyBits, s.pupils);
        // Hashing the pupils' passwords takes a while, and without the flush a redirected output
        // would show nothing until later.
        std::fflush(stdout);
        auto started = LoadSchool::Start(s);
        if (!started) return Fail(started.error());
        school.own = std::move(*started);
        LoadSchool& own = *school.own;
        school.port = own.Port();
        school.pupils = own.Pupils();
        school.levelIds = own.LevelIds();
        target.port = school.port;
        {
            std::lock_guard lock(leftoverMutex);
            leftoverFolder = own.Folder();
        }
        // Compares the numbers and not the option's text, so a cost given as m=KIB,t=N also gets
        // its name if it equals a known one. Where two known costs are equal, the first one tested
        // below wins.
        auto same = [&](PasswordHasher::Cost c) {
            return s.passwordCost.memoryBytes == c.memoryBytes && s.passwordCost.operations == c.operations;
        };
        const char* costName = same(PasswordHasher::Recommended())   ? "recommended"
                               : same(PasswordHasher::Interactive()) ? "interactive"
                               : same(PasswordHasher::Minimal())     ? "minimal"
                                                                     : "chosen";
        std::printf("Storage: %s\n", own.StorageDescription().c_str());
        const std::size_t memory = s.passwordCost.memoryBytes;
        // Uses MiB only for whole ones, so nothing is rounded away: 67108864 bytes print as 64
        // MiB, and one and a half MiB as 1536 KiB.
        const std::string memoryText =
            memory >= (1u << 20) && memory % (1u << 20) == 0 ? std::to_string(memory >> 20) + " MiB"
                                                             : std::to_string(memory >> 10) + " KiB";
        std::printf("Server: 127.0.0.1:%d, %d request threads, %d password checks at once, Argon2id %s (%s, %llu passes); "
                    "%u processor threads on this machine\n",
                    own.Port(), s.serverThreads, s.concurrentHashes, costName,
                    memoryText.c_str(), s.passwordCost.operations, std::thread::hardware_concurrency());
        std::printf("Clients: %d threads\n", options.clients);

        const LoadClient::Values sample = Upload(school.levelIds, "check", 0, 0);
        // Comes before the measurements, since figures from clients that speak another protocol
        // would say nothing about the game.
        if (Status checked = CheckWithGameClient(own, target, own.Pupils().front(), sample); !checked) {
            return Fail(checked.error());
        }
        std::printf("Game client check: the game's Keystile_Manager logged in and uploaded; the load clients' forms match it\n");

        LoadClient calibrating(target);
        // The "calibrate" marks differ from those of the phases, which begin with u or k, so these
        // results cannot stand in for a lost upload in the final check.
        auto costs = MeasureSingleCosts(own, calibrating, [&](long n) { return Upload(school.levelIds, "calibrate" + std::to_string(n), 0, n); });
        if (!costs) return Fail(costs.error());
        // hardware_concurrency may return 0, which would make the ceilings zero.
        const double cores = std::max(1u, std::thread::hardware_concurrency());
        // Decryptions run side by side on as many threads as there are both request threads and
        // processor threads. With 8 request threads, 4 processor threads and 2 ms each, that is 4
        // * 1000 / 2 = 2000 per second. The upload ceilings below have no such factor, as they
        // count one at a time.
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
    }
    std::fflush(stdout);

    const auto& pupils = school.pupils;
    // Gives each client another pupil at each step, and different ones to all clients at the same
    // `n` while there are at least as many pupils as clients. With 16 clients and 200 pupils,
    // client 3 gets index 195 at n = 12 and 211 % 200 = 11 at n = 13.
    auto pupilFor = [&](int client, long n, int clients) -> const Pupil& {
        return pupils[static_cast<std::size_t>(client + n * clients) % pupils.size()];
    };
    // Each phase has clients of its own: a phase's connections and sessions never carry over.
    auto makeClients = [&](LoadTarget::Connection connection, int count) {
        // Works on a copy, so the kind of connection chosen for one phase does not reach the next.
        LoadTarget phaseTarget = target;
        phaseTarget.connection = connection;
        std::vector<std::unique_ptr<LoadClient>> made;
        for (int c = 0; c < count; ++c) made.push_back(std::make_unique<LoadClient>(phaseTarget));
        return made;
    };

    // Results replayed so far, and still waiting for their replay.
    auto replayCounts = [&]() -> std::pair<std::int64_t, std::int64_t> {
        // This Run takes a database and a query function; it is not the Run(options) around it.
        auto rows = Run<SqlRows>(school.Db(), Database::Kind::Read, [](SqlConnection& sql) {
            return sql.Query("SELECT SUM(CASE WHEN replay_state = 'pending' THEN 0 ELSE 1 END),"
                             " SUM(CASE WHEN replay_state = 'pending' THEN 1 ELSE 0 END) FROM results");
        });
        // A failed query counts as nothing replayed and nothing waiting, which also lets the
        // draining loop at the end stop.
        if (!rows || rows->empty()) return {0, 0};
        return {rows->front().Int(0), rows->front().Int(1)};
    };
    const bool replaying = school.own && !options.school.replayer.empty();
    const auto replayStart = std::chrono::steady_clock::now();
    // The game client check and the single measurements have already stored results. Those
    // replayed by now are subtracted at the end.
    const std::int64_t replayedBefore = replaying ? replayCounts().first : 0;

    std::vector<PhaseFigures> phases;
    std::vector<ConfirmedUpload> confirmed;
    std::size_t retried = 0;
    long phaseOrdinal = 0;
    for (const std::string& phase : options.phases) {
        // Counts each phase, with or without uploads; for the places of the uploads only the order
        // matters.
        ++phaseOrdinal;
        if (phase == "burst") {
            std::printf("Running %d bursts of %d logins at once...\n", options.burstRounds, options.burstClients);
            std::fflush(stdout);
            auto clients = makeClients(LoadTarget::Connection::New, options.burstClients);
            // The round takes the part of `n` in pupilFor, so each round logs in the next group:
            // with 30 clients, client 0 takes indexes 0, 30, 60 and so on, modulo the pupils.
            phases.push_back(RunBursts(phase, options.burstClients, options.burstRounds, 0.5, [&](int c, long round) {
                const Pupil& pupil = pupilFor(c, round, options.burstClients);
                return clients[static_cast<std::size_t>(c)]->Login(pupil.username, pupil.password);
            }));
            continue;
        }
        std::printf("Running %s for %.0f s...\n", phase.c_str(), options.seconds);
        std::fflush(stdout);
        if (phase == "logins") {
            auto clients = makeClients(LoadTarget::Connection::New, options.clients);
            // The preparation is empty because the login is itself the request being timed.
            phases.push_back(RunPhase(phase, options.clients, options.seconds, [](int) {}, [&](int c, long n) {
                const Pupil& pupil = pupilFor(c, n, options.clients);
                return clients[static_cast<std::size_t>(c)]->Login(pupil.username, pupil.password);
            }));
            continue;
        }
        // Both upload phases share the code below and differ only in the connection and in the
        // letter of their marks.
        auto clients = makeClients(phase == "kept-uploads" ? LoadTarget::Connection::Kept : LoadTarget::Connection::New,
                                   options.clients);
        // One list and one counter per client. Each client's calls write only to their own
        // element, so no lock is needed, and the lists are merged after the phase.
        std::vector<std::vector<ConfirmedUpload>> marks(static_cast<std::size_t>(options.clients));
        std::vector<std::size_t> tries(static_cast<std::size_t>(options.clients), 0);
        phases.push_back(RunPhase(
            phase, options.clients, options.seconds,
            [&](int c) {
                // The fixed 0 gives client c the same pupil in each upload phase; the count of
                // later attempts in MissingUploads rests on that. The answer is not looked at
                // here, because a failed login shows up in LoggedIn() below.
                const Pupil& pupil = pupilFor(c, 0, options.clients);
                (void)clients[static_cast<std::size_t>(c)]->Login(pupil.username, pupil.password);
            },
            [&](int c, long n) -> LoadClient::Answer {
                LoadClient& client = *clients[static_cast<std::size_t>(c)];
                // Answers with an error instead of skipping the client, so that the phase does not
                // quietly run with fewer clients than it prints.
                if (!client.LoggedIn()) return {{}, "the client's login before the phase failed", 0};
                // The first letter keeps the two phases apart, as in u3.12 and k3.12, and the dot
                // keeps client 1 with n = 23 apart from client 12 with n = 3.
                const std::string mark = phase.substr(0, 1) + std::to_string(c) + "." + std::to_string(n);
                const LoadClient::Values values = Upload(school.levelIds, mark, c, n);
                LoadClient::Answer answer = client.Execute("SendProgressData", values);
                // The game sends a failed upload again; the time is the whole of it.
                for (int again = 0; !answer.ok() && again < options.retries; ++again) {
                    ++tries[static_cast<std::size_t>(c)];
                    std::this_thread::sleep_for(std::chrono::milliseconds(100));
                    // Adds up all tries and pauses: a failed try of 0.02 s, the pause of 0.1 s and
                    // a second try of 0.03 s count as 0.15 s.
                    const double before = answer.seconds + 0.1;
                    answer = client.Execute("SendProgressData", values);
                    answer.seconds += before;
                }
                // Only uploads answered with success are recorded, since the final check holds the
                // server to what it confirmed.
                if (answer.ok()) {
                    // A client is one pupil in every phase, so its attempts run on from phase to
                    // phase: a later phase's uploads push out an earlier one's.
                    marks[static_cast<std::size_t>(c)].push_back(
                        {mark, std::to_string(c) + "/" + values[0].value_or(""), phaseOrdinal * 1'000'000'000L + n});
                }
                return answer;
            }));
        for (auto& m : marks) confirmed.insert(confirmed.end(), m.begin(), m.end());
        for (std::size_t t : tries) retried += t;
    }

    std::printf("\n%-13s %7s %9s %7s %9s %8s %8s %8s %8s %8s\n", "phase", "clients", "requests", "errors", "per s", "p50 ms",
                "p99 ms", "max ms", "srv CPU", "cli CPU");
    for (const PhaseFigures& f : phases) PrintPhase(f);
    std::printf("(CPU in cores kept busy; the server's figure leaves out PostgreSQL's own processes%s)\n",
                options.serverPort ? " and is all of this process: the server runs elsewhere" : "");
    if (options.retries > 0) std::printf("Uploads sent again after a failure: %zu\n", retried);
    int status = 0;
    // Without an upload phase there is nothing to compare, and the database is not read for this.
    if (!confirmed.empty()) {
        auto missing = MissingUploads(school.Db(), confirmed);
        if (!missing) return Fail("cannot check the stored uploads: " + missing.error());
        std::printf("Confirmed uploads: %zu, of which not stored: %zu\n", confirmed.size(), missing->lost);
        if (missing->trimmed > 0) {
            std::printf("Older attempts let go (the newest %lld of a pupil on a level are kept): %zu\n",
                        static_cast<long long>(SchoolStore::attemptsKept), missing->trimmed);
        }
        // Trimmed attempts do not count against the run, because letting them go is the server's
        // own rule.
        if (missing->lost > 0) status = 1;
    }
    if (replaying) {
        // The replays run on behind the uploads: the rate is theirs while the queue is never
        // empty, from the first phase until it drains (or 20 s after the phases).
        auto [replayedAtEnd, pendingAtEnd] = replayCounts();
        const auto phasesEnd = std::chrono::steady_clock::now();
        // A copy that the loop can renew, while pendingAtEnd keeps the number from the moment the
        // phases ended for the line printed below.
        auto counts = std::make_pair(replayedAtEnd, pendingAtEnd);
        while (counts.second > 0 && std::chrono::steady_clock::now() - phasesEnd < std::chrono::seconds(20)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            counts = replayCounts();
        }
        // The time runs from before the first phase to the end of draining, and the replays
        // counted cover the same stretch: 500 replays in 25 s are 20 per second.
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - replayStart).count();
        const std::int64_t replayed = counts.first - replayedBefore;
        std::printf("Replays (one replaying process, %s): %lld in %.1f s, %.1f per s; pending when the phases ended: %lld, "
                    "%lld after draining\n",
                    options.school.replayer.c_str(), static_cast<long long>(replayed), seconds, replayed / seconds,
                    static_cast<long long>(pendingAtEnd), static_cast<long long>(counts.second));
    }
    std::fflush(stdout);
    // Decided last, so that a run with failed requests still prints its table and checks before it
    // returns 1.
    for (const PhaseFigures& f : phases) {
        if (f.failed > 0) status = 1;
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Looked for anywhere and before the parsing, because ParseOptions would expect a value after
    // it.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        std::fputs(usage, stdout);
        return 0;
    }
    std::string message;
    const auto options = ParseOptions(args, message);
    if (!options) {
        std::fprintf(stderr, "zimbly_school_load: %s\n%s", message.c_str(), usage);
        // Code 2 stands for options that cannot be read; nothing has been started at this point.
        return 2;
    }
    // The server logs every request; the figures are what this program prints.
    Log::SetEcho(false);
    return Run(*options);
}
