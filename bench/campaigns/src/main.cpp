// zimbly_campaign: kills a saving game or an uploading school server over and over and counts
// what survived, or runs a school day's soak against the server. Far longer than a test may
// run, so these are benchmarks (scripts/kill-campaign, scripts/bench-school --soak), never CI.
//   --game-kills: a child process saves the Sampler save file through GameManager::SaveGame, each
//     save with a number of its own, telling the parent which saves returned success; it is
//     killed with SIGKILL at a random moment. The file must then decode and hold the last
//     confirmed save or the one after it (the one being written).
//   --server-kills sqlite|postgresql: the real zimbly-school-server process takes uploads from
//     several clients at once and is killed with SIGKILL at a random moment; it is started again
//     and every upload it answered with success before the kill must be stored. On SQLite the
//     file must also pass SQLite's integrity check after each kill.
// Each prints kills, confirmed, stored, lost (the confirmed ones that are not stored) and broken
// files; the exit status is 1 when anything was lost or broken. The soak is in Soak.cpp.
#include "bench/campaigns/src/School.h"
#include "engine/FileSystem.h"
#include "engine/Log.h"
#include "game_state/GameManager.h"
#include "game_state/LevelRecords.h"
#include "game_state/SamplerLevelData.h"
#include "game_state/SamplerSaveFile.h"
#include "platform/headless/HeadlessPlatform.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zimbly::campaign {

namespace {

using Clock = std::chrono::steady_clock;

struct Figures {
    long kills = 0, confirmed = 0, stored = 0, lost = 0, broken = 0;
};

void Print(const std::string& what, const Figures& f, double seconds) {
    std::printf("%s: kills %ld, confirmed %ld, stored %ld, lost %ld, broken files %ld (%.0f s, %.2f s a kill)\n", what.c_str(),
                f.kills, f.confirmed, f.stored, f.lost, f.broken, seconds, f.kills ? seconds / static_cast<double>(f.kills) : 0.0);
    std::fflush(stdout);
}

}  // namespace

int GameKills(long kills, unsigned seed) {
    HeadlessPlatform platform;
    const std::filesystem::path folder = platform.UseTemporaryDataFolder();
    platform.engine().ActiveScene().CreateObject("GameManager")->AddComponent<GameManager>();
    GameManager& manager = *GameManager::instance;
    manager.courseName = "easy";
    ProcessLevelData(SamplerLevelData::courseEasy, manager.LevelProgressList());
    // A whole course of results, large enough that a save takes a while to write.
    LevelList results;
    for (const auto& level : manager.LevelProgressList()) {
        auto copy = std::make_shared<LevelProgress>(*level);
        copy->Score = 200;
        copy->PlayerSolution = "Program=" + std::string(4000, 'W') + "-Function=";
        results.push_back(copy);
    }
    auto numbered = [&](int n) {
        results.front()->MovesTaken = n;
        manager.SetLevelProgressList(results);
    };
    numbered(0);
    if (!manager.SaveGame().ok()) return std::fprintf(stderr, "kill-campaign: the first save failed\n"), 1;
    const std::filesystem::path path = GameManager::SaveFilePath("easy");
    const auto start = Clock::now();
    (void)manager.SaveGame();
    const long saveMicroseconds = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    std::printf("game: one save takes %ld us; the kills come within %ld us of the start\n", saveMicroseconds,
                2000 + 6 * saveMicroseconds);
    std::fflush(stdout);

    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delay(0, 2000 + 6 * saveMicroseconds);
    Figures f;
    int last = 0;  // the number the file held after the last round
    long midSave = 0;
    const auto began = Clock::now();
    for (long round = 0; round < kills; ++round) {
        int confirmedPipe[2];
        if (pipe(confirmedPipe) != 0) return std::perror("pipe"), 1;
        const int first = last + 1;
        const pid_t child = fork();
        if (child < 0) return std::perror("fork"), 1;
        if (child == 0) {
            close(confirmedPipe[0]);
            Log::SetEcho(false);
            Log::SetSink([](const Log::Entry&) {});
            for (int n = first;; ++n) {
                numbered(n);
                if (manager.SaveGame().ok()) {
                    if (write(confirmedPipe[1], &n, sizeof n) != sizeof n) _exit(4);
                }
            }
        }
        close(confirmedPipe[1]);
        usleep(static_cast<useconds_t>(delay(random)));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        int confirmedNumber = last, n = 0;
        std::vector<int> confirmedNow;
        while (read(confirmedPipe[0], &n, sizeof n) == sizeof n) {
            confirmedNumber = n;
            confirmedNow.push_back(n);
        }
        f.confirmed += static_cast<long>(confirmedNow.size());
        close(confirmedPipe[0]);
        ++f.kills;

        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            if (entry.path().filename().string().find(".tmp-") != std::string::npos) {
                ++midSave;
                std::filesystem::remove(entry.path());
            }
        }
        Result<std::string> bytes = ReadFile(path);
        auto decoded = bytes ? DecodeSamplerSave(*bytes) : Result<std::optional<SamplerSave>>::Failure(bytes.error());
        if (!decoded || !decoded->has_value() || (*decoded)->progressList.empty()) {
            ++f.broken;
            f.lost += static_cast<long>(confirmedNow.size());
            std::printf("round %ld: broken save file: %s\n", round, decoded ? "no save object" : decoded.error().c_str());
            numbered(confirmedNumber);  // start the next round from a whole file again
            (void)manager.SaveGame();
            last = confirmedNumber;
            continue;
        }
        const int held = (*decoded)->progressList.front()->MovesTaken;
        // A confirmed save is kept while the file holds it or a later one: the save that returned
        // last, or the one being written when the kill came.
        for (int number : confirmedNow) (number <= held ? f.stored : f.lost) += 1;
        if (held != confirmedNumber && held != confirmedNumber + 1) {
            std::printf("round %ld: the file holds save %d, the last confirmed was %d\n", round, held, confirmedNumber);
        }
        last = std::max(held, confirmedNumber);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    std::printf("game: %ld kills came in the middle of a save (a temporary file was left)\n", midSave);
    Print("game", f, seconds);
    return f.lost || f.broken ? 1 : 0;
}

int ServerKills(const std::string& backend, long kills, unsigned seed, const std::string& program) {
    constexpr int clients = 6;
    auto made = CampaignSchool::Make(backend, clients, false);
    if (!made) return std::fprintf(stderr, "kill-campaign: %s\n", made.error().c_str()), 1;
    CampaignSchool& school = **made;
    ServerProcess server(program, school);
    if (!server.Start()) return std::fprintf(stderr, "kill-campaign: the server did not start\n"), 1;
    std::vector<std::unique_ptr<school::load::LoadClient>> pupils;
    for (int c = 1; c <= clients; ++c) {
        pupils.push_back(std::make_unique<school::load::LoadClient>(school.target));
        auto login = pupils.back()->Login(school.Username(c), school.Password(c));
        if (!login.ok()) return std::fprintf(stderr, "kill-campaign: login failed: %s\n", login.error.c_str()), 1;
    }
    std::printf("server (%s): %d clients uploading at once, each kill between 20 and 400 ms after the first answer\n",
                backend.c_str(), clients);
    std::fflush(stdout);

    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delay(20, 400);
    Figures f;
    const auto began = Clock::now();
    for (long round = 0; round < kills; ++round) {
        std::atomic<bool> stop{false};
        std::atomic<int> answered{0};
        std::mutex mutex;
        std::vector<std::string> confirmed;
        std::vector<std::thread> threads;
        for (int c = 0; c < clients; ++c) {
            threads.emplace_back([&, c] {
                for (long n = 0; !stop; ++n) {
                    const std::string mark = "k" + std::to_string(round) + "." + std::to_string(c) + "." + std::to_string(n);
                    const std::string& level = school.levelIds[static_cast<std::size_t>(c + n) % school.levelIds.size()];
                    auto answer = pupils[static_cast<std::size_t>(c)]->Execute(
                        "SendProgressData", {level, "Program=W,1,L,0,W,2-Function=", std::to_string(3 + n % 5), "1", "1",
                                             "300", std::to_string(n) + "." + std::to_string(round), "Linux", mark, "2"});
                    if (answer.ok()) {
                        std::lock_guard lock(mutex);
                        confirmed.push_back(mark);
                    }
                    ++answered;
                }
            });
        }
        while (answered == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(delay(random)));
        server.End(SIGKILL);
        stop = true;
        for (auto& t : threads) t.join();
        ++f.kills;
        f.confirmed += static_cast<long>(confirmed.size());

        bool broken = false;
        if (backend == "sqlite") {
            auto checked = school::Database::Open(school.database);
            Status whole = checked ? (*checked)->Transaction(school::Database::Kind::Read, [](school::SqlConnection& sql) -> Status {
                auto rows = sql.Query("PRAGMA integrity_check");
                if (!rows) return Status::Failure(rows.error());
                if (rows->empty() || (*rows)[0].Text(0) != "ok") {
                    return Status::Failure("integrity check: " + (rows->empty() ? std::string() : (*rows)[0].Text(0)));
                }
                return Success();
            })
                                   : Status::Failure(checked.error());
            if (!whole) {
                broken = true;
                std::printf("round %ld: %s\n", round, whole.error().c_str());
            }
        }
        if (!server.Start()) {
            broken = true;
            std::printf("round %ld: the server did not start again\n", round);
            if (!server.Start()) return Print("server", f, 0), 1;
        }
        auto stored = school.StoredMarks("k" + std::to_string(round) + ".%");
        if (!stored) {
            broken = true;
            std::printf("round %ld: cannot read the results: %s\n", round, stored.error().c_str());
        }
        const std::set<std::string> storedSet = stored ? std::set<std::string>(stored->begin(), stored->end()) : std::set<std::string>{};
        for (const std::string& mark : confirmed) {
            if (storedSet.contains(mark)) {
                ++f.stored;
            } else {
                ++f.lost;
                std::printf("round %ld: confirmed upload %s is not stored\n", round, mark.c_str());
            }
        }
        f.broken += broken ? 1 : 0;
        if ((round + 1) % 100 == 0 && round + 1 < kills) {
            Print("server so far", f, std::chrono::duration<double>(Clock::now() - began).count());
        }
    }
    Print("server (" + backend + ")", f, std::chrono::duration<double>(Clock::now() - began).count());
    return f.lost || f.broken ? 1 : 0;
}

}  // namespace zimbly::campaign

namespace {

using namespace zimbly;

std::optional<long> Number(const std::string& text) {
    long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1) return std::nullopt;
    return value;
}

constexpr const char* usage =
    "Usage: zimbly_campaign --game-kills N | --server-kills sqlite|postgresql N\n"
    "                       | --soak sqlite|postgresql SECONDS [--pupils P]\n"
    "                       [--seed S] [--server-program PATH]\n"
    "--game-kills kills a saving game N times, --server-kills an uploading school server, each with\n"
    "SIGKILL, and prints kills, confirmed, stored, lost and broken files. --soak runs P simulated pupils\n"
    "(default 200) for SECONDS against one server and prints errors, lost results, p99 latencies\n"
    "over time and the server's memory and open files. PostgreSQL runs under scripts/with-postgres.\n";

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string mode, backend;
    std::string program = ZIMBLY_SCHOOL_SERVER_PROGRAM;
    long count = 0;
    long pupils = 200;
    unsigned seed = 20261225;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool more = i + 1 < args.size(), two = i + 2 < args.size();
        if (a == "--game-kills" && more && Number(args[i + 1])) {
            mode = a;
            count = *Number(args[++i]);
        } else if ((a == "--server-kills" || a == "--soak") && two && (args[i + 1] == "sqlite" || args[i + 1] == "postgresql") &&
                   Number(args[i + 2])) {
            mode = a;
            backend = args[i + 1];
            count = *Number(args[i + 2]);
            i += 2;
        } else if (a == "--pupils" && more && Number(args[i + 1])) {
            pupils = *Number(args[++i]);
        } else if (a == "--seed" && more && Number(args[i + 1])) {
            seed = static_cast<unsigned>(*Number(args[++i]));
        } else if (a == "--server-program" && more) {
            program = args[++i];
        } else {
            std::fputs(usage, a == "--help" ? stdout : stderr);
            return a == "--help" ? 0 : 2;
        }
    }
    if (mode.empty()) return std::fputs(usage, stderr), 2;
    Log::SetEcho(false);
    if (mode == "--game-kills") return campaign::GameKills(count, seed);
    if (mode == "--server-kills") return campaign::ServerKills(backend, count, seed, program);
    return campaign::Soak(backend, static_cast<int>(pupils), static_cast<double>(count), seed, program);
}
