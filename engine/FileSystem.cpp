// POSIX is used directly for WriteFileAtomic: the standard library has no fsync, and durability
// of save files is the point of that function. Emscripten provides the same calls.

#include "engine/FileSystem.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>
#include <vector>

namespace zimbly {

namespace {

std::string Reason(int error) { return std::strerror(error); }

Status Fail(const std::string& what, const std::filesystem::path& path, int error) {
    return Status::Failure(what + " " + path.string() + ": " + Reason(error));
}

// Writes everything, continuing after partial writes and interrupted calls.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

Result<std::string> ReadFile(const std::filesystem::path& path, std::size_t maxBytes) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Result<std::string>::Failure("Cannot open " + path.string() + ": " + Reason(errno));
    auto tooLarge = [&] {
        ::close(fd);
        return Result<std::string>::Failure("Cannot read " + path.string() + ": it is larger than the " +
                                            std::to_string(maxBytes) + " bytes such a file can be");
    };
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<std::uintmax_t>(info.st_size) > maxBytes) {
        return tooLarge();
    }
    std::string content;
    char buffer[65536];
    for (;;) {
        // One byte more than allowed tells a file that is too long from one that just fits.
        const std::size_t room = maxBytes - content.size();
        const std::size_t wanted = room < sizeof buffer ? room + 1 : sizeof buffer;
        ssize_t n = ::read(fd, buffer, wanted);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            int error = errno;
            ::close(fd);
            return Result<std::string>::Failure("Cannot read " + path.string() + ": " + Reason(error));
        }
        content.append(buffer, static_cast<std::size_t>(n));
        if (content.size() > maxBytes) return tooLarge();
    }
    ::close(fd);
    return content;
}

bool FileExists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

Status DeleteFile(const std::filesystem::path& path) {
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) return Fail("Cannot delete", path, errno);
    return Success();
}

namespace {

FileWriteHook& WriteHook() {
    static FileWriteHook hook;
    return hook;
}

}  // namespace

namespace {

struct LastingState {
    std::uint64_t latest = 0;
    // Ended copies, oldest first: every ticket up to `upTo` (and after the one before) ended
    // with `outcome`. Only the last few are kept: a caller asks within seconds of its write.
    std::vector<std::pair<std::uint64_t, Status>> ended;
    // The newest ticket whose record was dropped.
    std::uint64_t forgottenUpTo = 0;
};

LastingState& Lasting() {
    static LastingState state;
    return state;
}

}  // namespace

std::uint64_t LastingWrites::Latest() { return Lasting().latest; }

std::uint64_t LastingWrites::Begin() { return ++Lasting().latest; }

void LastingWrites::Finish(std::uint64_t ticket, Status outcome) {
    auto& ended = Lasting().ended;
    if (!ended.empty() && ticket <= ended.back().first) return;
    ended.emplace_back(ticket, std::move(outcome));
    if (ended.size() > 32) {
        Lasting().forgottenUpTo = ended.front().first;
        ended.erase(ended.begin());
    }
}

std::optional<Status> LastingWrites::Outcome(std::uint64_t ticket) {
    if (ticket == 0) return Success();
    // Long ended, and nobody asked in time: nothing good can be said of it.
    if (ticket <= Lasting().forgottenUpTo) return Status::Failure("the outcome of this write is no longer known");
    for (const auto& [upTo, outcome] : Lasting().ended) {
        if (ticket <= upTo) return outcome;
    }
    return std::nullopt;
}

void LastingWrites::Reset() { Lasting() = LastingState{}; }

FileWriteHook SetFileWriteHook(FileWriteHook hook) {
    FileWriteHook previous = std::move(WriteHook());
    WriteHook() = std::move(hook);
    return previous;
}

Status WriteFileAtomic(const std::filesystem::path& path, std::string_view bytes) {
    std::filesystem::path folder = path.parent_path();
    if (folder.empty()) folder = ".";
    std::string temporary = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkstemp(temporary.data());
    if (fd < 0) return Fail("Cannot create a temporary file beside", path, errno);

    auto abandon = [&](const char* what) {
        int error = errno;
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        return Fail(what, path, error);
    };
    if (!WriteAll(fd, bytes)) return abandon("Cannot write");
    if (::fsync(fd) != 0) return abandon("Cannot flush");
    int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon("Cannot close");
    if (::rename(temporary.c_str(), path.c_str()) != 0) return abandon("Cannot replace");

    // The rename is durable only once the folder's entry is on disk too.
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir < 0) return Fail("Cannot open the folder of", path, errno);
    int synced = ::fsync(dir);
    int error = errno;
    ::close(dir);
    // Some file systems cannot flush a folder (EINVAL); the file itself is flushed already.
    if (synced != 0 && error != EINVAL) return Fail("Cannot flush the folder of", path, error);
    return WriteHook() ? WriteHook()(path) : Success();
}

}  // namespace zimbly
