/*
 * Builds a complete school in throwaway storage, serves it on loopback and takes it down again.
 * Start runs its steps in a fixed order: storage and tables, built-in courses, school, class and
 * pupils, then the server key and last the service with its HTTP server. Each step uses what the
 * earlier ones left in the object, so the first failure ends the start, and the destructor of the
 * half-built object clears what exists by then. The destructor works the other way round: it stops
 * the threads before it releases what they use, and the storage goes last.
 */
#include "bench/school_server/load/LoadSchool.h"

#include "school_server/AdminCommands.h"
#include "school_server/BuiltinCourses.h"
#include "school_server/PostgresDatabase.h"
#include "school_server/Schema.h"

#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace zimbly::school::load {

namespace {

constexpr const char* postgresUrlVariable = "ZIMBLY_TEST_POSTGRES_URL";

// Keeps the error of a statement that is run only for its effect and drops its rows, so that it
// fits a transaction body returning a Status.
Status FromQuery(const Result<SqlRows>& rows) { return rows ? Success() : Status::Failure(rows.error()); }

// A commit that does not reach a disk makes a write-bound figure meaningless, so the kind of
// file system the SQLite file lives on is printed with the figures.
std::string FileSystemOf(const std::filesystem::path& path) {
    struct statfs info {};
    if (::statfs(path.c_str(), &info) != 0) return "an unknown file system";
    // f_type is a signed type on common platforms, and 0x9123683E does not fit a signed 32-bit
    // value; the cast keeps the comparison with the case labels unsigned.
    switch (static_cast<unsigned long>(info.f_type)) {
        case 0xEF53: return "ext4";
        case 0x58465342: return "xfs";
        case 0x9123683E: return "btrfs";
        case 0x01021994: return "tmpfs (in memory: commits are not flushed to a disk)";
        case 0x794C7630: return "overlayfs";
        default: {
            // The fixed text takes 19 characters and a 64-bit value at most 16 hex digits, so 48
            // bytes hold the longest result with its terminator.
            char text[48];
            std::snprintf(text, sizeof text, "file system type 0x%lx", static_cast<unsigned long>(info.f_type));
            return text;
        }
    }
}

}  // namespace

Result<std::unique_ptr<LoadSchool>> LoadSchool::Start(const LoadSchoolSettings& settings) {
    using R = Result<std::unique_ptr<LoadSchool>>;
    // The constructor is private, so std::make_unique cannot reach it. From here the pointer owns
    // the object, and each early return below runs the destructor on whatever has been built.
    std::unique_ptr<LoadSchool> school(new LoadSchool(settings));
    if (Status opened = school->Open(); !opened) return R::Failure(opened.error());

    SchoolStore& store = *school->store;
    const Seconds now = SystemNow();
    if (auto installed = InstallBuiltinCourses(store, now); !installed) return R::Failure(installed.error());
    auto course = store.GetCourse(courseId);
    // A failed query and a course that does not exist are both refused here, because the class
    // below is added with this course id.
    if (!course || !course->has_value()) return R::Failure("the built-in easy course is missing");
    Status listed = store.Db().Transaction(Database::Kind::Read, [&](SqlConnection& sql) -> Status {
        auto rows = sql.Query("SELECT level_id FROM course_levels WHERE course_id = ? ORDER BY position", {courseId});
        if (!rows) return Status::Failure(rows.error());
        for (const SqlRow& row : *rows) school->levelIds.push_back(std::to_string(row.Int(0)));
        return Success();
    });
    if (!listed) return R::Failure(listed.error());
    if (school->levelIds.empty()) return R::Failure("the easy course has no levels");

    auto schoolId = store.AddSchool("Load School", now);
    if (!schoolId) return R::Failure(schoolId.error());
    auto classId = store.AddClass(*schoolId, "Class 1", courseId, now);
    if (!classId) return R::Failure(classId.error());
    if (Status made = school->MakePupils(*classId); !made) return R::Failure(made.error());

    auto key = ServerKey::Generate(settings.keyBits);
    if (!key) return R::Failure(key.error());
    // Serve dereferences `key`, so the key has to be in place before that call.
    school->key = std::make_unique<ServerKey>(std::move(*key));
    if (Status served = school->Serve(); !served) return R::Failure(served.error());
    return school;
}

// Works out `location` for the chosen backend, then opens, migrates and wraps the database in the
// same way for both. `folder` or `postgresSchema` is set before anything of that name is created,
// which is how the destructor knows what to remove after a failure halfway.
Status LoadSchool::Open() {
    std::string location;
    if (settings.backend == "sqlite") {
        folder = std::filesystem::temp_directory_path() / ("zimbly_school_load_" + std::to_string(::getpid()));
        std::error_code error;
        // Process ids are used again over time, so a folder of this name may be left from an
        // earlier run; its old database must not become part of a fresh school.
        std::filesystem::remove_all(folder, error);
        std::filesystem::create_directories(folder, error);
        if (error) return Status::Failure("cannot create " + folder.string() + ": " + error.message());
        location = (folder / "school.db").string();
        storage = "SQLite, WAL, synchronous=FULL, on " + FileSystemOf(folder) + " at " + folder.string();
    } else if (settings.backend == "postgresql") {
        const char* url = std::getenv(postgresUrlVariable);
        // A variable that is set but empty counts as not set.
        if (!url || !*url) {
            return Status::Failure(std::string("no PostgreSQL server: set ") + postgresUrlVariable +
                                   " (scripts/with-postgres does)");
        }
        // A schema of its own on that server, named by the process so that two runs never meet.
        postgresBaseUrl = url;
        postgresSchema = "zimbly_load_" + std::to_string(::getpid());
        auto admin = Database::Open(postgresBaseUrl);
        if (!admin) return Status::Failure("cannot reach the PostgreSQL server: " + admin.error());
        std::string settingsText;
        Status made = (*admin)->Transaction(Database::Kind::Write, [&](SqlConnection& sql) -> Status {
            if (Status dropped = FromQuery(sql.Query("DROP SCHEMA IF EXISTS " + postgresSchema + " CASCADE")); !dropped) {
                return dropped;
            }
            if (Status created = FromQuery(sql.Query("CREATE SCHEMA " + postgresSchema)); !created) return created;
            // Whether a commit waits for the disk decides what the upload figure means.
            for (const char* name : {"fsync", "synchronous_commit", "server_version"}) {
                auto shown = sql.Query(std::string("SHOW ") + name);
                if (shown && !shown->empty()) {
                    settingsText += std::string(settingsText.empty() ? "" : ", ") + name + "=" + shown->front().Text(0);
                }
            }
            return Success();
        });
        if (!made) return Status::Failure(made.error());
        // A base URL that already carries a query is continued with "&", since a second "?" would
        // not start a new one. "%3D" is an encoded "=" inside the value of `options`: for process
        // 123 each session gets -csearch_path=zimbly_load_123, so unqualified table names resolve
        // in this run's own schema.
        const std::string separator = postgresBaseUrl.find('?') == std::string::npos ? "?" : "&";
        location = postgresBaseUrl + separator + "options=-csearch_path%3D" + postgresSchema;
        storage = "PostgreSQL (" + settingsText + "), " + "a pool of connections that grows to the request threads (at most " + std::to_string(PostgresDatabase::maximumConnections) + ")";
    } else {
        return Status::Failure("unknown backend \"" + settings.backend + "\" (sqlite or postgresql)");
    }

    auto opened = Database::Open(location);
    if (!opened) return Status::Failure(opened.error());
    db = std::move(*opened);
    if (Status migrated = Migrate(*db); !migrated) return migrated;
    store = std::make_unique<SchoolStore>(*db);
    return Success();
}

// Each pupil gets a password of its own, hashed as `add-pupil` hashes it. The hashes are the
// slow part (each takes the password cost's memory for a moment), so a few threads share them.
Status LoadSchool::MakePupils(std::int64_t classId) {
    // hardware_concurrency may return 0 when the number is unknown, which the clamp turns into one
    // thread. The upper end bounds memory: at 64 MiB a hash, 8 threads hold 512 MiB at once.
    const int hashThreads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 8);
    PasswordHasher hasher(hashThreads, settings.passwordCost);
    std::vector<User> users(static_cast<std::size_t>(settings.pupils));
    // Both vectors have their full size before a thread starts, so nothing is reallocated and each
    // thread writes only the elements whose index it drew. Only `failure` is shared and needs the
    // mutex.
    pupils.resize(users.size());
    std::atomic<std::size_t> next{0};
    std::mutex failureMutex;
    std::string failure;
    auto work = [&] {
        // The atomic counter gives out each index once, whichever thread is free; a thread ends
        // when it draws an index past the end.
        for (std::size_t i = next++; i < users.size(); i = next++) {
            Pupil& pupil = pupils[i];
            pupil.username = "pupil" + std::to_string(i + 1);
            pupil.password = "pass" + std::to_string(i + 1) + "word";
            // The hash covers ClientForm of the password, the form MeasureSingleCosts passes to
            // Verify. A hash of the password as typed would not match it.
            auto hash = hasher.Hash(PasswordHasher::ClientForm(pupil.password));
            if (!hash) {
                std::lock_guard lock(failureMutex);
                failure = hash.error();
                // Ends this thread only. The others carry on with the remaining pupils, and the
                // failure is returned after the join.
                return;
            }
            User& user = users[i];
            user.username = pupil.username;
            user.role = Role::Student;
            user.forename = "Pupil";
            user.surname = std::to_string(i + 1);
            user.classId = classId;
            user.passwordHash = std::move(*hash);
            user.registered = SystemNow();
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < hashThreads; ++t) threads.emplace_back(work);
    for (std::thread& thread : threads) thread.join();
    if (!failure.empty()) return Status::Failure(failure);

    for (std::size_t i = 0; i < users.size(); ++i) {
        // Rows are added on one thread, in index order and after all hashes exist, so pupils[i]
        // receives the id of the user made from the same index.
        auto id = store->AddUser(users[i]);
        if (!id) return Status::Failure(id.error());
        pupils[i].id = *id;
    }
    return Success();
}

Status LoadSchool::Serve() {
    ServiceSettings serviceSettings;
    serviceSettings.passwordCost = settings.passwordCost;
    serviceSettings.concurrentHashes = settings.concurrentHashes;
    serviceSettings.now = SystemNow;
    if (!settings.replayer.empty()) {
        // Without a replayer path `replays` stays empty and resultStored is left unset. With one,
        // the worker exists and is started before the service, so the first stored result already
        // has something to wake.
        replays.emplace(*store, Replayer(settings.replayer), SystemNow);
        serviceSettings.resultStored = [this] { replays->Wake(); };
        replays->Start();
    }
    service = std::make_unique<SchoolService>(*store, *key, serviceSettings);
    HttpSettings http;
    http.bind = "127.0.0.1";
    // Port 0 lets the system choose a free port, which Bind returns, so that runs side by side do
    // not compete for one number.
    http.port = 0;
    http.threads = settings.serverThreads;
    server = std::make_unique<SchoolHttpServer>(*service, http);
    // Binding is done here and not on the serving thread, so that a failure reaches the caller of
    // Start and the port is known before a client asks for it.
    auto bound = server->Bind();
    if (!bound) return Status::Failure(bound.error());
    port = *bound;
    serving = std::thread([this] { server->Serve(); });
    return Success();
}

// Opens a connection of its own from the base URL, because `db` is already closed when the
// destructor calls this. An empty name means that no schema was chosen. A failure is dropped, as a
// destructor has nobody to report it to.
void LoadSchool::DropPostgresSchema() {
    if (postgresSchema.empty()) return;
    if (auto admin = Database::Open(postgresBaseUrl)) {
        (void)(*admin)->Transaction(Database::Kind::Write, [&](SqlConnection& sql) -> Status {
            return FromQuery(sql.Query("DROP SCHEMA IF EXISTS " + postgresSchema + " CASCADE"));
        });
    }
}

// Also runs after a start that failed at any step, so each member is tested before use. The join
// relies on Stop to end server->Serve(). `replays` is destroyed with the members, after this body
// and thus after the store, so its worker has to be stopped before store.reset().
LoadSchool::~LoadSchool() {
    if (server) server->Stop();
    if (serving.joinable()) serving.join();
    if (replays) replays->Stop();
    server.reset();
    service.reset();
    store.reset();
    db.reset();
    DropPostgresSchema();
    // The folder goes only after `db` is closed, as the database file lies in it.
    if (!folder.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
}

}  // namespace zimbly::school::load
