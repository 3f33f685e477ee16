#pragma once

#include "bench/school_server/load/LoadClient.h"

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace zimbly::school::load {

// What one phase measured. Latencies are of the HTTP exchange, in milliseconds.
struct PhaseFigures {
    std::string name;
    int clients = 0;
    double seconds = 0;  // from the start signal until the last client's last answer
    std::size_t answered = 0;
    std::size_t failed = 0;
    std::vector<std::string> errors;  // the first few distinct error texts
    double p50 = 0, p99 = 0, max = 0;
    // Processor time spent in this process during the phase, in cores kept busy on average:
    // all of it, and the clients' part (the rest is the server's; PostgreSQL's own processes
    // are not counted).
    double processCores = 0;
    double clientCores = 0;

    double PerSecond() const { return seconds > 0 ? static_cast<double>(answered) / seconds : 0; }
};

// The value below which the fraction `q` (0..1) of `sorted` lies; 0 for no values.
double Percentile(const std::vector<double>& sorted, double q);

// Runs `clients` threads. Each first calls `prepare(client)` (not timed); once all are ready
// they start together and each calls `request(client, n)` for n = 0, 1, ... until `seconds`
// have passed, so a phase lasts at most `seconds` plus one request's time-out. A request that
// fails is counted and its time is left out of the latencies.
PhaseFigures RunPhase(const std::string& name, int clients, double seconds,
                      const std::function<void(int client)>& prepare,
                      const std::function<LoadClient::Answer(int client, long n)>& request);

// Runs `clients` threads that send `request(client, round)` together, `rounds` times: each round
// starts when every client has had its answer to the one before, after a pause of `pause`
// seconds, so that each round is a burst of requests at once (a class logging in together).
PhaseFigures RunBursts(const std::string& name, int clients, int rounds, double pause,
                       const std::function<LoadClient::Answer(int client, long round)>& request);

}  // namespace zimbly::school::load
