/*
 * Holds what both database backends share: lenient readers for the values of a row, a default way
 * to run one statement as its own write transaction, and the choice of backend from the form of
 * the location.
 */
#include "school_server/Database.h"

#include "school_server/PostgresDatabase.h"
#include "school_server/SqliteDatabase.h"

#include <charconv>

namespace zimbly::school {

bool SqlRow::IsNull(std::size_t column) const {
    return column >= values.size() || std::holds_alternative<std::nullptr_t>(values[column]);
}

std::int64_t SqlRow::Int(std::size_t column) const {
    if (column >= values.size()) return 0;
    const SqlValue& v = values[column];
    if (const auto* n = std::get_if<std::int64_t>(&v)) return *n;
    // Drops the fraction, so 2.9 reads as 2.
    if (const auto* d = std::get_if<double>(&v)) return static_cast<std::int64_t>(*d);
    if (const auto* s = std::get_if<std::string>(&v)) {
        std::int64_t value = 0;
        // Parsing stops at the first character that does not fit: "12ab" gives 12, while "ab"
        // leaves the 0.
        std::from_chars(s->data(), s->data() + s->size(), value);
        return value;
    }
    return 0;
}

double SqlRow::Real(std::size_t column) const {
    if (column >= values.size()) return 0;
    const SqlValue& v = values[column];
    if (const auto* d = std::get_if<double>(&v)) return *d;
    if (const auto* n = std::get_if<std::int64_t>(&v)) return static_cast<double>(*n);
    if (const auto* s = std::get_if<std::string>(&v)) return std::strtod(s->c_str(), nullptr);
    return 0;
}

std::string SqlRow::Text(std::size_t column) const {
    if (column >= values.size()) return "";
    const SqlValue& v = values[column];
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* n = std::get_if<std::int64_t>(&v)) return std::to_string(*n);
    // std::to_string writes six decimals, so 1.5 becomes "1.500000".
    if (const auto* d = std::get_if<double>(&v)) return std::to_string(*d);
    return "";
}

// The work can return only a Status, so the rows leave through the captured variable. They are
// handed out only once the transaction has succeeded; if the commit fails, the caller gets the
// error instead.
Result<SqlRows> Database::WriteStatement(std::string_view sql, std::span<const SqlValue> params) {
    SqlRows rows;
    Status status = Transaction(Kind::Write, [&](SqlConnection& connection) -> Status {
        auto answered = connection.Query(sql, params);
        if (!answered) return Status::Failure(answered.error());
        rows = std::move(*answered);
        return Success();
    });
    if (!status) return Result<SqlRows>::Failure(status.error());
    return rows;
}

// The comparison is case-sensitive, and Open takes any other non-empty text as an SQLite path.
bool IsPostgresLocation(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

Result<std::unique_ptr<Database>> Database::Open(std::string_view location) {
    using R = Result<std::unique_ptr<Database>>;
    if (location.empty()) return R::Failure("no database given");
    if (IsPostgresLocation(location)) {
        auto db = PostgresDatabase::Open(std::string(location));
        if (!db) return R::Failure(db.error());
        return std::unique_ptr<Database>(std::move(*db));
    }
    auto db = SqliteDatabase::Open(std::string(location));
    if (!db) return R::Failure(db.error());
    return std::unique_ptr<Database>(std::move(*db));
}

}  // namespace zimbly::school
