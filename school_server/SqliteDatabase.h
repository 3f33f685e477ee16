#pragma once

#include "school_server/Database.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;

namespace zimbly::school {

// One SQLite file in write-ahead-log mode with synchronous=FULL, so that a committed transaction
// survives a crash or a power cut, and a busy time-out, so that several server processes on one
// file wait for each other instead of failing. Foreign keys are enforced.
//
// Writes go through one connection. Write transactions that arrive while another commits wait,
// and the next of them to run commits all that are waiting together, each in a savepoint of
// its own (group commit): one sync of the log for many requests, and each caller returns only
// once its own work is on disk. A work that fails rolls back to its savepoint and leaves the
// others alone. Reads run on connections of their own, as many at once as there are callers,
// and see every commit that has returned. The log is copied back into the file (checkpointed)
// by a thread of its own, so that no request waits for that.
class SqliteDatabase final : public Database {
public:
    static constexpr int busyTimeoutMilliseconds = 10000;
    // Most write transactions committed together; more wait for the next commit.
    static constexpr std::size_t maximumBatch = 128;
    // Pages in the log from which the checkpoint thread copies it back (SQLite's own default).
    static constexpr int checkpointPages = 1000;

    // Creates the file when it does not exist yet.
    static Result<std::unique_ptr<SqliteDatabase>> Open(const std::string& path);
    ~SqliteDatabase() override;

    std::string_view Dialect() const override { return "sqlite"; }
    Status Transaction(Kind kind, const Work& work) override;

private:
    class Connection;
    struct Waiting;

    explicit SqliteDatabase(std::string path);
    Status Write(const Work& work);
    Status Read(const Work& work);
    void CommitTogether(const std::vector<Waiting*>& batch);

    std::string path;
    std::unique_ptr<Connection> writer;

    std::mutex writeMutex;
    std::condition_variable written;
    std::deque<Waiting*> waiting;
    bool committing = false;

    std::mutex readMutex;
    std::vector<std::unique_ptr<Connection>> idleReaders;

    // Called by SQLite after each commit of the writer with the pages in the log.
    static int LogGrew(void* self, ::sqlite3* db, const char* name, int pages);
    void Checkpoints(std::unique_ptr<Connection> connection);
    std::mutex checkpointMutex;
    std::condition_variable checkpointDue;
    int logPages = 0;
    bool stopping = false;
    std::thread checkpointer;
};

}  // namespace zimbly::school
