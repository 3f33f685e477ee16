#include "engine/Log.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace zimbly {

namespace {

// The school server logs from its pool threads while its main thread may change the sink: one
// lock keeps each entry whole, on standard error and in the sink, and keeps a sink from being
// replaced (and its owner gone) while an entry is in it.
struct LogState {
    std::mutex mutex;
    Log::Sink sink;
    bool echo = true;
};

LogState& State() {
    static LogState state;
    return state;
}

const char* LevelName(Log::Level level) {
    switch (level) {
        case Log::Level::Info: return "info";
        case Log::Level::Warning: return "warning";
        case Log::Level::Error: return "error";
    }
    return "?";
}

void Write(Log::Level level, std::string_view message) {
    Log::Entry entry{level, std::string(message)};
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    if (state.echo) {
        std::fprintf(stderr, "[%s] %s\n", LevelName(level), entry.message.c_str());
    }
    if (state.sink) {
        state.sink(entry);
    }
}

}  // namespace

void Log::Info(std::string_view message) { Write(Level::Info, message); }
void Log::Warning(std::string_view message) { Write(Level::Warning, message); }
void Log::Error(std::string_view message) { Write(Level::Error, message); }
void Log::SetSink(Sink sink) {
    LogState& state = State();
    // The old sink is destroyed outside the lock, in case it owns something that logs on its way.
    Sink old;
    std::lock_guard lock(state.mutex);
    old = std::exchange(state.sink, std::move(sink));
}

void Log::SetEcho(bool echo) {
    LogState& state = State();
    std::lock_guard lock(state.mutex);
    state.echo = echo;
}

LogCapture::LogCapture() {
    Log::SetSink([this](const Log::Entry& entry) {
        std::lock_guard lock(mutex);
        entries.push_back(entry);
    });
}

LogCapture::~LogCapture() { Log::SetSink(nullptr); }

std::vector<Log::Entry> LogCapture::Entries() const {
    std::lock_guard lock(mutex);
    return entries;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex);
    entries.clear();
}

bool LogCapture::Contains(std::string_view text) const { return Count(text) > 0; }

int LogCapture::Count(std::string_view text) const {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const auto& e : entries) {
        if (e.message.find(text) != std::string::npos) ++n;
    }
    return n;
}

int LogCapture::CountLevel(Log::Level level) const {
    std::lock_guard lock(mutex);
    int n = 0;
    for (const auto& e : entries) {
        if (e.level == level) ++n;
    }
    return n;
}

}  // namespace zimbly
