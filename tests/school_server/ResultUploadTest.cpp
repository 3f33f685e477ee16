// Result uploads against the real server on a loopback port, on both backends: what is stored,
// what is refused for good, and what a repeated request does.
#include "school_server/SchoolHttpServer.h"

#include "school_server/BuiltinCourses.h"

#include "PostgresOnDisk.h"
#include "SchoolClient.h"
#include "StorageBackends.h"
#include "tests/support/SmallDisk.h"

#include <httplib.h>

#include <optional>
#include <thread>

namespace zimbly::school {
namespace {

using testing::BackendTest;
using testing::Outcome;
using testing::SchoolClient;
using KeystileAsset::Keystile_Manager;

constexpr Seconds t0 = 1'700'000'000;
constexpr std::string_view refusedResult = "ERROR: The result could not be read.";

const ServerKey& Key() {
    static const ServerKey key = ServerKey::Generate(2048).value();
    return key;
}

using Texts = std::vector<std::string>;

Texts Upload(std::string level, std::string course, std::string solution = "Program=W,1-Function=",
             std::string platform = "Linux", std::string version = "0.1.0") {
    return {level, solution, "4", "1", "1", "300", "12.5", platform, version, course};
}

Keystile_Manager::Values Send(const Texts& texts) { return Keystile_Manager::Values(texts.begin(), texts.end()); }

// One school server process: its own database handle, service and HTTP face.
struct ServerUnderTest {
    std::unique_ptr<Database> db;
    std::unique_ptr<SchoolStore> store;
    std::unique_ptr<SchoolService> service;
    std::unique_ptr<SchoolHttpServer> http;
    std::thread serving;
    int port = 0;

    ServerUnderTest(std::unique_ptr<Database> opened, std::function<Seconds()> now) : db(std::move(opened)) {
        store = std::make_unique<SchoolStore>(*db);
        ServiceSettings settings;
        settings.passwordCost = PasswordHasher::Minimal();
        settings.now = std::move(now);
        service = std::make_unique<SchoolService>(*store, Key(), settings);
        HttpSettings httpSettings;
        httpSettings.port = 0;
        httpSettings.threads = 4;
        http = std::make_unique<SchoolHttpServer>(*service, httpSettings);
        port = http->Bind().value();
        serving = std::thread([this] { http->Serve(); });
    }
    ~ServerUnderTest() {
        http->Stop();
        serving.join();
    }
    // The body the server answers to an encoded form, sent as it is.
    std::string Post(const HttpForm& form) const {
        httplib::Client raw("127.0.0.1", port);
        auto answer = raw.Post("/Keystile_Server/Game/Server.php", form.Encode(), "application/x-www-form-urlencoded");
        EXPECT_TRUE(answer);
        return answer ? answer->body : "";
    }
};

class ResultUploadTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        server = std::make_unique<ServerUnderTest>(scratch->Open(), [this] { return clock; });
        SchoolStore& store = *server->store;
        ASSERT_TRUE(InstallBuiltinCourses(store, t0).ok());
        const auto hill = *store.AddSchool("Hill", t0);
        easyClass = *store.AddClass(hill, "Year 3", 2, t0);
        Add("ann", Role::Student, easyClass, hill);
        Add("tess", Role::Teacher, std::nullopt, hill);
        client = std::make_unique<SchoolClient>(Key().PublicCertificate());
        client->UseLoopback(server->port);
    }
    void TearDown() override {
        client.reset();
        server.reset();
        BackendTest::TearDown();
    }

    void Add(const std::string& name, Role role, std::optional<std::int64_t> classId, std::int64_t school) {
        PasswordHasher hasher(1, PasswordHasher::Minimal());
        User u;
        u.username = name;
        u.role = role;
        u.classId = classId;
        u.schoolId = school;
        u.passwordHash = *hasher.Hash(PasswordHasher::ClientForm(name + "-Pass"));
        u.registered = t0;
        ASSERT_TRUE(server->store->AddUser(u).ok());
    }
    std::int64_t LogIn(const std::string& name) {
        Outcome login = client->Login(name, name + "-Pass");
        EXPECT_TRUE(login.fields) << login.Text();
        return (*server->store->FindUserByName(name))->id;
    }
    std::size_t Stored(std::int64_t user) { return server->store->ResultsOf(user)->size(); }

    Seconds clock = t0;
    std::unique_ptr<ServerUnderTest> server;
    std::unique_ptr<SchoolClient> client;
    std::int64_t easyClass = 0;
};

// Level 132 is in the easy course (2) only, 252 in the hard course (3) only.
TEST_P(ResultUploadTest, AResultMustBelongToTheUploadersCourse) {
    const std::int64_t ann = LogIn("ann");
    struct Case {
        Texts values;
        bool stored;
    };
    for (const auto& [values, stored] : std::vector<Case>{
             {Upload("132", "2"), true},
             {Upload("132", ""), true},    // no course: the class's course
             {Upload("252", "3"), false},  // the hard course is not the class's
             {Upload("252", ""), false},
             {Upload("252", "2"), false},  // a hard level named as the easy course's
             {Upload("132", "77"), false}, // no such course
         }) {
        const std::size_t before = Stored(ann);
        Outcome sent = client->Execute("SendProgressData", Send(values));
        EXPECT_EQ(sent.fields.has_value(), stored) << values[0] << " in course " << values[9] << ": " << sent.Text();
        EXPECT_EQ(Stored(ann), before + (stored ? 1 : 0)) << values[0] << " in course " << values[9];
    }
    auto progress = server->store->ClassProgress(easyClass);
    ASSERT_TRUE(progress.ok());
    EXPECT_EQ(progress->front().levelsPlayed, 1);

    // A teacher chooses a course: any that exists, with its own levels.
    const std::int64_t tess = LogIn("tess");
    EXPECT_TRUE(client->Execute("SendProgressData", Send(Upload("252", "3"))).fields);
    EXPECT_TRUE(client->Execute("SendProgressData", Send(Upload("132", "2"))).fields);
    EXPECT_TRUE(client->Execute("SendProgressData", Send(Upload("132", "3"))).error);
    EXPECT_TRUE(client->Execute("SendProgressData", Send(Upload("252", "77"))).error);
    EXPECT_EQ(Stored(tess), 2u);
}

// The level lists are kept by each server process: a course replaced through another one must
// count from the next upload on.
TEST_P(ResultUploadTest, ACourseChangedThroughAnotherServerCountsAtOnce) {
    LogIn("ann");
    ASSERT_TRUE(client->Execute("SendProgressData", Send(Upload("132", "2"))).fields);  // the lists are read now
    auto other = scratch->Open();
    SchoolStore otherStore(*other);
    Course easy = **otherStore.GetCourse(2);
    const std::string level132 = easy.records[1];
    ASSERT_TRUE(level132.starts_with("132|"));
    easy.records.erase(easy.records.begin() + 1);
    ASSERT_TRUE(otherStore.PutCourse(easy, true, t0).ok());
    EXPECT_TRUE(client->Execute("SendProgressData", Send(Upload("132", "2", "Program=W,2-Function="))).error);

    easy.records.push_back(level132);
    ASSERT_TRUE(otherStore.PutCourse(easy, true, t0).ok());
    EXPECT_TRUE(client->Execute("SendProgressData", Send(Upload("132", "2", "Program=W,3-Function="))).fields);
}

// The game's retries and a recorded request played again look the same: one result is kept,
// and every copy gets the answer the first one got, also from a second server process.
TEST_P(ResultUploadTest, TheSameRequestStoresOneResult) {
    const std::int64_t ann = LogIn("ann");
    Outcome first = client->Execute("SendProgressData", Send(Upload("132", "2")));
    ASSERT_TRUE(first.fields) << first.Text();
    const HttpForm recorded = client->Http().Requests().back().form;
    ServerUnderTest second(scratch->Open(), [this] { return clock; });
    const std::string again = server->Post(recorded);
    EXPECT_FALSE(again.starts_with("ERROR")) << again;
    EXPECT_EQ(second.Post(recorded), again);
    EXPECT_EQ(server->Post(recorded), again);
    EXPECT_EQ(Stored(ann), 1u);

    // A new completion of the same level is a new request.
    Texts better = Upload("132", "2");
    better[6] = "9.25";
    EXPECT_TRUE(client->Execute("SendProgressData", Send(better)).fields);
    EXPECT_EQ(Stored(ann), 2u);
    // So is the same upload in a new login: its key set differs.
    LogIn("ann");
    EXPECT_TRUE(client->Execute("SendProgressData", Send(Upload("132", "2"))).fields);
    EXPECT_EQ(Stored(ann), 3u);
}

// Text that is not UTF-8 is refused for good, the same on both backends.
TEST_P(ResultUploadTest, TextThatIsNotUtf8IsRefused) {
    const std::int64_t ann = LogIn("ann");
    for (const std::string bad : {"\xff", "\xc3", "\xc3(", "\xc0\xaf", "\xe0\x80\xaf", "\xed\xa0\x80", "\xf4\x90\x80\x80",
                                  "\x80"}) {
        for (std::size_t field : {1u, 7u, 8u}) {
            Texts values = Upload("132", "2");
            values[field] += bad;
            Outcome sent = client->Execute("SendProgressData", Send(values));
            EXPECT_EQ(sent.error.value_or(""), refusedResult) << "field " << field;
        }
    }
    EXPECT_EQ(Stored(ann), 0u);
    // Letters beyond ASCII are text like any other.
    EXPECT_TRUE(client->Execute("SendProgressData", Send(Upload("132", "2", "Program=W,1-Function=", "Linux \xc3\xa9\xe2\x9c\x93"))).fields);
    EXPECT_EQ(Stored(ann), 1u);
}

ZIMBLY_ON_BOTH_BACKENDS(ResultUploadTest);

// The database on a disk that fills up, mounted for the test (root only).
// SQLite's file, or a PostgreSQL cluster of its own (which takes some 40 MB to start with).
class FullDiskUploadTest : public ResultUploadTest {
protected:
    void SetUp() override {
        const bool sqlite = GetParam() == "sqlite";
        disk.emplace(sqlite ? 512 * 1024 : 64 << 20);
        if (!disk->Mounted()) GTEST_SKIP() << disk->WhyNot();
        if (sqlite) {
            sqliteFolder = disk->Path();
        } else {
            postgres.emplace(disk->Path());
            if (postgres->Url().empty()) GTEST_SKIP() << postgres->WhyNot();
            postgresUrl = postgres->Url();
        }
        ResultUploadTest::SetUp();
    }
    void TearDown() override {
        if (disk) disk->Free();
        ResultUploadTest::TearDown();
        postgres.reset();
        disk.reset();
    }
    std::optional<::zimbly::testing::SmallDisk> disk;
    std::optional<testing::PostgresOnDisk> postgres;
};

TEST_P(FullDiskUploadTest, AFullDiskRefusesNewResultsForARetryServesReadsLosesNothingAndRecovers) {
    const std::int64_t ann = LogIn("ann");
    ASSERT_TRUE(client->Execute("SendProgressData", Send(Upload("132", "2"))).fields);
    ASSERT_TRUE(disk->Fill());
    // Pages the database already holds may take a few results more; every one it confirms must
    // stay, and the first it cannot keep is refused with the answer the game retries on.
    std::size_t confirmed = 1;
    std::optional<Texts> refused;
    for (int i = 0; i < 500 && !refused; ++i) {
        Texts next = Upload("132", "2", "Program=W," + std::to_string(i % 9 + 1) + "-Function=");
        next[6] = std::to_string(i) + ".5";
        Outcome sent = client->Execute("SendProgressData", Send(next));
        ASSERT_TRUE(sent.Answered());
        if (sent.fields) {
            ++confirmed;
        } else {
            EXPECT_NE(sent.error->find("the game will try again"), std::string::npos) << *sent.error;
            refused = next;
        }
    }
    ASSERT_TRUE(refused) << "a full disk took every result";
    EXPECT_EQ(Stored(ann), confirmed);
    Outcome progress = client->Execute("GetProgressData", {"0.1.0", ""});
    ASSERT_TRUE(progress.fields) << progress.Text();
    EXPECT_EQ(progress.fields->size(), confirmed + 1);

    // Room again: the game's retry is stored by the same server, which was never restarted.
    disk->Free();
    Outcome retried = client->Execute("SendProgressData", Send(*refused));
    ASSERT_TRUE(retried.fields) << retried.Text();
    EXPECT_EQ(Stored(ann), confirmed + 1);
    std::unique_ptr<Database> again = scratch->Open();
    EXPECT_EQ(SchoolStore(*again).ResultsOf(ann)->size(), confirmed + 1);
}

ZIMBLY_ON_BOTH_BACKENDS(FullDiskUploadTest);

}  // namespace
}  // namespace zimbly::school
