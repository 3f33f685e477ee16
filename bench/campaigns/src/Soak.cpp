// A school day's soak: many pupils at once against one server process, each logging in, fetching
// its data, its levels and its progress, playing (a pause), uploading each level's result and
// moving on, then logging out and in again, for a given time. It prints errors, lost results,
// the p99 latencies of logins and of the other requests over time, and the server process's
// memory and open files as it goes.
#include "bench/campaigns/src/School.h"
#include "bench/school_server/load/LoadPhase.h"

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace zimbly::campaign {

namespace {

using Clock = std::chrono::steady_clock;

// Levels played between a login and the logout.
constexpr int levelsPerLogin = 10;

// A snapshot of the server process; a value that cannot be read stays 0.
struct ServerUse {
    long rssKiB = 0;
    int files = 0;
};

ServerUse Use(pid_t pid) {
    ServerUse use;
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        // For "VmRSS:   20480 kB" the label is cut off, stol skips the blanks and stops before the
        // unit, giving 20480, later printed as 20.0 MiB.
        if (line.rfind("VmRSS:", 0) == 0) use.rssKiB = std::stol(line.substr(6));
    }
    // The directory has one entry per open descriptor; names starting with a dot are the
    // directory's own entries and are not counted.
    if (DIR* fds = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str())) {
        while (const dirent* entry = readdir(fds)) use.files += entry->d_name[0] != '.';
        closedir(fds);
    }
    return use;
}

// What the pupils measured in one interval.
struct Interval {
    std::vector<double> logins, others;  // milliseconds
    // Failed requests are counted here and leave no latency in either list.
    long errors = 0;
};

// Shared by the pupil threads, which add answers, and the reporting thread, which takes them out
// interval by interval. One mutex guards both the current interval and the totals, and Take leaves
// the totals alone.
class Recorder {
public:
    void Add(bool login, const school::load::LoadClient::Answer& answer) {
        std::lock_guard lock(mutex);
        if (!answer.ok()) {
            ++current.errors;
            ++errors;
            // A set, so a repeated text takes one place; once five different ones are held, no
            // more are added.
            if (errorTexts.size() < 5) errorTexts.insert(answer.error.substr(0, 160));
            return;
        }
        (login ? current.logins : current.others).push_back(answer.seconds * 1000);
        ++requests;
    }
    // Moves the interval out and starts a new one under a single lock, so each answer lands in
    // exactly one interval.
    Interval Take() {
        std::lock_guard lock(mutex);
        Interval taken = std::move(current);
        // Needed because moving a long only copies it: without the reset, the old error count
        // would carry over.
        current = {};
        return taken;
    }
    long Errors() {
        std::lock_guard lock(mutex);
        return errors;
    }
    long Requests() {
        std::lock_guard lock(mutex);
        return requests;
    }
    std::set<std::string> ErrorTexts() {
        std::lock_guard lock(mutex);
        return errorTexts;
    }

private:
    std::mutex mutex;
    Interval current;
    long errors = 0, requests = 0;
    std::set<std::string> errorTexts;
};

// The p99 of the values in milliseconds, or "-" for none.
std::string P99(std::vector<double> values) {
    if (values.empty()) return "-";
    std::sort(values.begin(), values.end());
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", school::load::Percentile(values, 0.99));
    return text;
}

}  // namespace

// Returns 0 only if no request failed and every confirmed upload was found in the database; a
// failed set-up also gives 1.
int Soak(const std::string& backend, int pupilCount, double seconds, unsigned seed, const std::string& program) {
    std::printf("soak (%s): making a school of %d pupils (passwords at the server's own cost)...\n", backend.c_str(), pupilCount);
    std::fflush(stdout);
    auto made = CampaignSchool::Make(backend, pupilCount, true);
    if (!made) return std::fprintf(stderr, "soak: %s\n", made.error().c_str()), 1;
    CampaignSchool& school = **made;
    // Declared after the school's owner, so on every return the server is stopped before the
    // school's folder is removed.
    ServerProcess server(program, school);
    if (!server.Start()) return std::fprintf(stderr, "soak: the server did not start\n"), 1;
    // The baseline, taken before any pupil sends a request.
    const ServerUse atStart = Use(server.Pid());
    std::printf("soak (%s): %d pupils for %.0f s; each logs in, gets its data, levels and progress, plays %d levels "
                "(1 to 3 s each) uploading each, logs out and in again\n",
                backend.c_str(), pupilCount, seconds, levelsPerLogin);
    std::printf("server at the start: %.1f MiB resident, %d open files\n", static_cast<double>(atStart.rssKiB) / 1024, atStart.files);
    std::printf("%8s %9s %7s %13s %13s %10s %6s\n", "at", "requests", "errors", "login p99 ms", "other p99 ms", "server MiB",
                "files");
    std::fflush(stdout);

    Recorder recorder;
    std::mutex marksMutex;
    std::vector<std::string> confirmed;
    const auto began = Clock::now();
    const auto end = began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::thread> pupils;
    for (int p = 1; p <= pupilCount; ++p) {
        // p is captured by value because the loop goes on changing it; the rest is by reference
        // and lives until the threads are joined below.
        pupils.emplace_back([&, p] {
            // Each pupil has a generator of its own, so its pauses are drawn without locking and
            // follow from the seed: with seed 100, pupil 3 uses 103.
            std::mt19937 random(seed + static_cast<unsigned>(p));
            std::uniform_int_distribution<int> think(1000, 3000);
            school::load::LoadClient client(school.target);
            // The pupils do not all arrive in the same second.
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 5000)(random)));
            // Collected per thread and merged once at the end, so pupils do not contend for
            // marksMutex while they play.
            std::vector<std::string> marks;
            // Runs on across logins, so a pupil never uses the same mark twice.
            long n = 0;
            // Sleeps, but never past the end, and tells whether time is left: a 2000 ms pause with
            // 500 ms to go sleeps 500 ms and returns false.
            auto pause = [&](int ms) {
                const auto until = std::min(Clock::now() + std::chrono::milliseconds(ms), end);
                std::this_thread::sleep_until(until);
                return Clock::now() < end;
            };
            while (Clock::now() < end) {
                auto login = client.Login(school.Username(p), school.Password(p));
                recorder.Add(true, login);
                if (!login.ok()) {
                    if (!pause(think(random))) break;
                    continue;
                }
                recorder.Add(false, client.Execute("GetData", {}));
                recorder.Add(false, client.Execute("GetLevelData", {"0", "0.1.0", "Student", ""}));
                recorder.Add(false, client.Execute("GetProgressData", {"0.1.0", ""}));
                // The pause comes before each upload and ends the loop when time is up. n also
                // grows after a failed upload, so its mark is not reused.
                for (int level = 0; level < levelsPerLogin && pause(think(random)); ++level, ++n) {
                    const std::string mark = "s" + std::to_string(p) + "." + std::to_string(n);
                    // Cycles through the course: with 5 levels, n = 12 picks index 2.
                    const std::string& id = school.levelIds[static_cast<std::size_t>(n) % school.levelIds.size()];
                    auto answer = client.Execute("SendProgressData", {id, "Program=W,1,L,0,W,2-Function=", std::to_string(3 + n % 5),
                                                                      "1", "1", "300", std::to_string(n) + ".5", "Linux", mark, "2"});
                    recorder.Add(false, answer);
                    // Only an upload that the server confirmed can later count as lost.
                    if (answer.ok()) marks.push_back(mark);
                }
                if (!pause(think(random))) break;  // logged out, back in a moment
            }
            std::lock_guard lock(marksMutex);
            confirmed.insert(confirmed.end(), marks.begin(), marks.end());
        });
    }

    // A line a minute (or more often on a short run).
    const double every = std::min(60.0, std::max(5.0, seconds / 5));
    // Use after the first interval is kept apart, so growth under steady load can be told from the
    // first rise after the start.
    ServerUse afterFirst{}, last{};
    for (int line = 1;; ++line) {
        // Counted from the beginning rather than from the last wake-up, so delays do not add up. A
        // run of 12 s has every = 5 and prints at 5, 10 and, cut to the end, 12 s.
        const auto at = began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(every * line));
        const bool final = at >= end;
        std::this_thread::sleep_until(std::min(at, end));
        // Answers that arrive after the last line still count in the totals, though in no line of
        // the table.
        const Interval interval = recorder.Take();
        last = Use(server.Pid());
        if (line == 1) afterFirst = last;
        const int elapsed = static_cast<int>(std::min(every * line, seconds) + 0.5);
        // Minutes and padded seconds: 65 becomes 1:05.
        const std::string clock = std::to_string(elapsed / 60) + ":" + (elapsed % 60 < 10 ? "0" : "") + std::to_string(elapsed % 60);
        std::printf("%8s %9zu %7ld %13s %13s %10.1f %6d\n", clock.c_str(), interval.logins.size() + interval.others.size(),
                    interval.errors, P99(interval.logins).c_str(), P99(interval.others).c_str(),
                    static_cast<double>(last.rssKiB) / 1024, last.files);
        std::fflush(stdout);
        if (final) break;
    }
    // After the joins no thread writes to confirmed, so it is read below without the lock.
    for (auto& t : pupils) t.join();
    last = Use(server.Pid());

    // Pupils' marks look like s7.12, so the pattern finds them by their first letter.
    auto stored = school.StoredMarks("s%");
    if (!stored) return std::fprintf(stderr, "soak: cannot read the results: %s\n", stored.error().c_str()), 1;
    const std::set<std::string> storedSet(stored->begin(), stored->end());
    long lost = 0;
    // A mark is lost if its upload was confirmed but no stored result carries it; stored marks
    // that were never confirmed are ignored.
    for (const std::string& mark : confirmed) lost += storedSet.contains(mark) ? 0 : 1;
    std::printf("server: %.1f MiB and %d open files at the start, %.1f MiB and %d after the first interval, %.1f MiB and %d at the end\n",
                static_cast<double>(atStart.rssKiB) / 1024, atStart.files, static_cast<double>(afterFirst.rssKiB) / 1024,
                afterFirst.files, static_cast<double>(last.rssKiB) / 1024, last.files);
    for (const std::string& text : recorder.ErrorTexts()) std::printf("    error: %s\n", text.c_str());
    std::printf("soak (%s): %ld requests, errors %ld, confirmed uploads %zu, lost %ld\n", backend.c_str(), recorder.Requests(),
                recorder.Errors(), confirmed.size(), lost);
    std::fflush(stdout);
    return recorder.Errors() || lost ? 1 : 0;
}

}  // namespace zimbly::campaign
