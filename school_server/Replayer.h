#pragma once

#include "school_server/ReplayStore.h"

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

namespace zimbly::school {

// The bounds of one replay. A program that runs away is stopped by whichever comes first: the
// replay's own time of play, its CPU time, the wall clock, or the memory of the process.
struct ReplayLimits {
    double playSeconds = 600;                          // of simulated play: far beyond any program a box holds
    int cpuSecondsPerJob = 30;                         // one replay's CPU time, set by the system limit
    int wallSecondsPerJob = 60;                        // then the process is killed
    std::size_t addressSpaceBytes = std::size_t{1} << 30;  // the replaying process's whole address space (it needs tens of MB)
    int jobsPerProcess = 64;                           // a fresh process after this many
};

// AddressSanitizer reserves terabytes of address space for its shadow memory, so a replayer built
// with it (the sanitizer build makes every program so) cannot start under an address-space bound:
// there the bound is left off and the other three stop a runaway replay.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool replayAddressSpaceBound = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool replayAddressSpaceBound = false;
#else
inline constexpr bool replayAddressSpaceBound = true;
#endif
#else
inline constexpr bool replayAddressSpaceBound = true;
#endif

// Replays results in a separate program (`zimbly-cli replay`, which plays levels as the game
// does; the server itself knows no game), started with the system's limits on its address space
// and CPU time and killed when a replay outlasts the wall clock. Jobs go in on its standard input,
// verdicts come back on its standard output, one line each; a process that dies or is killed
// takes only the replay it was on with it, and the next replays go to a new one.
class Replayer {
public:
    using CourseRecords = std::function<Result<std::vector<std::string>>(std::int64_t courseId)>;

    Replayer(std::filesystem::path program, ReplayLimits limits = {});

    using OnVerdict = std::function<void(const ReplayJob&, const ReplayVerdict&)>;

    // A verdict for every job, in order, each also handed to `onVerdict` as it comes. `cancel`
    // stops it between replays and during one (the verdicts then end early: the rest were not
    // replayed).
    std::vector<ReplayVerdict> Replay(std::span<const ReplayJob> jobs, const CourseRecords& courseRecords,
                                      const std::atomic<bool>* cancel = nullptr, const OnVerdict& onVerdict = {}) const;

    const std::filesystem::path& Program() const { return program; }
    const ReplayLimits& Limits() const { return limits; }

    // Where the replaying program is by default: beside the server's own program (as the
    // packages install both), else in the build tree's folder of it.
    static std::filesystem::path DefaultProgram(const std::filesystem::path& serverProgram);
    // Whether `program` is there to be run.
    static bool Usable(const std::filesystem::path& program);

private:
    std::filesystem::path program;
    ReplayLimits limits;
};

// Replays what the queue holds in a thread of its own, in batches, after the answers to the
// uploads are sent: an upload wakes it, and it looks again every few seconds for results that
// another server gave back or left.
class ReplayWorker {
public:
    ReplayWorker(SchoolStore& store, Replayer replayer, std::function<Seconds()> now, std::size_t batch = 16);
    ~ReplayWorker();

    void Start();
    // Stops the thread; a batch in progress is given back to the queue.
    void Stop();
    void Wake();

    // Claims, replays and records one batch in the calling thread; how many were replayed.
    Result<std::size_t> RunBatch();

private:
    void Loop();

    ReplayStore store;
    Replayer replayer;
    std::function<Seconds()> now;
    std::size_t batch;
    std::atomic<bool> stopping{false};
    std::mutex mutex;
    std::condition_variable woken;
    bool wake = false;
    std::thread thread;
};

}  // namespace zimbly::school
