#pragma once

#include "bench/school_server/load/LoadClient.h"
#include "engine/Result.h"
#include "school_server/Database.h"

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace zimbly::campaign {

// A school made as its technician would (`zimbly-school-server init`, add-school, add-class on
// the easy course, add-pupil pupil1 to pupilN with the passwords pass1word to passNword) in a new
// temporary folder, on SQLite there or on the PostgreSQL server that ZIMBLY_TEST_POSTGRES_URL
// names. The folder is removed when the object goes.
struct CampaignSchool {
    std::filesystem::path folder;
    std::string database;  // what `serve --database` takes
    std::vector<std::string> levelIds;
    school::load::LoadTarget target;  // the port is chosen by Make
    std::unique_ptr<school::Database> db;

    // `hashed`: the pupils' passwords stored at the server's own cost rather than the least one.
    static Result<std::unique_ptr<CampaignSchool>> Make(const std::string& backend, int pupils, bool hashed);
    ~CampaignSchool();
    std::string Username(int pupil) const { return "pupil" + std::to_string(pupil); }
    std::string Password(int pupil) const { return "pass" + std::to_string(pupil) + "word"; }
    // The marks (version fields) of the stored results that match the SQL pattern.
    Result<std::vector<std::string>> StoredMarks(const std::string& likePattern);
};

// The server program `serve` on the school, on loopback without TLS, its output thrown away.
class ServerProcess {
public:
    ServerProcess(std::string program, const CampaignSchool& school) : program(std::move(program)), school(school) {}
    ~ServerProcess() { End(15); }
    // Starts the server and waits until it answers (up to ten seconds).
    bool Start();
    void End(int signal);
    pid_t Pid() const { return pid; }

private:
    std::string program;
    const CampaignSchool& school;
    pid_t pid = -1;
};

int GameKills(long kills, unsigned seed);
int ServerKills(const std::string& backend, long kills, unsigned seed, const std::string& program);
int Soak(const std::string& backend, int pupils, double seconds, unsigned seed, const std::string& program);

}  // namespace zimbly::campaign
