#include "school_server/SqliteDatabase.h"

#include <sqlite3.h>

#include <string>
#include <unordered_map>

namespace zimbly::school {

namespace {

Status Failure(sqlite3* db, std::string_view what) {
    return Status::Failure("SQLite: " + std::string(what) + ": " + sqlite3_errmsg(db));
}

Status Execute(sqlite3* db, const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : sqlite3_errmsg(db);
        sqlite3_free(message);
        return Status::Failure("SQLite: " + std::string(sql) + ": " + text);
    }
    return Success();
}

}  // namespace

// One handle on the file with the statements it has prepared: the server runs the same few
// statements over and over, and preparing one costs more than running it.
class SqliteDatabase::Connection final : public SqlConnection {
public:
    static constexpr std::size_t keptStatements = 256;

    explicit Connection(sqlite3* db) : db(db) {}
    ~Connection() override {
        for (auto& [text, statement] : statements) sqlite3_finalize(statement);
        sqlite3_close(db);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* Handle() const { return db; }

    // Opens the file (creating it for the writer) with the settings every connection needs.
    static Result<std::unique_ptr<Connection>> Open(const std::string& path, bool reader) {
        using R = Result<std::unique_ptr<Connection>>;
        sqlite3* db = nullptr;
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db, flags, nullptr) != SQLITE_OK) {
            std::string message = db ? sqlite3_errmsg(db) : "out of memory";
            sqlite3_close(db);
            return R::Failure("SQLite: cannot open " + path + ": " + message);
        }
        auto connection = std::make_unique<Connection>(db);
        sqlite3_busy_timeout(db, busyTimeoutMilliseconds);
        sqlite3_extended_result_codes(db, 1);
        // WAL lets readers go on while one writer commits; FULL syncs the log at every commit,
        // which is what makes "the server answered success" mean "the result is on disk". A
        // reader refuses to write, so that a write can never bypass the group commit.
        std::vector<const char*> pragmas = {"PRAGMA synchronous=FULL", "PRAGMA foreign_keys=ON"};
        if (reader) {
            pragmas.push_back("PRAGMA query_only=ON");
        } else {
            pragmas.insert(pragmas.begin(), "PRAGMA journal_mode=WAL");
        }
        for (const char* pragma : pragmas) {
            if (Status status = Execute(db, pragma); !status) return R::Failure(status.error());
        }
        return connection;
    }

    Result<SqlRows> Query(std::string_view sql, std::span<const SqlValue> params) override {
        auto prepared = Prepare(sql);
        if (!prepared) return Result<SqlRows>::Failure(prepared.error());
        sqlite3_stmt* statement = *prepared;
        // The statement is reset on every path out, so that it holds no lock and no values.
        struct Reset {
            sqlite3_stmt* statement;
            ~Reset() {
                sqlite3_reset(statement);
                sqlite3_clear_bindings(statement);
            }
        } reset{statement};
        if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(statement)) {
            return Result<SqlRows>::Failure("SQLite: the statement takes " +
                                            std::to_string(sqlite3_bind_parameter_count(statement)) +
                                            " parameters, " + std::to_string(params.size()) + " given");
        }
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int index = static_cast<int>(i) + 1;
            int rc = SQLITE_OK;
            if (std::holds_alternative<std::nullptr_t>(params[i])) {
                rc = sqlite3_bind_null(statement, index);
            } else if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
                rc = sqlite3_bind_int64(statement, index, *n);
            } else if (const auto* d = std::get_if<double>(&params[i])) {
                rc = sqlite3_bind_double(statement, index, *d);
            } else {
                const std::string& text = std::get<std::string>(params[i]);
                rc = sqlite3_bind_text64(statement, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
            }
            if (rc != SQLITE_OK) return Result<SqlRows>::Failure(Failure(db, "bind").error());
        }

        SqlRows rows;
        for (;;) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) return Result<SqlRows>::Failure(Failure(db, "step").error());
            SqlRow row;
            const int columns = sqlite3_column_count(statement);
            row.values.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                    case SQLITE_NULL: row.values.emplace_back(nullptr); break;
                    case SQLITE_INTEGER: row.values.emplace_back(std::int64_t{sqlite3_column_int64(statement, c)}); break;
                    case SQLITE_FLOAT: row.values.emplace_back(sqlite3_column_double(statement, c)); break;
                    default: {
                        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                        const int bytes = sqlite3_column_bytes(statement, c);
                        row.values.emplace_back(std::string(text ? text : "", static_cast<std::size_t>(bytes)));
                    }
                }
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }

private:
    Result<sqlite3_stmt*> Prepare(std::string_view sql) {
        const std::string key(sql);
        if (auto found = statements.find(key); found != statements.end()) return found->second;
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &statement,
                               nullptr) != SQLITE_OK) {
            return Result<sqlite3_stmt*>::Failure(Failure(db, "prepare").error());
        }
        if (!statement) return Result<sqlite3_stmt*>::Failure("SQLite: prepare: the text holds no statement");
        // The texts are the program's own, so they are few; a bound keeps a mistake from growing.
        if (statements.size() >= keptStatements) {
            for (auto& [text, kept] : statements) sqlite3_finalize(kept);
            statements.clear();
        }
        statements.emplace(key, statement);
        return statement;
    }

    sqlite3* db;
    std::unordered_map<std::string, sqlite3_stmt*> statements;
};

// A write transaction waiting to be committed, and what came of it.
struct SqliteDatabase::Waiting {
    const Work* work = nullptr;
    Status status = Success();
    bool done = false;
};

SqliteDatabase::SqliteDatabase(std::string path) : path(std::move(path)) {}

Result<std::unique_ptr<SqliteDatabase>> SqliteDatabase::Open(const std::string& path) {
    using R = Result<std::unique_ptr<SqliteDatabase>>;
    std::unique_ptr<SqliteDatabase> database(new SqliteDatabase(path));
    auto writer = Connection::Open(path, false);
    if (!writer) return R::Failure(writer.error());
    database->writer = std::move(*writer);
    auto checkpointing = Connection::Open(path, false);
    if (!checkpointing) return R::Failure(checkpointing.error());
    // The hook takes the place of SQLite's automatic checkpoint in the writer's commit.
    sqlite3_wal_hook(database->writer->Handle(), &SqliteDatabase::LogGrew, database.get());
    database->checkpointer = std::thread(&SqliteDatabase::Checkpoints, database.get(), std::move(*checkpointing));
    return database;
}

SqliteDatabase::~SqliteDatabase() {
    {
        std::lock_guard lock(checkpointMutex);
        stopping = true;
    }
    checkpointDue.notify_one();
    if (checkpointer.joinable()) checkpointer.join();
}

int SqliteDatabase::LogGrew(void* self, sqlite3*, const char*, int pages) {
    auto* database = static_cast<SqliteDatabase*>(self);
    {
        std::lock_guard lock(database->checkpointMutex);
        database->logPages = pages;
    }
    if (pages >= checkpointPages) database->checkpointDue.notify_one();
    return SQLITE_OK;
}

void SqliteDatabase::Checkpoints(std::unique_ptr<Connection> connection) {
    std::unique_lock lock(checkpointMutex);
    for (;;) {
        checkpointDue.wait(lock, [&] { return stopping || logPages >= checkpointPages; });
        if (stopping) return;
        logPages = 0;
        lock.unlock();
        // PASSIVE copies what no reader still needs and never makes a writer wait; the rest is
        // copied at a later round.
        (void)sqlite3_wal_checkpoint_v2(connection->Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        lock.lock();
    }
}

Status SqliteDatabase::Transaction(Kind kind, const Work& work) {
    return kind == Kind::Write ? Write(work) : Read(work);
}

Status SqliteDatabase::Read(const Work& work) {
    std::unique_ptr<Connection> reader;
    {
        std::lock_guard lock(readMutex);
        if (!idleReaders.empty()) {
            reader = std::move(idleReaders.back());
            idleReaders.pop_back();
        }
    }
    if (!reader) {
        auto opened = Connection::Open(path, true);
        if (!opened) return Status::Failure(opened.error());
        reader = std::move(*opened);
    }
    sqlite3* db = reader->Handle();
    Status status = Execute(db, "BEGIN DEFERRED");
    if (status) {
        status = work(*reader);
        if (status) status = Execute(db, "COMMIT");
        if (!sqlite3_get_autocommit(db)) (void)Execute(db, "ROLLBACK");
    }
    std::lock_guard lock(readMutex);
    idleReaders.push_back(std::move(reader));
    return status;
}

Status SqliteDatabase::Write(const Work& work) {
    Waiting mine;
    mine.work = &work;
    std::unique_lock lock(writeMutex);
    waiting.push_back(&mine);
    while (!mine.done) {
        if (committing) {
            written.wait(lock);
            continue;
        }
        // No commit is running: this caller commits whatever is waiting, its own work among it
        // unless the batch is full, in which case it leads the next one too.
        committing = true;
        std::vector<Waiting*> batch;
        while (!waiting.empty() && batch.size() < maximumBatch) {
            batch.push_back(waiting.front());
            waiting.pop_front();
        }
        lock.unlock();
        CommitTogether(batch);
        lock.lock();
        for (Waiting* w : batch) w->done = true;
        committing = false;
        written.notify_all();
    }
    return mine.status;
}

void SqliteDatabase::CommitTogether(const std::vector<Waiting*>& batch) {
    sqlite3* db = writer->Handle();
    // A writer takes the write lock at BEGIN: a deferred transaction that upgrades later can
    // fail at once with SQLITE_BUSY, without the busy time-out, when another process writes.
    Status begun = Execute(db, "BEGIN IMMEDIATE");
    std::vector<Waiting*> inTransaction;  // the works done so far that the COMMIT will keep
    for (Waiting* w : batch) {
        if (!begun) {
            w->status = begun;
            continue;
        }
        if (Status saved = Execute(db, "SAVEPOINT work"); !saved) {
            w->status = saved;
            continue;
        }
        Status status = (*w->work)(*writer);
        if (sqlite3_get_autocommit(db)) {
            // Some errors (a full disk, an I/O error) make SQLite roll back the whole transaction:
            // the works before this one are gone with it. They fail; the rest get a new one.
            const Status lost = Status::Failure("SQLite rolled the transaction back" +
                                                (status ? std::string() : ": " + status.error()));
            w->status = status ? lost : status;
            for (Waiting* earlier : inTransaction) earlier->status = lost;
            inTransaction.clear();
            begun = Execute(db, "BEGIN IMMEDIATE");
            continue;
        }
        if (status) status = Execute(db, "RELEASE work");
        if (!status) {
            (void)Execute(db, "ROLLBACK TO work");
            (void)Execute(db, "RELEASE work");
            w->status = status;
            continue;
        }
        w->status = Success();
        inTransaction.push_back(w);
    }
    if (!begun) return;
    if (Status committed = Execute(db, "COMMIT"); !committed) {
        for (Waiting* w : inTransaction) w->status = committed;
    }
    // After a failed COMMIT SQLite may already have rolled back; a second ROLLBACK then only
    // reports that no transaction is open.
    if (!sqlite3_get_autocommit(db)) (void)Execute(db, "ROLLBACK");
}

}  // namespace zimbly::school
