#include "bench/school_server/load/LoadPhase.h"

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <barrier>
#include <atomic>
#include <chrono>
#include <cmath>
#include <latch>
#include <mutex>
#include <thread>

namespace zimbly::school::load {

namespace {

constexpr std::size_t errorsKept = 3;

double ProcessCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double ThreadCpuSeconds() {
    timespec t{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

double Percentile(const std::vector<double>& sorted, double q) {
    if (sorted.empty()) return 0;
    const double rank = std::ceil(q * static_cast<double>(sorted.size()));
    const std::size_t index = static_cast<std::size_t>(std::clamp(rank, 1.0, static_cast<double>(sorted.size()))) - 1;
    return sorted[index];
}

namespace {

using Clock = std::chrono::steady_clock;

struct PerClient {
    std::vector<double> milliseconds;
    std::size_t failed = 0;
    std::vector<std::string> errors;
    double cpuSeconds = 0;
    Clock::time_point finished;

    void Count(const LoadClient::Answer& answer) {
        if (answer.ok()) {
            milliseconds.push_back(answer.seconds * 1000.0);
            return;
        }
        ++failed;
        if (errors.size() < errorsKept && std::find(errors.begin(), errors.end(), answer.error) == errors.end()) {
            errors.push_back(answer.error);
        }
    }
};

PhaseFigures Gather(const std::string& name, std::vector<PerClient>& results, Clock::time_point start, double cpuUsed) {
    PhaseFigures figures;
    figures.name = name;
    figures.clients = static_cast<int>(results.size());
    std::vector<double> all;
    Clock::time_point last = start;
    double clientCpu = 0;
    for (PerClient& r : results) {
        all.insert(all.end(), r.milliseconds.begin(), r.milliseconds.end());
        figures.failed += r.failed;
        for (std::string& e : r.errors) {
            if (figures.errors.size() < errorsKept &&
                std::find(figures.errors.begin(), figures.errors.end(), e) == figures.errors.end()) {
                figures.errors.push_back(std::move(e));
            }
        }
        last = std::max(last, r.finished);
        clientCpu += r.cpuSeconds;
    }
    std::sort(all.begin(), all.end());
    figures.answered = all.size();
    figures.seconds = std::chrono::duration<double>(last - start).count();
    figures.p50 = Percentile(all, 0.50);
    figures.p99 = Percentile(all, 0.99);
    figures.max = all.empty() ? 0 : all.back();
    if (figures.seconds > 0) {
        figures.processCores = cpuUsed / figures.seconds;
        figures.clientCores = clientCpu / figures.seconds;
    }
    return figures;
}

}  // namespace

PhaseFigures RunPhase(const std::string& name, int clients, double seconds, const std::function<void(int client)>& prepare,
                      const std::function<LoadClient::Answer(int client, long n)>& request) {
    std::vector<PerClient> results(static_cast<std::size_t>(clients));
    std::latch ready(clients + 1);
    std::latch go(1);
    Clock::time_point deadline;

    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            PerClient& mine = results[static_cast<std::size_t>(c)];
            prepare(c);
            ready.count_down();
            go.wait();
            const double cpuStart = ThreadCpuSeconds();
            for (long n = 0; Clock::now() < deadline; ++n) mine.Count(request(c, n));
            mine.cpuSeconds = ThreadCpuSeconds() - cpuStart;
            mine.finished = Clock::now();
        });
    }

    ready.arrive_and_wait();
    const double cpuStart = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    go.count_down();  // the deadline is written before any client reads it
    for (std::thread& thread : threads) thread.join();
    return Gather(name, results, start, ProcessCpuSeconds() - cpuStart);
}

PhaseFigures RunBursts(const std::string& name, int clients, int rounds, double pause,
                       const std::function<LoadClient::Answer(int client, long round)>& request) {
    std::vector<PerClient> results(static_cast<std::size_t>(clients));
    // The last client to finish a round pauses before all of them start the next.
    std::barrier roundDone(clients, [pause]() noexcept {
        std::this_thread::sleep_for(std::chrono::duration<double>(pause));
    });
    const double cpuStart = ProcessCpuSeconds();
    const Clock::time_point start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c) {
        threads.emplace_back([&, c] {
            PerClient& mine = results[static_cast<std::size_t>(c)];
            const double cpu = ThreadCpuSeconds();
            for (long round = 0; round < rounds; ++round) {
                roundDone.arrive_and_wait();
                mine.Count(request(c, round));
            }
            mine.cpuSeconds = ThreadCpuSeconds() - cpu;
            mine.finished = Clock::now();
        });
    }
    for (std::thread& thread : threads) thread.join();
    PhaseFigures figures = Gather(name, results, start, ProcessCpuSeconds() - cpuStart);
    // The rate of a burst says nothing: the pauses are most of the time.
    figures.seconds = 0;
    return figures;
}

}  // namespace zimbly::school::load
