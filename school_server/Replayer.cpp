#include "school_server/Replayer.h"

#include "engine/Log.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <sstream>
#include <string>

namespace zimbly::school {

namespace {

using Clock = std::chrono::steady_clock;

// One running replayer: its process and the two ends of its pipes.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { Kill(); }

    // Starts `program` with the limits set in the child before it runs, so that they hold from its
    // first instruction on; the error when it cannot start.
    Status Start(const std::filesystem::path& program, const ReplayLimits& limits) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0) return Status::Failure(std::string("pipe: ") + std::strerror(errno));
        if (pipe2(out, O_CLOEXEC) != 0) {
            close(in[0]);
            close(in[1]);
            return Status::Failure(std::string("pipe: ") + std::strerror(errno));
        }
        // Everything the child needs is made before the fork: after it, in a process of many
        // threads, only async-signal-safe calls are safe.
        const std::string path = program.string();
        const std::string play = std::to_string(limits.playSeconds);
        const std::string cpu = std::to_string(limits.cpuSecondsPerJob);
        std::vector<char*> argv = {const_cast<char*>(path.c_str()), const_cast<char*>("replay"),
                                   const_cast<char*>("--max-seconds"), const_cast<char*>(play.c_str()),
                                   const_cast<char*>("--job-cpu-seconds"), const_cast<char*>(cpu.c_str()), nullptr};
        const rlim_t cpuTotal = static_cast<rlim_t>(limits.cpuSecondsPerJob) * static_cast<rlim_t>(limits.jobsPerProcess + 1);
        const rlimit addressSpace{limits.addressSpaceBytes, limits.addressSpaceBytes};
        const rlimit cpuLimit{cpuTotal, cpuTotal + 5};
        const rlimit noCore{0, 0};
        sigset_t none;
        sigemptyset(&none);
        const pid_t made = fork();
        if (made < 0) {
            for (int fd : {in[0], in[1], out[0], out[1]}) close(fd);
            return Status::Failure(std::string("fork: ") + std::strerror(errno));
        }
        if (made == 0) {
            dup2(in[0], STDIN_FILENO);
            dup2(out[1], STDOUT_FILENO);
            if (replayAddressSpaceBound) setrlimit(RLIMIT_AS, &addressSpace);
            setrlimit(RLIMIT_CPU, &cpuLimit);
            setrlimit(RLIMIT_CORE, &noCore);
            // The server blocks its stop signals and the pipe's in its threads; the replayer
            // takes them as any program does.
            signal(SIGPIPE, SIG_DFL);
            pthread_sigmask(SIG_SETMASK, &none, nullptr);
            // A group of its own: Ctrl+C at the server's terminal is the server's to handle.
            setpgid(0, 0);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        pid = made;
        toChild = in[1];
        fromChild = out[0];
        buffer.clear();
        return Success();
    }

    bool Running() const { return pid > 0; }

    bool Write(const std::string& text) {
        std::size_t done = 0;
        while (done < text.size()) {
            const ssize_t wrote = write(toChild, text.data() + done, text.size() - done);
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote <= 0) return false;
            done += static_cast<std::size_t>(wrote);
        }
        return true;
    }

    enum class Read { Line, Ended, TimedOut, Cancelled };
    // The next line of the child's output, waiting until `deadline`.
    Read ReadLine(std::string& line, Clock::time_point deadline, const std::atomic<bool>* cancel) {
        for (;;) {
            if (const std::size_t end = buffer.find('\n'); end != std::string::npos) {
                line = buffer.substr(0, end);
                buffer.erase(0, end + 1);
                return Read::Line;
            }
            if (cancel && cancel->load()) return Read::Cancelled;
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return Read::TimedOut;
            pollfd watched{fromChild, POLLIN, 0};
            // In slices, so that a stopping server need not wait out a long replay.
            const int ready = poll(&watched, 1, static_cast<int>(std::min<long long>(left, 200)));
            if (ready < 0 && errno != EINTR) return Read::Ended;
            if (ready <= 0) continue;
            char chunk[4096];
            const ssize_t got = read(fromChild, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) return Read::Ended;
            buffer.append(chunk, static_cast<std::size_t>(got));
        }
    }

    // Ends the child (killing it when it is still running) and says how it ended.
    std::string Kill() {
        if (pid <= 0) return "";
        close(toChild);
        close(fromChild);
        kill(pid, SIGKILL);
        return Reap();
    }

    // Closes its input, so that it ends of itself, and waits for it.
    void Finish() {
        if (pid <= 0) return;
        close(toChild);
        close(fromChild);
        Reap();
    }

private:
    std::string Reap() {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        pid = -1;
        endSignal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        if (WIFSIGNALED(status)) {
            const int signal = WTERMSIG(status);
            if (signal == SIGXCPU) return "it used up its CPU time";
            if (signal == SIGKILL) return "it was killed";
            return std::string("it ended with signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")";
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return "the replayer could not be started";
        return "it exited with code " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1);
    }

public:
    // The signal that ended the last child, or 0.
    int endSignal = 0;

private:
    pid_t pid = -1;
    int toChild = -1;
    int fromChild = -1;
    std::string buffer;
};

// A record's text on one line: a description may hold line breaks.
std::string EscapeLine(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\r') {
            out += "\\r";
        } else {
            out += c;
        }
    }
    return out;
}

ReplayVerdict Stopped(std::string note) {
    ReplayVerdict verdict;
    verdict.state = ReplayState::Stopped;
    verdict.note = std::move(note);
    return verdict;
}

ReplayVerdict Failed(std::string note) {
    ReplayVerdict verdict;
    verdict.state = ReplayState::Failed;
    verdict.note = std::move(note);
    return verdict;
}

// The verdict that a line of the replayer's answers for `job`, or none when it is not one.
std::optional<ReplayVerdict> ReadVerdict(const std::string& line, const ReplayJob& job) {
    std::istringstream words(line);
    std::string kind;
    std::int64_t result = 0;
    words >> kind >> result;
    if (!words || result != job.resultId) return std::nullopt;
    if (kind == "failed") {
        std::string reason;
        std::getline(words >> std::ws, reason);
        return Failed(reason);
    }
    int completed = 0;
    std::int64_t moves = 0, score = 0, collected = 0, total = 0;
    std::string end;
    if (kind != "verdict" || !(words >> completed >> moves >> score >> collected >> total >> end)) return std::nullopt;
    return JudgeReplay(job, completed != 0, moves, score, collected, end);
}

}  // namespace

Replayer::Replayer(std::filesystem::path program, ReplayLimits limits) : program(std::move(program)), limits(limits) {}

std::filesystem::path Replayer::DefaultProgram(const std::filesystem::path& serverProgram) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::canonical(serverProgram, error);
    const std::filesystem::path folder = (error ? serverProgram : self).parent_path();
    const std::filesystem::path beside = folder / "zimbly-cli";
    if (Usable(beside)) return beside;
    const std::filesystem::path built = folder.parent_path() / "zimbly-cli" / "zimbly-cli";
    if (Usable(built)) return built;
    return beside;
}

bool Replayer::Usable(const std::filesystem::path& program) {
    return !program.empty() && access(program.c_str(), X_OK) == 0 && std::filesystem::is_regular_file(program);
}

std::vector<ReplayVerdict> Replayer::Replay(std::span<const ReplayJob> jobs, const CourseRecords& courseRecords,
                                            const std::atomic<bool>* cancel, const OnVerdict& onVerdict) const {
    // A replayer that has died leaves its pipe broken: the write then fails with EPIPE rather than
    // the signal ending the server.
    sigset_t pipeSignal, previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);

    std::vector<ReplayVerdict> verdicts;
    auto give = [&](ReplayVerdict verdict) {
        if (onVerdict) onVerdict(jobs[verdicts.size()], verdict);
        verdicts.push_back(std::move(verdict));
    };
    Child child;
    std::set<std::int64_t> coursesSent;
    int jobsInProcess = 0;
    for (const ReplayJob& job : jobs) {
        if (cancel && cancel->load()) break;
        if (child.Running() && jobsInProcess >= limits.jobsPerProcess) child.Finish();
        if (!child.Running()) {
            if (Status started = child.Start(program, limits); !started) {
                give(Failed("the replayer cannot be started: " + started.error()));
                continue;
            }
            coursesSent.clear();
            jobsInProcess = 0;
        }
        std::string input;
        if (!coursesSent.contains(job.courseId)) {
            auto records = courseRecords(job.courseId);
            if (!records) {
                give(Failed("the course cannot be read: " + records.error()));
                continue;
            }
            input += "course " + std::to_string(job.courseId) + " " + std::to_string(records->size()) + "\n";
            for (const std::string& record : *records) input += EscapeLine(record) + "\n";
            coursesSent.insert(job.courseId);
        }
        input += "replay " + std::to_string(job.resultId) + " " + std::to_string(job.courseId) + " " + std::to_string(job.levelId) +
                 " " + job.solution + "\n";
        ++jobsInProcess;
        const auto deadline = Clock::now() + std::chrono::seconds(limits.wallSecondsPerJob);
        std::string line;
        const Child::Read read = child.Write(input) ? child.ReadLine(line, deadline, cancel) : Child::Read::Ended;
        if (read == Child::Read::Cancelled) {
            child.Kill();
            break;
        }
        if (read == Child::Read::TimedOut) {
            child.Kill();
            give(Stopped("the replay took longer than " + std::to_string(limits.wallSecondsPerJob) +
                                       " s and was stopped"));
            continue;
        }
        if (read == Child::Read::Ended) {
            const std::string how = child.Kill();
            // Stopped from outside, as the whole service is on its way down: the program is not
            // to blame, and the replay is left to do again.
            if (child.endSignal == SIGTERM || child.endSignal == SIGINT || child.endSignal == SIGHUP) break;
            give(Stopped("the replay stopped at its bounds: " + how));
            continue;
        }
        std::optional<ReplayVerdict> verdict = ReadVerdict(line, job);
        if (!verdict) {
            child.Kill();
            give(Failed("the replayer answered \"" + line.substr(0, 200) + "\""));
            continue;
        }
        give(std::move(*verdict));
    }
    child.Finish();
    // A broken pipe left its signal pending on this thread: taken here, or unblocking it would
    // end the server.
    const timespec now{0, 0};
    while (sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return verdicts;
}

ReplayWorker::ReplayWorker(SchoolStore& store, Replayer replayer, std::function<Seconds()> now, std::size_t batch)
    : store(store), replayer(std::move(replayer)), now(std::move(now)), batch(batch) {}

ReplayWorker::~ReplayWorker() { Stop(); }

void ReplayWorker::Start() {
    if (thread.joinable()) return;
    stopping = false;
    thread = std::thread([this] { Loop(); });
}

void ReplayWorker::Stop() {
    stopping = true;
    Wake();
    if (thread.joinable()) thread.join();
}

void ReplayWorker::Wake() {
    {
        std::lock_guard lock(mutex);
        wake = true;
    }
    woken.notify_one();
}

Result<std::size_t> ReplayWorker::RunBatch() {
    using R = Result<std::size_t>;
    const Seconds start = now();
    const ReplayLimits& limits = replayer.Limits();
    // The claim is held for two replays' wall-clock bound and renewed as it runs down, and each
    // verdict is stored as it comes: a server that stops gives back what it has not replayed,
    // and one that is killed leaves it to the others within a few minutes.
    const Seconds hold = 2 * static_cast<Seconds>(limits.wallSecondsPerJob) + 60;
    Seconds heldUntil = start + hold;
    auto jobs = store.Claim(batch, start, heldUntil);
    if (!jobs) return R::Failure(jobs.error());
    if (jobs->empty()) return std::size_t{0};
    std::optional<std::string> failure;
    std::size_t recorded = 0;
    const std::vector<ReplayVerdict> verdicts = replayer.Replay(
        *jobs, [this](std::int64_t course) { return store.CourseRecords(course); }, &stopping,
        [&](const ReplayJob& job, const ReplayVerdict& verdict) {
            const Seconds at = now();
            if (Status stored = store.Record(job.resultId, verdict, at); !stored && !failure) failure = stored.error();
            ++recorded;
            if (heldUntil - at > hold / 2 || recorded >= jobs->size()) return;
            std::vector<std::int64_t> rest;
            for (std::size_t i = recorded; i < jobs->size(); ++i) rest.push_back((*jobs)[i].resultId);
            heldUntil = at + hold;
            if (Status renewed = store.Renew(rest, heldUntil); !renewed && !failure) failure = renewed.error();
        });
    if (failure) return R::Failure(*failure);
    std::vector<std::int64_t> left;
    for (std::size_t i = verdicts.size(); i < jobs->size(); ++i) left.push_back((*jobs)[i].resultId);
    if (Status released = store.Release(left); !released) return R::Failure(released.error());
    return verdicts.size();
}

void ReplayWorker::Loop() {
    constexpr auto idleLook = std::chrono::seconds(2);
    while (!stopping) {
        Result<std::size_t> done = RunBatch();
        if (!done) Log::Error("school server: replays: " + done.error());
        if (done && *done > 0) continue;
        std::unique_lock lock(mutex);
        woken.wait_for(lock, idleLook, [this] { return wake || stopping.load(); });
        wake = false;
    }
}

}  // namespace zimbly::school
