#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace zimbly {

// Diagnostics for developers, never for the child. Texts quoted by the game's rules are logged
// exactly as quoted, so tests can match them. Safe to call from any thread: entries are written
// one at a time, each whole.
class Log {
public:
    enum class Level { Info, Warning, Error };
    struct Entry {
        Level level;
        std::string message;
    };
    using Sink = std::function<void(const Entry&)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);

    // Replaces where entries go; an empty sink restores the default (standard error). Entries
    // reach the sink one at a time, from whichever thread logs them; a sink must not log itself.
    static void SetSink(Sink sink);
    // Whether entries also go to standard error (on by default; tests and the CLI turn it off).
    static void SetEcho(bool echo);
};

// Collects every entry while it lives, for tests: `LogCapture log; ...; EXPECT_TRUE(log.Contains("x"));`
// Entries may arrive from any thread; the readers see a consistent set.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // A copy of what has been collected so far.
    std::vector<Log::Entry> Entries() const;
    // True when some entry's message contains `text`.
    bool Contains(std::string_view text) const;
    int Count(std::string_view text) const;
    int CountLevel(Log::Level level) const;
    void Clear();

private:
    mutable std::mutex mutex;
    std::vector<Log::Entry> entries;
};

}  // namespace zimbly
