#pragma once

// Fresh databases for the storage tests, on each backend: a new SQLite file in a temporary
// folder, or a new schema on the PostgreSQL server named by ZIMBLY_TEST_POSTGRES_URL (which
// scripts/with-postgres sets). Without that variable the PostgreSQL cases are skipped.

#include "school_server/Database.h"
#include "school_server/Schema.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace zimbly::school::testing {

inline constexpr const char* postgresUrlVariable = "ZIMBLY_TEST_POSTGRES_URL";

inline std::string UniqueName(std::string_view prefix) {
    static std::atomic<int> counter{0};
    return std::string(prefix) + std::to_string(::getpid()) + "_" + std::to_string(counter++);
}

// A folder that is removed with everything in it when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder() : path(std::filesystem::temp_directory_path() / UniqueName("zimbly_school_")) {
        // What a test process that died before its clean-up left under the same process id.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
        std::filesystem::create_directories(path);
    }
    ~TemporaryFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& Path() const { return path; }

private:
    std::filesystem::path path;
};

// One throwaway database: where to open it again (a second process would use the same text),
// and the schema dropped on PostgreSQL when it goes.
class ScratchDatabase {
public:
    // "sqlite" or "postgresql". Check Available() before using it. The SQLite file lies in
    // `sqliteFolder`, and the PostgreSQL schema on the server at `postgresUrl`, when they are
    // given (a database on a small disk, say).
    explicit ScratchDatabase(std::string_view backend, const std::filesystem::path& sqliteFolder = {},
                             const std::string& postgresUrl = {}) {
        if (backend == "sqlite") {
            location = ((sqliteFolder.empty() ? folder.Path() : sqliteFolder) / "school.db").string();
            return;
        }
        const char* url = postgresUrl.empty() ? std::getenv(postgresUrlVariable) : postgresUrl.c_str();
        if (!url || !*url) return;
        schema = UniqueName("zt_");
        auto admin = Database::Open(url);
        if (!admin) {
            ADD_FAILURE() << "cannot reach the PostgreSQL server: " << admin.error();
            return;
        }
        Status made = (*admin)->Transaction(Database::Kind::Write, [&](SqlConnection& sql) -> Status {
            auto r = sql.Query("CREATE SCHEMA " + schema);
            return r ? Success() : Status::Failure(r.error());
        });
        if (!made) {
            ADD_FAILURE() << made.error();
            return;
        }
        baseUrl = url;
        const std::string separator = baseUrl.find('?') == std::string::npos ? "?" : "&";
        location = baseUrl + separator + "options=-csearch_path%3D" + schema;
    }
    ~ScratchDatabase() {
        if (schema.empty() || baseUrl.empty()) return;
        if (auto admin = Database::Open(baseUrl)) {
            (void)(*admin)->Transaction(Database::Kind::Write, [&](SqlConnection& sql) -> Status {
                auto r = sql.Query("DROP SCHEMA " + schema + " CASCADE");
                return r ? Success() : Status::Failure(r.error());
            });
        }
    }
    bool Available() const { return !location.empty(); }
    const std::string& Location() const { return location; }

    std::unique_ptr<Database> Open() const {
        auto db = Database::Open(location);
        EXPECT_TRUE(db.ok()) << db.error();
        return db ? std::move(*db) : nullptr;
    }

private:
    TemporaryFolder folder;
    std::string location;
    std::string baseUrl;
    std::string schema;
};

// Base of the suites that run on both backends: a migrated database per test.
class BackendTest : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        scratch = std::make_unique<ScratchDatabase>(GetParam(), sqliteFolder, postgresUrl);
        if (!scratch->Available()) {
            GTEST_SKIP() << "PostgreSQL cases skipped: set " << postgresUrlVariable
                         << " (scripts/with-postgres does) to run them";
        }
        db = scratch->Open();
        ASSERT_TRUE(db);
        Status migrated = Migrate(*db);
        ASSERT_TRUE(migrated.ok()) << migrated.error();
    }
    void TearDown() override {
        db.reset();
        scratch.reset();
    }

    std::unique_ptr<ScratchDatabase> scratch;
    std::unique_ptr<Database> db;
    // Set before SetUp to keep the SQLite database elsewhere than in a temporary folder, or to
    // use another PostgreSQL server than the one the environment names.
    std::filesystem::path sqliteFolder;
    std::string postgresUrl;
};

inline std::string BackendName(const ::testing::TestParamInfo<std::string>& info) { return info.param; }

}  // namespace zimbly::school::testing

#define ZIMBLY_ON_BOTH_BACKENDS(Suite) \
    INSTANTIATE_TEST_SUITE_P(Backends, Suite, ::testing::Values("sqlite", "postgresql"), \
                             ::zimbly::school::testing::BackendName)
