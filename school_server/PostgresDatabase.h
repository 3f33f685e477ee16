#pragma once

#include "school_server/Database.h"

#include <condition_variable>
#include <mutex>
#include <vector>

struct pg_conn;

namespace zimbly::school {

// A PostgreSQL server reached through libpq, for a district's many schools. The pool opens
// `connections` at once and another whenever every one is busy, up to `maximumConnections`, so
// that it grows to the number of request threads that use it; a connection that broke is
// re-opened before its next transaction. Statements use the same "?" placeholders as SQLite:
// they are turned into PostgreSQL's "$1", "$2", ... here, and every value travels as a bound
// parameter.
//
// Round trips are what a request waits for. A read transaction's statements run one by one on
// a connection that is read-only by default: PostgreSQL's READ COMMITTED takes a new snapshot
// for every statement inside a transaction too, so BEGIN and COMMIT would add two round trips
// and no consistency. A write transaction sends its BEGIN together with its first statement;
// a write of one statement goes with its BEGIN and COMMIT.
class PostgresDatabase final : public Database {
public:
    static constexpr int initialConnections = 1;
    static constexpr int maximumConnections = 64;

    // `url` is a libpq connection URI ("postgresql://user@host/db?..."). Error texts never quote
    // it, since it may hold a password.
    static Result<std::unique_ptr<PostgresDatabase>> Open(const std::string& url, int connections = initialConnections);
    ~PostgresDatabase() override;

    std::string_view Dialect() const override { return "postgresql"; }
    Status Transaction(Kind kind, const Work& work) override;
    // BEGIN, the statement and COMMIT in one round trip.
    Result<SqlRows> WriteStatement(std::string_view sql, std::span<const SqlValue> params) override;

    // "?" placeholders outside quotes and comments become "$1", "$2", ... (exposed for the tests).
    static std::string NumberPlaceholders(std::string_view sql);

    // Connections open now (for the tests and the load figures).
    int Connections();

private:
    explicit PostgresDatabase(std::string url) : url(std::move(url)) {}
    class Connection;

    // An idle connection, a new one when all are busy and the pool may grow, or the first to
    // come back.
    Result<pg_conn*> Take();
    void Give(pg_conn* conn);
    Status Ready(pg_conn* conn);

    std::string url;
    std::mutex mutex;
    std::condition_variable freed;
    std::vector<pg_conn*> idle;
    std::vector<pg_conn*> all;
    int opening = 0;
};

}  // namespace zimbly::school
