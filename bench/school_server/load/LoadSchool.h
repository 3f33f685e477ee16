#pragma once

#include "engine/Result.h"
#include "school_server/Database.h"
#include "school_server/PasswordHasher.h"
#include "school_server/Replayer.h"
#include "school_server/SchoolHttpServer.h"
#include "school_server/SchoolService.h"
#include "school_server/SchoolStore.h"
#include "school_server/ServerKeyFile.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace zimbly::school::load {

// What the school under load is made of. The defaults are those of `zimbly-school-server init`
// and `serve`, so that the figures are the ones a school would see.
struct LoadSchoolSettings {
    std::string backend = "sqlite";  // or "postgresql": the server that ZIMBLY_TEST_POSTGRES_URL names
    int pupils = 200;
    int keyBits = ServerKeyFile::defaultBits;
    int serverThreads = HttpSettings{}.threads;
    int concurrentHashes = ServiceSettings{}.concurrentHashes;
    PasswordHasher::Cost passwordCost = PasswordHasher::Recommended();
    // The replaying program, as serve runs it: every upload replayed in the background.
    std::filesystem::path replayer;
};

struct Pupil {
    std::int64_t id = 0;
    std::string username;
    std::string password;  // as typed on the login screen
};

// A fresh school behind the real server on a loopback port: a new SQLite file in a temporary
// folder (or a new schema on the PostgreSQL server), the built-in courses, a new RSA key, one
// school with one class on the easy course and its pupils, then SchoolService and
// SchoolHttpServer serving on 127.0.0.1 from a thread of their own. Everything is removed again
// when the object goes (the server stops first).
class LoadSchool {
public:
    static constexpr std::int64_t courseId = 2;  // the easy course

    static Result<std::unique_ptr<LoadSchool>> Start(const LoadSchoolSettings& settings);
    ~LoadSchool();
    LoadSchool(const LoadSchool&) = delete;
    LoadSchool& operator=(const LoadSchool&) = delete;

    int Port() const { return port; }
    const std::vector<Pupil>& Pupils() const { return pupils; }
    // The ids of the course's levels, in course order: what uploads name.
    const std::vector<std::string>& LevelIds() const { return levelIds; }
    // The "PublicCertificate" resource the game would be given.
    std::string Certificate() const { return key->PublicCertificate(); }
    const ServerKey& Key() const { return *key; }
    SchoolStore& Store() { return *store; }
    // The service behind the HTTP server, for timing a request without the HTTP around it.
    SchoolService& Service() { return *service; }
    const LoadSchoolSettings& Settings() const { return settings; }
    // How the storage commits, in a few words ("SQLite, WAL, synchronous=FULL, on ext4 at /tmp/x").
    const std::string& StorageDescription() const { return storage; }
    // The temporary folder of the SQLite file; empty on PostgreSQL.
    const std::filesystem::path& Folder() const { return folder; }

private:
    explicit LoadSchool(LoadSchoolSettings settings) : settings(std::move(settings)) {}
    Status Open();
    Status MakePupils(std::int64_t classId);
    Status Serve();
    void DropPostgresSchema();

    LoadSchoolSettings settings;
    std::filesystem::path folder;
    std::string postgresBaseUrl;
    std::string postgresSchema;
    std::string storage;
    std::unique_ptr<Database> db;
    std::unique_ptr<SchoolStore> store;
    std::unique_ptr<ServerKey> key;
    std::optional<ReplayWorker> replays;
    std::unique_ptr<SchoolService> service;
    std::unique_ptr<SchoolHttpServer> server;
    std::thread serving;
    int port = 0;
    std::vector<Pupil> pupils;
    std::vector<std::string> levelIds;
};

}  // namespace zimbly::school::load
