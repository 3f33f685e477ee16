#pragma once

// A throwaway PostgreSQL cluster whose data folder lies in `folder` (a small disk, say), made and
// started as scripts/with-postgres does: under root the cluster belongs to `nobody`, and it
// listens on a socket in the folder only. Url() is empty, and WhyNot() says why, when it cannot
// start. The destructor stops it at once.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zimbly::school::testing {

class PostgresOnDisk {
public:
    explicit PostgresOnDisk(const std::filesystem::path& folder) : data(folder / "data") {
        std::error_code error;
        double newest = 0;
        for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", error)) {
            const std::filesystem::path candidate = entry.path() / "bin";
            const double version = std::atof(entry.path().filename().c_str());
            if (std::filesystem::exists(candidate / "initdb") && version > newest) {
                bin = candidate;
                newest = version;
            }
        }
        if (bin.empty()) {
            whyNot = "no PostgreSQL server found (scripts/install-deps installs it)";
            return;
        }
        const std::string owner = "runuser -u nobody -- ";
        if (std::system(("chown nobody '" + folder.string() + "'").c_str()) != 0 ||
            std::system((owner + "'" + (bin / "initdb").string() + "' -D '" + data.string() +
                         "' -U zimbly --auth=trust --no-sync >/dev/null 2>&1")
                            .c_str()) != 0) {
            whyNot = "initdb failed in " + folder.string();
            return;
        }
        if (std::system((owner + "'" + (bin / "pg_ctl").string() + "' -D '" + data.string() + "' -l '" +
                         (folder / "server.log").string() + "' -w -o \"-k " + folder.string() +
                         " -c listen_addresses= -c fsync=off\" start >/dev/null 2>&1")
                            .c_str()) != 0) {
            whyNot = "the PostgreSQL server did not start; see " + (folder / "server.log").string();
            return;
        }
        started = true;
        url = "postgresql://zimbly@/postgres?host=" + folder.string();
    }
    ~PostgresOnDisk() {
        if (started) {
            (void)std::system(("runuser -u nobody -- '" + (bin / "pg_ctl").string() + "' -D '" + data.string() +
                               "' -m immediate stop >/dev/null 2>&1")
                                  .c_str());
        }
    }
    PostgresOnDisk(const PostgresOnDisk&) = delete;
    PostgresOnDisk& operator=(const PostgresOnDisk&) = delete;

    const std::string& Url() const { return url; }
    const std::string& WhyNot() const { return whyNot; }

private:
    std::filesystem::path data, bin;
    std::string url, whyNot;
    bool started = false;
};

}  // namespace zimbly::school::testing
