#include "school_server/Schema.h"
#include "school_server/SchoolStore.h"

#include "StorageBackends.h"

namespace zimbly::school {
namespace {

using testing::BackendTest;

class SchemaTest : public BackendTest {};

TEST_P(SchemaTest, MigratesToTheLatestVersionOnceAndAgainIsHarmless) {
    auto version = SchemaVersion(*db);
    ASSERT_TRUE(version.ok()) << version.error();
    EXPECT_EQ(*version, LatestSchemaVersion());
    EXPECT_TRUE(Migrate(*db).ok());
    EXPECT_EQ(*SchemaVersion(*db), LatestSchemaVersion());
}

TEST_P(SchemaTest, AddsOnlyTheMissingStepsAndRefusesANewerDatabase) {
    const int latest = LatestSchemaVersion();
    const std::vector<Migration> next = {
        {latest + 1, {"CREATE TABLE extra_one (a BIGINT)"}},
        {latest + 2, {"CREATE TABLE extra_two (id {ID}, b TEXT)", "INSERT INTO extra_two (b) VALUES ('x')"}},
    };
    std::vector<Migration> all(SchemaMigrations().begin(), SchemaMigrations().end());
    all.push_back(next[0]);
    ASSERT_TRUE(Migrate(*db, all).ok());
    all.push_back(next[1]);
    Status second = Migrate(*db, all);
    ASSERT_TRUE(second.ok()) << second.error();
    EXPECT_EQ(*SchemaVersion(*db), latest + 2);

    // This program knows only `latest`: it must leave the newer database alone.
    Status refused = Migrate(*db);
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("newer"), std::string::npos);
}

TEST_P(SchemaTest, AFailingStepAppliesNothing) {
    std::vector<Migration> all(SchemaMigrations().begin(), SchemaMigrations().end());
    all.push_back({LatestSchemaVersion() + 1, {"CREATE TABLE half (a BIGINT)", "THIS IS NOT SQL"}});
    EXPECT_FALSE(Migrate(*db, all).ok());
    EXPECT_EQ(*SchemaVersion(*db), LatestSchemaVersion());
    // The first statement of the failed step was rolled back with it.
    Status again = Migrate(*db, std::vector<Migration>{all.begin(), all.end() - 1});
    EXPECT_TRUE(again.ok());
    all.back().statements = {"CREATE TABLE half (a BIGINT)"};
    EXPECT_TRUE(Migrate(*db, all).ok());
}

// A database made by the first release, with a result in it, is brought up to date whole.
TEST_P(SchemaTest, ADatabaseOfTheFirstVersionKeepsItsResults) {
    testing::ScratchDatabase old(GetParam());
    auto oldDb = old.Open();
    ASSERT_TRUE(oldDb);
    ASSERT_TRUE(Migrate(*oldDb, SchemaMigrations().subspan(0, 1)).ok());
    SchoolStore store(*oldDb);
    User u;
    u.username = "ann";
    const std::int64_t ann = *store.AddUser(u);
    ASSERT_TRUE(oldDb->Transaction(Database::Kind::Write, [&](SqlConnection& sql) -> Status {
        for (const char* statement :
             {"INSERT INTO courses (id, name, created) VALUES (2, 'Easy', 0)",
              "INSERT INTO course_levels (course_id, position, level_id, record) VALUES (2, 0, 132, '132|')",
              "INSERT INTO results (user_id, level_id, course_id, solution, moves, collected, total, score, time_taken,"
              " platform, version, uploaded) SELECT id, 132, 2, 'P', 4, 1, 1, 300, 1.5, 'L', 'v', 0 FROM users"}) {
            if (auto r = sql.Query(statement); !r) return Status::Failure(r.error());
        }
        return Success();
    }).ok());

    Status migrated = Migrate(*oldDb);
    ASSERT_TRUE(migrated.ok()) << migrated.error();
    EXPECT_EQ(*SchemaVersion(*oldDb), LatestSchemaVersion());
    const StoredResult next{ann, 132, 2, "P", 4, 1, 1, 300, 1.5, "L", "v", 1};
    EXPECT_TRUE(store.AddResultOnce(next, "h1")->has_value());
    EXPECT_FALSE(store.AddResultOnce(next, "h1")->has_value());
    EXPECT_EQ(store.ResultsOf(ann)->size(), 2u);
    EXPECT_TRUE((*store.Catalogue(0))->Holds(2, 132));
}

ZIMBLY_ON_BOTH_BACKENDS(SchemaTest);

}  // namespace
}  // namespace zimbly::school
