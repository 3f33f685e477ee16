#include "school_server/Schema.h"

#include <string>

namespace zimbly::school {

namespace {

// Times are whole seconds since 1970 (UTC) in BIGINT columns; flags are 0 or 1. User names are
// stored lower-case, as the game sends them.
const std::vector<Migration> migrations = {
    {1,
     {
         "CREATE TABLE schools ("
         " id {ID},"
         " name TEXT NOT NULL UNIQUE,"
         " created BIGINT NOT NULL)",

         // A course's id is the one its level records carry in their course field.
         "CREATE TABLE courses ("
         " id BIGINT PRIMARY KEY,"
         " name TEXT NOT NULL,"
         " created BIGINT NOT NULL)",

         "CREATE TABLE course_levels ("
         " course_id BIGINT NOT NULL REFERENCES courses(id) ON DELETE CASCADE,"
         " position BIGINT NOT NULL,"
         " level_id BIGINT NOT NULL,"
         " record TEXT NOT NULL,"
         " PRIMARY KEY (course_id, position))",
         "CREATE INDEX course_levels_level ON course_levels (level_id)",

         "CREATE TABLE classes ("
         " id {ID},"
         " school_id BIGINT NOT NULL REFERENCES schools(id),"
         " name TEXT NOT NULL,"
         " course_id BIGINT REFERENCES courses(id) ON DELETE SET NULL,"
         " created BIGINT NOT NULL,"
         " UNIQUE (school_id, name))",

         "CREATE TABLE users ("
         " id {ID},"
         " username TEXT NOT NULL UNIQUE,"
         " role INTEGER NOT NULL,"
         " email TEXT NOT NULL,"
         " forename TEXT NOT NULL,"
         " surname TEXT NOT NULL,"
         " class_id BIGINT REFERENCES classes(id) ON DELETE CASCADE,"
         " school_id BIGINT REFERENCES schools(id),"
         " password_hash TEXT NOT NULL,"
         " registered BIGINT NOT NULL,"
         " last_connection BIGINT,"
         " minutes_played DOUBLE PRECISION NOT NULL DEFAULT 0,"
         " one_star_allowance INTEGER,"
         " last_level BIGINT)",
         "CREATE INDEX users_class ON users (class_id)",

         // The identifier itself is never stored, only its SHA-256: a copy of the database does
         // not let anyone act as a pupil who is logged in.
         "CREATE TABLE sessions ("
         " id_hash TEXT PRIMARY KEY,"
         " user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
         " aes_key TEXT NOT NULL,"
         " aes_iv TEXT NOT NULL,"
         " token TEXT NOT NULL,"
         " created BIGINT NOT NULL,"
         " last_seen BIGINT NOT NULL)",
         "CREATE INDEX sessions_user ON sessions (user_id)",

         // Every upload is kept with its time; the game picks the best of them per level.
         "CREATE TABLE results ("
         " id {ID},"
         " user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
         " level_id BIGINT NOT NULL,"
         " course_id BIGINT NOT NULL,"
         " solution TEXT NOT NULL,"
         " moves BIGINT NOT NULL,"
         " collected BIGINT NOT NULL,"
         " total BIGINT NOT NULL,"
         " score BIGINT NOT NULL,"
         " time_taken DOUBLE PRECISION NOT NULL,"
         " platform TEXT NOT NULL,"
         " version TEXT NOT NULL,"
         " uploaded BIGINT NOT NULL)",
         "CREATE INDEX results_user ON results (user_id, level_id)",

         // Every position saved between levels; users.last_level holds the latest.
         "CREATE TABLE positions ("
         " id {ID},"
         " user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,"
         " level_id BIGINT NOT NULL,"
         " saved BIGINT NOT NULL)",
         "CREATE INDEX positions_user ON positions (user_id)",

         // Failed logins by the name typed, whether or not such an account exists, so that the
         // slowing down tells nothing about which names are real.
         "CREATE TABLE login_failures ("
         " username TEXT PRIMARY KEY,"
         " failures BIGINT NOT NULL,"
         " last_failure BIGINT NOT NULL,"
         " locked_until BIGINT NOT NULL)",

         // The SHA-256 of each key set that opened a session: a game makes a new one for every
         // login, so a second login with the same one is a recorded request played again.
         "CREATE TABLE used_key_sets ("
         " key_hash TEXT PRIMARY KEY,"
         " used BIGINT NOT NULL)",
     }},
    {2,
     {
         // Failed logins by the name typed and the client's address, so that a guesser slows
         // down only the guessing from that address. login_failures is no longer read: the
         // counts it holds lapse with the update.
         "CREATE TABLE login_delays ("
         " username TEXT NOT NULL,"
         " address TEXT NOT NULL,"
         " attempts BIGINT NOT NULL,"
         " last_attempt BIGINT NOT NULL,"
         " PRIMARY KEY (username, address))",
         "CREATE INDEX login_delays_last_attempt ON login_delays (last_attempt)",
     }},
    {3,
     {
         // The SHA-256 of the session and the encrypted request that stored a result: the game
         // sends a retry exactly as the first attempt, so a second copy finds the first here.
         // Results stored before have none (NULLs never clash in a UNIQUE index).
         "ALTER TABLE results ADD COLUMN request_hash TEXT",
         "CREATE UNIQUE INDEX results_request ON results (request_hash)",

         // Counts the changes of the courses' level lists, so that a server process can tell in
         // the statement it reads a session with whether its copy of them is still current.
         "CREATE TABLE catalogue_version (version BIGINT NOT NULL)",
         "INSERT INTO catalogue_version (version) VALUES (1)",
     }},
    {4,
     {
         // The one-star allowance is the class's: NULL leaves each pupil's own (or the game's 1).
         "ALTER TABLE classes ADD COLUMN one_star_allowance INTEGER",
         // A teacher's choice per topic of a course: enabled 1 opens the topic for the class, 0
         // locks it. A topic without a row keeps the flag its course record carries.
         "CREATE TABLE class_topics ("
         " class_id BIGINT NOT NULL REFERENCES classes(id) ON DELETE CASCADE,"
         " course_id BIGINT NOT NULL,"
         " topic_id BIGINT NOT NULL,"
         " enabled INTEGER NOT NULL,"
         " PRIMARY KEY (class_id, course_id, topic_id))",
         // The attempts of one pupil on one level, newest first, for the teachers' pages and for
         // trimming them to the newest few on each upload.
         "CREATE INDEX results_attempts ON results (user_id, level_id, id)",
     }},
    {5,
     {
         // Whether the pupil's guess of where the cat would stop was right (1) or not (0); NULL
         // when they did not guess, as for every result stored before.
         "ALTER TABLE results ADD COLUMN prediction_right INTEGER",
         // A teacher's choice per topic of a course: predict 1 has the class's pupils guess where
         // the cat stops before a level's first run, 0 not. A topic without a row keeps what its
         // course record says (or the game's own choice).
         "CREATE TABLE class_topic_predictions ("
         " class_id BIGINT NOT NULL REFERENCES classes(id) ON DELETE CASCADE,"
         " course_id BIGINT NOT NULL,"
         " topic_id BIGINT NOT NULL,"
         " predict INTEGER NOT NULL,"
         " PRIMARY KEY (class_id, course_id, topic_id))",
     }},
    {6,
     {
         // Whether replaying a result's program on its level gave what the game sent: 'pending'
         // until a server has replayed it (results stored before are replayed too), then
         // 'agrees', 'differs', 'stopped' (the replay ran out of its time or memory) or 'failed'
         // (it could not be played: no such level, a program that does not read). The replay's
         // own figures stand beside the sent ones; replay_note says what stopped or failed it.
         // A server replaying a result holds it until replay_claimed_until, so that a server
         // that stops mid-replay leaves it to the next one.
         "ALTER TABLE results ADD COLUMN replay_state TEXT NOT NULL DEFAULT 'pending'",
         "ALTER TABLE results ADD COLUMN replay_claimed_until BIGINT",
         "ALTER TABLE results ADD COLUMN replay_completed INTEGER",
         "ALTER TABLE results ADD COLUMN replay_moves BIGINT",
         "ALTER TABLE results ADD COLUMN replay_score BIGINT",
         "ALTER TABLE results ADD COLUMN replay_collected BIGINT",
         "ALTER TABLE results ADD COLUMN replay_note TEXT",
         "ALTER TABLE results ADD COLUMN replayed BIGINT",
         "CREATE INDEX results_replay ON results (replay_state, id)",
     }},
};

std::string ForDialect(std::string_view statement, std::string_view dialect) {
    constexpr std::string_view idToken = "{ID}";
    const std::string_view id = dialect == "postgresql" ? "BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"
                                                        : "INTEGER PRIMARY KEY AUTOINCREMENT";
    std::string out(statement);
    for (std::size_t at = out.find(idToken); at != std::string::npos; at = out.find(idToken, at + id.size())) {
        out.replace(at, idToken.size(), id);
    }
    return out;
}

Result<int> ReadVersion(SqlConnection& sql) {
    auto rows = sql.Query("SELECT version FROM schema_version");
    if (!rows) return Result<int>::Failure(rows.error());
    return rows->empty() ? 0 : static_cast<int>(rows->front().Int(0));
}

}  // namespace

std::span<const Migration> SchemaMigrations() { return migrations; }

int LatestSchemaVersion() { return migrations.back().version; }

Status Migrate(Database& db) { return Migrate(db, migrations); }

Status Migrate(Database& db, std::span<const Migration> steps) {
    const int latest = steps.empty() ? 0 : steps.back().version;
    return db.Transaction(Database::Kind::Write, [&](SqlConnection& sql) -> Status {
        if (db.Dialect() == "postgresql") {
            // Two servers starting on a new database at once: the second waits here, then finds
            // the tables made. The number is the server's own lock, arbitrary but fixed.
            if (auto locked = sql.Query("SELECT pg_advisory_xact_lock(7305921)"); !locked) {
                return Status::Failure(locked.error());
            }
        }
        if (auto made = sql.Query("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)"); !made) {
            return Status::Failure(made.error());
        }
        auto current = ReadVersion(sql);
        if (!current) return Status::Failure(current.error());
        if (*current > latest) {
            return Status::Failure("the database has schema version " + std::to_string(*current) +
                                   ", newer than this server knows (" + std::to_string(latest) +
                                   "): run a newer zimbly-school-server");
        }
        if (*current == latest) return Success();
        for (const Migration& step : steps) {
            if (step.version <= *current) continue;
            for (std::string_view statement : step.statements) {
                if (auto done = sql.Query(ForDialect(statement, db.Dialect())); !done) {
                    return Status::Failure("schema step " + std::to_string(step.version) + ": " + done.error());
                }
            }
        }
        auto cleared = sql.Query("DELETE FROM schema_version");
        if (!cleared) return Status::Failure(cleared.error());
        auto written = sql.Query("INSERT INTO schema_version (version) VALUES (?)", {std::int64_t{latest}});
        if (!written) return Status::Failure(written.error());
        return Success();
    });
}

Result<int> SchemaVersion(Database& db) {
    int version = 0;
    Status status = db.Transaction(Database::Kind::Read, [&](SqlConnection& sql) -> Status {
        auto exists = sql.Query(db.Dialect() == "postgresql"
                                    ? "SELECT 1 FROM information_schema.tables WHERE table_name = 'schema_version'"
                                      " AND table_schema = current_schema()"
                                    : "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'schema_version'");
        if (!exists) return Status::Failure(exists.error());
        if (exists->empty()) return Success();
        auto read = ReadVersion(sql);
        if (!read) return Status::Failure(read.error());
        version = *read;
        return Success();
    });
    if (!status) return Result<int>::Failure(status.error());
    return version;
}

}  // namespace zimbly::school
