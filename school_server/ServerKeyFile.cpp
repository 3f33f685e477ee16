#include "school_server/ServerKeyFile.h"

#include "engine/FileSystem.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace zimbly::school {

Result<ServerKey> ServerKeyFile::Load(const std::filesystem::path& file) {
    using R = Result<ServerKey>;
    struct stat info {};
    if (::stat(file.c_str(), &info) != 0) {
        return R::Failure("cannot read the private key " + file.string() + ": " + std::strerror(errno));
    }
    if (info.st_mode & (S_IRWXG | S_IRWXO)) {
        return R::Failure("the private key " + file.string() +
                          " can be read by others: make it readable by its owner only (chmod 600)");
    }
    auto pem = ReadFile(file);
    if (!pem) return R::Failure(pem.error());
    auto key = ServerKey::FromPem(*pem);
    if (!key) return R::Failure("the private key " + file.string() + ": " + key.error());
    return key;
}

Status ServerKeyFile::Write(const ServerKey& key, const std::filesystem::path& file) {
    auto pem = key.PrivatePem();
    if (!pem) return Status::Failure(pem.error());
    return WriteOwnerOnly(*pem, file);
}

Status ServerKeyFile::WriteOwnerOnly(std::string_view text, const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0) return Status::Failure("cannot create " + file.string() + ": " + std::strerror(errno));
    bool ok = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok) {
        ::unlink(file.c_str());
        return Status::Failure("cannot write " + file.string());
    }
    return Success();
}

}  // namespace zimbly::school
