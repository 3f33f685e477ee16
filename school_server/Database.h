#pragma once

#include "engine/Result.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace zimbly::school {

// One value going into or coming out of a query. Both backends map their column types onto these
// four: integers (also flags and times in seconds), decimal numbers, texts and NULL.
using SqlValue = std::variant<std::nullptr_t, std::int64_t, double, std::string>;

// One row of a query's answer, columns in the order of the SELECT.
struct SqlRow {
    std::vector<SqlValue> values;

    bool IsNull(std::size_t column) const;
    // A NULL reads as 0 or ""; a text column that holds digits reads as its number.
    std::int64_t Int(std::size_t column) const;
    double Real(std::size_t column) const;
    std::string Text(std::size_t column) const;
};
using SqlRows = std::vector<SqlRow>;

// What a statement needs from the backend inside one transaction. SQL is written once, for both
// backends: "?" marks each parameter (never glue outside text into SQL), and only the common
// subset of SQLite and PostgreSQL is used (INSERT ... RETURNING, ON CONFLICT ... DO UPDATE).
class SqlConnection {
public:
    virtual ~SqlConnection() = default;
    // Runs one statement with its parameters bound in order; the rows it returns, if any.
    virtual Result<SqlRows> Query(std::string_view sql, std::span<const SqlValue> params = {}) = 0;
    Result<SqlRows> Query(std::string_view sql, std::initializer_list<SqlValue> params) {
        return Query(sql, std::span<const SqlValue>(params.begin(), params.size()));
    }
};

// The storage behind the school server. Everything goes through transactions: the work function
// sees a connection, its statements commit together when it succeeds and roll back when it fails
// (or when the commit itself fails). A success is on disk when Transaction returns.
// Implementations are safe to share between threads; transactions run one at a time per object.
class Database {
public:
    enum class Kind { Read, Write };
    using Work = std::function<Status(SqlConnection&)>;

    virtual ~Database() = default;
    // "sqlite" or "postgresql": the schema's few dialect differences are chosen by it.
    virtual std::string_view Dialect() const = 0;
    virtual Status Transaction(Kind kind, const Work& work) = 0;
    // One statement as a write transaction of its own, committed when this returns success: the
    // same as a Transaction that runs only it, in fewer round trips where the backend allows.
    virtual Result<SqlRows> WriteStatement(std::string_view sql, std::span<const SqlValue> params);

    // Opens the database that `location` names: a "postgresql://" or "postgres://" URL, or the
    // path of an SQLite file (created when missing). Never logs the location: a URL may carry a
    // password.
    static Result<std::unique_ptr<Database>> Open(std::string_view location);
};

// Runs `work` (SqlConnection& -> Result<T>) in one transaction and hands back what it produced.
template <typename T, typename F>
Result<T> Run(Database& db, Database::Kind kind, F&& work) {
    std::optional<T> value;
    Status status = db.Transaction(kind, [&](SqlConnection& sql) -> Status {
        Result<T> produced = work(sql);
        if (!produced) return Status::Failure(produced.error());
        value = std::move(*produced);
        return Success();
    });
    if (!status) return Result<T>::Failure(status.error());
    return std::move(*value);
}

// A statement's rows as the status of the work: success, or its failure.
inline Status AsStatus(const Result<SqlRows>& rows) { return rows ? Success() : Status::Failure(rows.error()); }

// True when `location` names a PostgreSQL server rather than an SQLite file.
bool IsPostgresLocation(std::string_view location);

}  // namespace zimbly::school
