#pragma once

// A file system of a few hundred kilobytes for the tests of a full disk: a tmpfs mounted on a
// folder of its own, so tests running at the same time never share a mount point. Mounting
// needs root (as in CI); elsewhere Mounted() is false and WhyNot() says why, for GTEST_SKIP.
// The destructor unmounts, so a test that fails half-way leaves no mount behind: keep the disk
// in a std::optional member and reset it in TearDown, before anything that used it goes.

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

namespace zimbly::testing {

class SmallDisk {
public:
    explicit SmallDisk(std::size_t bytes = 256 * 1024) {
        if (::geteuid() != 0) {
            whyNot = "a full disk is made with a small tmpfs, which only root can mount";
            return;
        }
        std::string pattern = (std::filesystem::temp_directory_path() / "zimbly-small-disk-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) {
            whyNot = std::string("no folder to mount on: ") + std::strerror(errno);
            return;
        }
        folder = pattern;
        const std::string options = "size=" + std::to_string(bytes) + ",mode=0777";
        if (::mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0) {
            whyNot = "cannot mount a tmpfs on " + folder.string() + ": " + std::strerror(errno);
            return;
        }
        mounted = true;
    }
    ~SmallDisk() {
        if (mounted && ::umount2(folder.c_str(), 0) != 0) ::umount2(folder.c_str(), MNT_DETACH);
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove(folder, ignored);
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Mounted() const { return mounted; }
    const std::string& WhyNot() const { return whyNot; }
    const std::filesystem::path& Path() const { return folder; }

    // Takes every free byte with a file of its own; true once a write was refused for want of
    // space. Free() gives the room back.
    bool Fill() {
        std::ofstream filler(Filler(), std::ios::binary | std::ios::app);
        const std::string block(4096, 'x');
        for (int i = 0; i < 100000 && filler; ++i) filler.write(block.data(), static_cast<std::streamsize>(block.size())).flush();
        // A last byte at a time, for the room a block did not fit in.
        if (filler.fail()) {
            filler.close();
            std::ofstream tail(Filler(), std::ios::binary | std::ios::app);
            while (tail.put('x').flush()) {
            }
            return true;
        }
        return false;
    }
    void Free() {
        std::error_code ignored;
        std::filesystem::remove(Filler(), ignored);
    }
    // The files the disk holds besides the filler, to show that a failed write left nothing.
    std::size_t FileCount() const {
        std::size_t count = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
            if (entry.is_regular_file() && entry.path() != Filler()) ++count;
        }
        return count;
    }

private:
    std::filesystem::path Filler() const { return folder / ".filler"; }

    std::filesystem::path folder;
    std::string whyNot;
    bool mounted = false;
};

}  // namespace zimbly::testing
