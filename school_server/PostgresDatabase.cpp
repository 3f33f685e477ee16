#include "school_server/PostgresDatabase.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>

namespace zimbly::school {

namespace {

// Type identifiers of PostgreSQL's built-in types (pg_type.oid), fixed since its first releases.
constexpr Oid boolOid = 16, int8Oid = 20, int2Oid = 21, int4Oid = 23, oidOid = 26;
constexpr Oid float4Oid = 700, float8Oid = 701, numericOid = 1700;

std::string ConnectionError(pg_conn* conn) {
    std::string message = conn ? PQerrorMessage(conn) : "out of memory";
    while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
    return "PostgreSQL: " + message;
}

Status Execute(pg_conn* conn, const char* sql) {
    PGresult* result = PQexec(conn, sql);
    const bool ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
    PQclear(result);
    if (!ok) return Status::Failure(ConnectionError(conn) + " (" + sql + ")");
    return Success();
}

// Notices ("relation already exists, skipping") are for a console, not for the server's log.
void IgnoreNotice(void*, const char*) {}

// What every connection of the pool is set to, also after a reset (which opens it afresh).
// Read-only by default: a read transaction's statements run without BEGIN, and a write one
// says BEGIN READ WRITE.
Status Configure(pg_conn* conn) {
    PQsetNoticeProcessor(conn, IgnoreNotice, nullptr);
    return Execute(conn, "SET default_transaction_read_only = on");
}

pg_conn* Connect(const std::string& url, std::string& error) {
    pg_conn* conn = PQconnectdb(url.c_str());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        error = ConnectionError(conn);
        PQfinish(conn);
        return nullptr;
    }
    if (Status configured = Configure(conn); !configured) {
        error = configured.error();
        PQfinish(conn);
        return nullptr;
    }
    return conn;
}

SqlValue ReadValue(const PGresult* result, int row, int column) {
    if (PQgetisnull(result, row, column)) return nullptr;
    const char* text = PQgetvalue(result, row, column);
    const std::string_view view(text, static_cast<std::size_t>(PQgetlength(result, row, column)));
    switch (PQftype(result, column)) {
        case boolOid: return std::int64_t{view == "t" ? 1 : 0};
        case int2Oid:
        case int4Oid:
        case int8Oid:
        case oidOid: {
            std::int64_t value = 0;
            std::from_chars(view.data(), view.data() + view.size(), value);
            return value;
        }
        case float4Oid:
        case float8Oid:
        case numericOid: return std::strtod(text, nullptr);
        default: return std::string(view);
    }
}

using ResultOwner = std::unique_ptr<PGresult, void (*)(PGresult*)>;

// The parameters of one statement as libpq takes them: every value as text (the server infers
// its type from where it stands), NULL as a null pointer.
struct BoundValues {
    std::vector<std::string> texts;
    std::vector<const char*> values;

    explicit BoundValues(std::span<const SqlValue> params) : texts(params.size()), values(params.size(), nullptr) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (const auto* n = std::get_if<std::int64_t>(&params[i])) {
                texts[i] = std::to_string(*n);
            } else if (const auto* d = std::get_if<double>(&params[i])) {
                char buffer[32];
                std::snprintf(buffer, sizeof buffer, "%.17g", *d);
                texts[i] = buffer;
            } else if (const auto* s = std::get_if<std::string>(&params[i])) {
                texts[i] = *s;
            } else {
                continue;  // NULL
            }
            values[i] = texts[i].c_str();
        }
    }
    int Count() const { return static_cast<int>(values.size()); }
};

struct Command {
    const char* sql;
    const BoundValues* bound = nullptr;
};

// Sends the commands in one pipeline, so that together they cost one round trip; one result
// per command (a command after a failed one is not run and gives PGRES_PIPELINE_ABORTED), or
// nothing when the connection broke on the way (it is reset then).
std::vector<ResultOwner> Pipeline(pg_conn* conn, std::initializer_list<Command> commands) {
    std::vector<ResultOwner> results;
    if (PQenterPipelineMode(conn) != 1) return results;
    bool sent = true;
    for (const Command& c : commands) {
        sent = sent && PQsendQueryParams(conn, c.sql, c.bound ? c.bound->Count() : 0, nullptr,
                                         c.bound ? c.bound->values.data() : nullptr, nullptr, nullptr, 0) == 1;
    }
    sent = sent && PQpipelineSync(conn) == 1;
    // Each command gives its result and then NULL; the sync gives a result of its own.
    if (sent) {
        for (std::size_t command = 0; command < commands.size(); ++command) {
            PGresult* first = PQgetResult(conn);
            if (!first) break;
            results.emplace_back(first, PQclear);
            while (PGresult* more = PQgetResult(conn)) PQclear(more);
        }
        if (results.size() == commands.size()) {
            while (PGresult* rest = PQgetResult(conn)) {
                const bool synced = PQresultStatus(rest) == PGRES_PIPELINE_SYNC;
                PQclear(rest);
                if (synced) break;
            }
        }
    }
    // A connection that cannot leave the pipeline (it broke half-way) starts afresh; its
    // transaction is lost with it.
    if (PQexitPipelineMode(conn) != 1) {
        PQreset(conn);
        if (PQstatus(conn) == CONNECTION_OK) (void)Configure(conn);
        results.clear();
    }
    if (results.size() != commands.size()) results.clear();
    return results;
}

bool Succeeded(const PGresult* result) {
    const ExecStatusType status = PQresultStatus(result);
    return status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
}

SqlRows ReadRows(const PGresult* result) {
    SqlRows rows;
    const int rowCount = PQntuples(result);
    const int columns = PQnfields(result);
    rows.reserve(static_cast<std::size_t>(rowCount));
    for (int r = 0; r < rowCount; ++r) {
        SqlRow row;
        row.values.reserve(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) row.values.push_back(ReadValue(result, r, c));
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

class PostgresDatabase::Connection final : public SqlConnection {
public:
    // `write`: the first statement opens the transaction.
    Connection(pg_conn* conn, bool write) : conn(conn), beginPending(write) {}
    bool Begun() const { return begun; }

    Result<SqlRows> Query(std::string_view sql, std::span<const SqlValue> params) override {
        const std::string numbered = NumberPlaceholders(sql);
        const BoundValues bound(params);
        ResultOwner owner(nullptr, PQclear);
        if (beginPending) {
            // The BEGIN goes with the first statement: one round trip for both.
            beginPending = false;
            auto results = Pipeline(conn, {{"BEGIN READ WRITE"}, {numbered.c_str(), &bound}});
            if (results.empty() || !Succeeded(results[0].get())) {
                return Result<SqlRows>::Failure(ConnectionError(conn) + " (BEGIN)");
            }
            begun = true;
            owner = std::move(results[1]);
        } else {
            owner.reset(PQexecParams(conn, numbered.c_str(), bound.Count(), nullptr, bound.values.data(), nullptr, nullptr, 0));
        }
        if (!Succeeded(owner.get())) return Result<SqlRows>::Failure(ConnectionError(conn));
        return ReadRows(owner.get());
    }

private:
    pg_conn* conn;
    bool beginPending;
    bool begun = false;
};

std::string PostgresDatabase::NumberPlaceholders(std::string_view sql) {
    std::string out;
    out.reserve(sql.size() + 16);
    int number = 0;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (c == '\'' || c == '"') {
            // A quoted text or name runs to the next unpaired quote ('' and "" stand for one quote).
            const std::size_t end = sql.find(c, i + 1);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end + 1;
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const std::size_t end = sql.find('\n', i);
            const std::size_t stop = end == std::string_view::npos ? sql.size() : end;
            out.append(sql.substr(i, stop - i));
            i = stop - 1;
        } else if (c == '?') {
            out += '$';
            out += std::to_string(++number);
        } else {
            out += c;
        }
    }
    return out;
}

Result<std::unique_ptr<PostgresDatabase>> PostgresDatabase::Open(const std::string& url, int connections) {
    using R = Result<std::unique_ptr<PostgresDatabase>>;
    std::unique_ptr<PostgresDatabase> database(new PostgresDatabase(url));
    for (int i = 0; i < std::clamp(connections, 1, maximumConnections); ++i) {
        std::string error;
        pg_conn* conn = Connect(url, error);
        if (!conn) return R::Failure(error);
        database->all.push_back(conn);
        database->idle.push_back(conn);
    }
    return database;
}

PostgresDatabase::~PostgresDatabase() {
    for (pg_conn* conn : all) PQfinish(conn);
}

int PostgresDatabase::Connections() {
    std::lock_guard lock(mutex);
    return static_cast<int>(all.size());
}

Result<pg_conn*> PostgresDatabase::Take() {
    {
        std::unique_lock lock(mutex);
        if (idle.empty() && static_cast<int>(all.size()) + opening >= maximumConnections) {
            freed.wait(lock, [&] { return !idle.empty(); });
        }
        if (!idle.empty()) {
            pg_conn* conn = idle.back();
            idle.pop_back();
            return conn;
        }
        ++opening;
    }
    // Connecting takes a few milliseconds: the others go on meanwhile.
    std::string error;
    pg_conn* conn = Connect(url, error);
    std::lock_guard lock(mutex);
    --opening;
    if (!conn) return Result<pg_conn*>::Failure(error);
    all.push_back(conn);
    return conn;
}

void PostgresDatabase::Give(pg_conn* conn) {
    {
        std::lock_guard lock(mutex);
        idle.push_back(conn);
    }
    freed.notify_one();
}

// A server restart or a dropped network link breaks a connection; one reset brings it back.
Status PostgresDatabase::Ready(pg_conn* conn) {
    if (PQstatus(conn) != CONNECTION_OK) {
        PQreset(conn);
        if (PQstatus(conn) == CONNECTION_OK) {
            if (Status configured = Configure(conn); !configured) return configured;
        }
    }
    if (PQstatus(conn) != CONNECTION_OK) return Status::Failure(ConnectionError(conn));
    return Success();
}

Result<SqlRows> PostgresDatabase::WriteStatement(std::string_view sql, std::span<const SqlValue> params) {
    auto taken = Take();
    if (!taken) return Result<SqlRows>::Failure(taken.error());
    pg_conn* conn = *taken;
    struct Release {
        PostgresDatabase& db;
        pg_conn* conn;
        ~Release() { db.Give(conn); }
    } release{*this, conn};
    if (Status ready = Ready(conn); !ready) return Result<SqlRows>::Failure(ready.error());

    const std::string numbered = NumberPlaceholders(sql);
    const BoundValues bound(params);
    auto results = Pipeline(conn, {{"BEGIN READ WRITE"}, {numbered.c_str(), &bound}, {"COMMIT"}});
    // A failed statement leaves its transaction open and aborted: the COMMIT after it was not run.
    const bool committed = !results.empty() && Succeeded(results[0].get()) && Succeeded(results[1].get()) &&
                           PQresultStatus(results[2].get()) == PGRES_COMMAND_OK &&
                           std::string_view(PQcmdStatus(results[2].get())) == "COMMIT";
    if (committed) return ReadRows(results[1].get());
    const std::string error = ConnectionError(conn);
    if (PQtransactionStatus(conn) != PQTRANS_IDLE) (void)Execute(conn, "ROLLBACK");
    return Result<SqlRows>::Failure(error);
}

Status PostgresDatabase::Transaction(Kind kind, const Work& work) {
    auto taken = Take();
    if (!taken) return Status::Failure(taken.error());
    pg_conn* conn = *taken;
    // The connection goes back to the pool on every path out.
    struct Release {
        PostgresDatabase& db;
        pg_conn* conn;
        ~Release() { db.Give(conn); }
    } release{*this, conn};
    if (Status ready = Ready(conn); !ready) return ready;

    Connection connection(conn, kind == Kind::Write);
    Status status = work(connection);
    if (kind == Kind::Read) return status;
    if (!connection.Begun()) {
        // No statement ran, or the BEGIN itself failed: there is nothing to commit.
        if (PQtransactionStatus(conn) != PQTRANS_IDLE) (void)Execute(conn, "ROLLBACK");
        return status;
    }
    if (status) {
        // A transaction that an error aborted answers COMMIT with "ROLLBACK": that is no success.
        PGresult* result = PQexec(conn, "COMMIT");
        const bool committed = PQresultStatus(result) == PGRES_COMMAND_OK && std::string_view(PQcmdStatus(result)) == "COMMIT";
        PQclear(result);
        if (committed) return status;
        status = Status::Failure(ConnectionError(conn) + " (COMMIT)");
    }
    (void)Execute(conn, "ROLLBACK");
    return status;
}

}  // namespace zimbly::school
