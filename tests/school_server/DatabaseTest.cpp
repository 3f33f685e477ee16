#include "school_server/Database.h"
#include "school_server/PostgresDatabase.h"
#include "school_server/SqliteDatabase.h"

#include "StorageBackends.h"

#include <thread>

namespace zimbly::school {
namespace {

using testing::BackendTest;

Status Exec(SqlConnection& sql, std::string_view statement, std::initializer_list<SqlValue> params = {}) {
    auto r = sql.Query(statement, params);
    return r ? Success() : Status::Failure(r.error());
}

class DatabaseTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        ASSERT_TRUE(db->Transaction(Database::Kind::Write, [](SqlConnection& sql) {
                          return Exec(sql, "CREATE TABLE t (n BIGINT, d DOUBLE PRECISION, s TEXT)");
                      }).ok());
    }
    SqlRows All() {
        SqlRows rows;
        Status s = db->Transaction(Database::Kind::Read, [&](SqlConnection& sql) -> Status {
            auto r = sql.Query("SELECT n, d, s FROM t ORDER BY n");
            if (!r) return Status::Failure(r.error());
            rows = *r;
            return Success();
        });
        EXPECT_TRUE(s.ok()) << s.error();
        return rows;
    }
};

// Values that would break SQL glued together from text must come back exactly as they went in.
TEST_P(DatabaseTest, ValuesRoundTripThroughParameters) {
    const std::string awkward = "O'Brien \"?\" -- ; DROP TABLE t; \xC3\xA9\xE2\x9C\x93 $1 ?";
    ASSERT_TRUE(db->Transaction(Database::Kind::Write, [&](SqlConnection& sql) {
                      return Exec(sql, "INSERT INTO t (n, d, s) VALUES (?, ?, ?)",
                                  {std::int64_t{9007199254740993}, 0.1, awkward});
                  }).ok());
    ASSERT_TRUE(db->Transaction(Database::Kind::Write, [&](SqlConnection& sql) {
                      return Exec(sql, "INSERT INTO t (n, d, s) VALUES (?, ?, ?)", {std::int64_t{-5}, nullptr, std::string()});
                  }).ok());
    const SqlRows rows = All();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].Int(0), -5);
    EXPECT_TRUE(rows[0].IsNull(1));
    EXPECT_EQ(rows[0].Text(2), "");
    EXPECT_FALSE(rows[0].IsNull(2));
    EXPECT_EQ(rows[1].Int(0), 9007199254740993);
    EXPECT_DOUBLE_EQ(rows[1].Real(1), 0.1);
    EXPECT_EQ(rows[1].Text(2), awkward);
}

TEST_P(DatabaseTest, FailedWorkLeavesNothingBehind) {
    Status failed = db->Transaction(Database::Kind::Write, [](SqlConnection& sql) -> Status {
        if (Status s = Exec(sql, "INSERT INTO t (n) VALUES (?)", {std::int64_t{1}}); !s) return s;
        return Status::Failure("stop");
    });
    EXPECT_EQ(failed.error(), "stop");
    // A statement that fails inside the work rolls back what came before it too.
    Status broken = db->Transaction(Database::Kind::Write, [](SqlConnection& sql) -> Status {
        if (Status s = Exec(sql, "INSERT INTO t (n) VALUES (?)", {std::int64_t{2}}); !s) return s;
        return Exec(sql, "INSERT INTO no_such_table VALUES (1)");
    });
    EXPECT_FALSE(broken.ok());
    EXPECT_TRUE(All().empty());
    // The database is usable afterwards.
    EXPECT_TRUE(db->Transaction(Database::Kind::Write, [](SqlConnection& sql) {
                      return Exec(sql, "INSERT INTO t (n) VALUES (?)", {std::int64_t{3}});
                  }).ok());
    EXPECT_EQ(All().size(), 1u);
}

TEST_P(DatabaseTest, WrongParameterCountIsAnError) {
    Status s = db->Transaction(Database::Kind::Write, [](SqlConnection& sql) {
        return Exec(sql, "INSERT INTO t (n, s) VALUES (?, ?)", {std::int64_t{1}});
    });
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(All().empty());
}

// Several server processes share one database: each opens its own, all writers get through.
TEST_P(DatabaseTest, WritersOfSeveralHandlesAllCommit) {
    constexpr int handles = 4, writes = 25;
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int h = 0; h < handles; ++h) {
        threads.emplace_back([&, h] {
            auto own = Database::Open(scratch->Location());
            if (!own) {
                ++failures;
                return;
            }
            for (int i = 0; i < writes; ++i) {
                Status s = (*own)->Transaction(Database::Kind::Write, [&](SqlConnection& sql) {
                    return Exec(sql, "INSERT INTO t (n) VALUES (?)", {std::int64_t{h * 1000 + i}});
                });
                if (!s) ++failures;
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(All().size(), static_cast<std::size_t>(handles * writes));
}

// Many threads on one handle, as the request threads of one server: the writes that wait are
// committed together, yet each keeps its own outcome. A work that fails, by its own choice or by
// a statement that fails, leaves nothing behind and takes nothing of the others with it.
TEST_P(DatabaseTest, WritesCommittedTogetherKeepTheirOwnOutcomes) {
    constexpr int threads = 8, writes = 40;
    std::atomic<int> confirmed{0}, wrongOutcomes{0}, readFailures{0};
    std::vector<std::thread> running;
    for (int t = 0; t < threads; ++t) {
        running.emplace_back([&, t] {
            for (int i = 0; i < writes; ++i) {
                const std::int64_t n = t * 1000 + i;
                const int kind = i % 3;  // 0 commits, 1 gives up, 2 runs into a bad statement
                Status s = db->Transaction(Database::Kind::Write, [&](SqlConnection& sql) -> Status {
                    if (Status first = Exec(sql, "INSERT INTO t (n) VALUES (?)", {n}); !first) return first;
                    if (kind == 1) return Status::Failure("given up");
                    if (kind == 2) return Exec(sql, "INSERT INTO t (no_such_column) VALUES (1)");
                    return Exec(sql, "INSERT INTO t (n) VALUES (?)", {n + 500});
                });
                if (s.ok() != (kind == 0)) ++wrongOutcomes;
                if (s.ok()) ++confirmed;
                // Reads go on beside the writes and see every confirmed one.
                Status read = db->Transaction(Database::Kind::Read, [&](SqlConnection& sql) -> Status {
                    auto rows = sql.Query("SELECT COUNT(*) FROM t WHERE n = ? OR n = ?", {n, n + 500});
                    if (!rows) return Status::Failure(rows.error());
                    return rows->front().Int(0) == (kind == 0 ? 2 : 0) ? Success() : Status::Failure("wrong count");
                });
                if (!read) ++readFailures;
            }
        });
    }
    for (auto& t : running) t.join();
    EXPECT_EQ(wrongOutcomes, 0);
    EXPECT_EQ(readFailures, 0);
    EXPECT_EQ(All().size(), static_cast<std::size_t>(2 * confirmed));
}

// A write of one statement commits alone; one that fails leaves nothing open behind it on the
// connection, which the next writes use again.
TEST_P(DatabaseTest, AWriteStatementCommitsAloneAndAFailedOneLeavesNothingOpen) {
    const std::vector<SqlValue> seven = {std::int64_t{7}};
    auto rows = db->WriteStatement("INSERT INTO t (n) VALUES (?) RETURNING n", seven);
    ASSERT_TRUE(rows.ok()) << rows.error();
    EXPECT_EQ(rows->front().Int(0), 7);
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(db->WriteStatement("INSERT INTO no_such_table VALUES (1)", {}).ok());
    EXPECT_FALSE(db->WriteStatement("INSERT INTO t (n) VALUES (?)", {}).ok());  // a parameter missing
    const std::vector<SqlValue> eight = {std::int64_t{8}};
    EXPECT_TRUE(db->WriteStatement("INSERT INTO t (n) VALUES (?)", eight).ok());
    EXPECT_TRUE(db->Transaction(Database::Kind::Write, [](SqlConnection& sql) {
                      return Exec(sql, "INSERT INTO t (n) VALUES (9)");
                  }).ok());
    EXPECT_EQ(All().size(), 3u);
}

// A read transaction cannot write: every write goes through the writer's commit.
TEST_P(DatabaseTest, ReadTransactionsRefuseToWrite) {
    Status s = db->Transaction(Database::Kind::Read, [](SqlConnection& sql) {
        return Exec(sql, "INSERT INTO t (n) VALUES (1)");
    });
    EXPECT_FALSE(s.ok());
    EXPECT_TRUE(All().empty());
}

ZIMBLY_ON_BOTH_BACKENDS(DatabaseTest);

TEST(PostgresDatabaseTest, NumbersPlaceholdersOutsideQuotesAndComments) {
    EXPECT_EQ(PostgresDatabase::NumberPlaceholders("SELECT ? , '?', \"a?\" -- ?\n WHERE x = ?"),
              "SELECT $1 , '?', \"a?\" -- ?\n WHERE x = $2");
    EXPECT_EQ(PostgresDatabase::NumberPlaceholders("'it''s?' ?"), "'it''s?' $1");
}

TEST(DatabaseOpenTest, TellsTheBackendFromTheLocation) {
    EXPECT_TRUE(IsPostgresLocation("postgresql://u@h/db"));
    EXPECT_TRUE(IsPostgresLocation("postgres://h/db"));
    EXPECT_FALSE(IsPostgresLocation("school.db"));
    EXPECT_FALSE(Database::Open("").ok());
    auto missingFolder = Database::Open("/nonexistent-folder/school.db");
    EXPECT_FALSE(missingFolder.ok());
}

}  // namespace
}  // namespace zimbly::school
