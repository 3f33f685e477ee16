// Uploaded results replayed by the real replaying program (zimbly-cli replay) behind the real
// server on a loopback port, on both backends: what agrees, what is stored but marked, what is
// stopped at the replay's bounds, and what a restart leaves to do.
#include "school_server/Replayer.h"

#include "school_server/AdminCommands.h"
#include "school_server/BuiltinCourses.h"
#include "school_server/SchoolHttpServer.h"

#include "SchoolClient.h"
#include "StorageBackends.h"

#include <chrono>
#include <fstream>
#include <optional>
#include <set>
#include <sstream>
#include <thread>

namespace zimbly::school {
namespace {

using testing::BackendTest;
using testing::Outcome;
using testing::SchoolClient;
using KeystileAsset::Keystile_Manager;

constexpr Seconds t0 = 1'700'000'000;
const std::filesystem::path replayerProgram = ZIMBLY_CLI_PROGRAM;

const ServerKey& Key() {
    static const ServerKey key = ServerKey::Generate(2048).value();
    return key;
}

// Level 132 of the easy course: four steps forward to the finish, a target of four moves.
constexpr std::string_view faithful = "Program=W,1,W,1,W,1,W,1-Function=";
// Level 213 (loops, easy course): turns on the spot in six loops inside each other, nine times
// each: half a million turns, for far longer than any bound of these tests.
constexpr std::string_view endless = "Program=D,D,D,D,D,D,L,1,9,9,9,9,9,9-Function=";

Keystile_Manager::Values Upload(std::string level, std::string_view solution, std::string moves, std::string score) {
    return {level, std::string(solution), moves, "0", "0", score, "12.5", "Linux", "0.1.0", "2"};
}

// One school server process, replaying with `replayer` unless that is empty.
struct ReplayingServer {
    std::unique_ptr<Database> db;
    std::unique_ptr<SchoolStore> store;
    std::optional<ReplayWorker> replays;
    std::unique_ptr<SchoolService> service;
    std::unique_ptr<SchoolHttpServer> http;
    std::thread serving;
    int port = 0;

    ReplayingServer(std::unique_ptr<Database> opened, std::optional<ReplayLimits> limits) : db(std::move(opened)) {
        store = std::make_unique<SchoolStore>(*db);
        ServiceSettings settings;
        settings.passwordCost = PasswordHasher::Minimal();
        settings.now = [] { return t0; };
        if (limits) {
            replays.emplace(*store, Replayer(replayerProgram, *limits), settings.now, 4);
            settings.resultStored = [this] { replays->Wake(); };
            replays->Start();
        }
        service = std::make_unique<SchoolService>(*store, Key(), settings);
        HttpSettings httpSettings;
        httpSettings.port = 0;
        httpSettings.threads = 2;
        http = std::make_unique<SchoolHttpServer>(*service, httpSettings);
        port = http->Bind().value();
        serving = std::thread([this] { http->Serve(); });
    }
    ~ReplayingServer() {
        http->Stop();
        serving.join();
        if (replays) replays->Stop();
    }
};

class ReplayTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        SchoolStore store(*db);
        ASSERT_TRUE(InstallBuiltinCourses(store, t0).ok());
        const auto hill = *store.AddSchool("Hill", t0);
        easyClass = *store.AddClass(hill, "Year 3", 2, t0);
        PasswordHasher hasher(1, PasswordHasher::Minimal());
        User ann;
        ann.username = "ann";
        ann.classId = easyClass;
        ann.schoolId = hill;
        ann.passwordHash = *hasher.Hash(PasswordHasher::ClientForm("ann-Pass"));
        ann.registered = t0;
        ASSERT_TRUE(store.AddUser(ann).ok());
    }
    void TearDown() override {
        client.reset();
        server.reset();
        BackendTest::TearDown();
    }

    void StartServer(std::optional<ReplayLimits> limits = ReplayLimits{}) {
        // One client at a time: a client's end takes the key resource with it.
        client.reset();
        server.reset();
        server = std::make_unique<ReplayingServer>(scratch->Open(), limits);
        client = std::make_unique<SchoolClient>(Key().PublicCertificate());
        client->UseLoopback(server->port);
        Outcome login = client->Login("ann", "ann-Pass");
        ASSERT_TRUE(login.fields) << login.Text();
    }
    // Uploads as the game does; the answer must be the one a stored result gets.
    void Send(const Keystile_Manager::Values& values) {
        Outcome sent = client->Execute("SendProgressData", values);
        ASSERT_TRUE(sent.fields) << sent.Text();
        EXPECT_EQ(sent.fields->front(), "Result saved");
    }

    struct Row {
        std::string state, note;
        std::optional<std::int64_t> completed, moves, score;
    };
    // The results in upload order, as the replays left them.
    std::vector<Row> Rows() {
        auto rows = school::Run<SqlRows>(*db, Database::Kind::Read, [](SqlConnection& sql) {
            return sql.Query("SELECT replay_state, replay_note, replay_completed, replay_moves, replay_score FROM results ORDER BY id");
        });
        EXPECT_TRUE(rows.ok()) << rows.error();
        std::vector<Row> out;
        for (const SqlRow& r : rows ? *rows : SqlRows{}) {
            auto number = [&](std::size_t c) { return r.IsNull(c) ? std::nullopt : std::optional<std::int64_t>(r.Int(c)); };
            out.push_back({r.Text(0), r.Text(1), number(2), number(3), number(4)});
        }
        return out;
    }
    // The results once none is pending any more.
    std::vector<Row> Replayed(std::size_t expected) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        for (;;) {
            std::vector<Row> rows = Rows();
            const bool pending = std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.state == "pending"; });
            if ((rows.size() == expected && !pending) || std::chrono::steady_clock::now() > until) return rows;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    std::string ProgressReport() {
        std::ostringstream out, err;
        std::istringstream in;
        AdminContext context{out, err, in, [] { return t0; }, PasswordHasher::Minimal()};
        const std::vector<std::string> args = {"progress", "--database", scratch->Location(), "--class", std::to_string(easyClass)};
        EXPECT_EQ(RunAdminCommand(args, context), 0) << err.str();
        return out.str();
    }

    std::int64_t easyClass = 0;
    std::unique_ptr<ReplayingServer> server;
    std::unique_ptr<SchoolClient> client;
};

TEST_P(ReplayTest, AFaithfulUploadAgreesAndAForgedOneIsStoredButMarked) {
    StartServer();
    struct Case {
        Keystile_Manager::Values upload;
        std::string state;
        std::string note;  // a part of it
    };
    const std::vector<Case> cases = {
        {Upload("132", faithful, "4", "300"), "agrees", ""},
        // Three stars for a program that stops short of the finish.
        {Upload("132", "Program=W,1-Function=", "1", "300"), "differs", "does not complete the level"},
        {Upload("132", faithful, "3", "300"), "differs", "it takes 4 moves, not 3"},
        {Upload("132", faithful, "4", "200"), "differs", "earns 3 stars, not 2"},
        {Upload("132", "Program=Q,1-Function=", "1", "300"), "failed", "cannot be read"},
    };
    for (const Case& c : cases) Send(c.upload);
    const std::vector<Row> rows = Replayed(cases.size());
    ASSERT_EQ(rows.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(rows[i].state, cases[i].state) << cases[i].upload[1].value_or("") << ": " << rows[i].note;
        EXPECT_NE(rows[i].note.find(cases[i].note), std::string::npos) << rows[i].note;
    }
    // The replay's own figures stand beside the sent ones.
    EXPECT_EQ(rows[0].completed, 1);
    EXPECT_EQ(rows[0].moves, 4);
    EXPECT_EQ(rows[0].score, 300);
    EXPECT_EQ(rows[1].completed, 0);
    EXPECT_EQ(rows[1].moves, 1);

    const std::string report = ProgressReport();
    EXPECT_NE(report.find("4 NOT REPLAYED"), std::string::npos) << report;
    EXPECT_NE(report.find("ann, level 132"), std::string::npos) << report;
    EXPECT_NE(report.find("sent 3 stars in 1 move; differs: the replay does not complete the level"), std::string::npos) << report;
}

// Each bound alone stops a program that runs away; the result is kept and marked, and the next
// upload is replayed by a new process as before.
TEST_P(ReplayTest, ARunawayProgramIsStoppedAtEachBound) {
    struct Case {
        const char* bound;
        ReplayLimits limits;
        std::string note;
    };
    ReplayLimits play, wall, cpu, memory;
    play.playSeconds = 30;
    wall.wallSecondsPerJob = 2;
    wall.playSeconds = 86400;
    cpu.cpuSecondsPerJob = 1;
    cpu.playSeconds = 86400;
    // Less than the replayer needs at all (it runs in a few tens of MB): no program of an upload
    // grows it measurably, so the bound is shown by a process that cannot be given its memory.
    memory.addressSpaceBytes = std::size_t{16} << 20;
    for (const Case& c : std::vector<Case>{{"play", play, "still running at the end of the replay's time"},
                                           {"wall clock", wall, "took longer than 2 s"},
                                           {"CPU", cpu, "CPU time"},
                                           {"memory", memory, "stopped at its bounds"}}) {
        // Under AddressSanitizer the replayer runs without an address-space bound to show.
        if (!replayAddressSpaceBound && c.bound == std::string("memory")) continue;
        Status cleared = AsStatus(db->WriteStatement("DELETE FROM results", {}));
        ASSERT_TRUE(cleared.ok()) << cleared.error();
        StartServer(c.limits);
        Send(Upload("213", endless, "7", "300"));
        if (c.bound != std::string("memory")) Send(Upload("132", faithful, "4", "300"));
        const std::vector<Row> rows = Replayed(c.bound == std::string("memory") ? 1 : 2);
        ASSERT_FALSE(rows.empty()) << c.bound;
        EXPECT_EQ(rows[0].state, "stopped") << c.bound << ": " << rows[0].note;
        EXPECT_NE(rows[0].note.find(c.note), std::string::npos) << c.bound << ": " << rows[0].note;
        if (rows.size() > 1) {
            EXPECT_EQ(rows[1].state, "agrees") << c.bound << ": " << rows[1].note;
        }
    }
}

TEST_P(ReplayTest, ARestartFinishesTheReplaysLeftPending) {
    StartServer(std::nullopt);
    Send(Upload("132", faithful, "4", "300"));
    Send(Upload("132", "Program=W,1-Function=", "1", "300"));
    ASSERT_EQ(Rows().size(), 2u);
    EXPECT_EQ(Rows()[0].state, "pending");
    EXPECT_NE(ProgressReport().find("2 pending"), std::string::npos);
    server.reset();

    StartServer();
    const std::vector<Row> rows = Replayed(2);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].state, "agrees");
    EXPECT_EQ(rows[1].state, "differs");
}

// Servers on one database claiming at once never claim the same result.
TEST_P(ReplayTest, ServersClaimEachResultOnce) {
    SchoolStore store(*db);
    const std::int64_t ann = (*store.FindUserByName("ann"))->id;
    for (int i = 0; i < 40; ++i) {
        ASSERT_TRUE(store.AddResult({ann, 132, 2, std::string(faithful), 4, 0, 0, 300, 1, "Linux", "0.1", t0}).ok());
    }
    std::vector<std::unique_ptr<Database>> handles;
    for (int i = 0; i < 4; ++i) handles.push_back(scratch->Open());
    std::vector<std::vector<std::int64_t>> claimed(handles.size());
    std::vector<std::thread> servers;
    for (std::size_t i = 0; i < handles.size(); ++i) {
        servers.emplace_back([&, i] {
            SchoolStore own(*handles[i]);
            ReplayStore queue(own);
            for (int round = 0; round < 10; ++round) {
                auto jobs = queue.Claim(3, t0, t0 + 600);
                if (!jobs) continue;  // SQLite: busy with another writer
                for (const ReplayJob& job : *jobs) claimed[i].push_back(job.resultId);
            }
        });
    }
    for (std::thread& t : servers) t.join();
    std::multiset<std::int64_t> all;
    for (const auto& ids : claimed) all.insert(ids.begin(), ids.end());
    EXPECT_EQ(std::set<std::int64_t>(all.begin(), all.end()).size(), all.size());
    EXPECT_EQ(all.size(), 40u);
    // A claim lapses: a server that was killed leaves its results to the next one.
    ReplayStore queue(store);
    auto again = queue.Claim(100, t0 + 601, t0 + 1200);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(again->size(), 40u);
    // A renewed claim holds on; given back, the results are there to claim at once.
    std::vector<std::int64_t> ids;
    for (const ReplayJob& job : *again) ids.push_back(job.resultId);
    ASSERT_TRUE(queue.Renew(ids, t0 + 2000).ok());
    EXPECT_TRUE(queue.Claim(100, t0 + 1201, t0 + 1800)->empty());
    ASSERT_TRUE(queue.Release(ids).ok());
    EXPECT_EQ(queue.Claim(100, t0 + 1201, t0 + 1800)->size(), 40u);
}

// A replayer that stops reading before it ends (one that crashed, say) leaves the server's
// writes a broken pipe: that replay is marked and the server goes on.
TEST(ReplayerTest, AReplayerThatStopsReadingTakesOnlyItsReplay) {
    testing::TemporaryFolder folder;
    const std::filesystem::path program = folder.Path() / "deaf-replayer";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nexec 0<&-\nsleep 0.2\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::vector<ReplayJob> jobs = {{1, 2, 132, std::string(faithful), 4, 0, 0, 300}, {2, 2, 132, std::string(faithful), 4, 0, 0, 300}};
    const std::vector<std::string> course(2000, std::string(200, 'x'));  // more than a pipe holds
    const std::vector<ReplayVerdict> verdicts =
        Replayer(program).Replay(jobs, [&](std::int64_t) { return Result<std::vector<std::string>>(course); });
    ASSERT_EQ(verdicts.size(), 2u);
    for (const ReplayVerdict& verdict : verdicts) {
        EXPECT_EQ(verdict.state, ReplayState::Stopped) << verdict.note;
        EXPECT_NE(verdict.note.find("stopped at its bounds"), std::string::npos) << verdict.note;
    }
}

// A replayer stopped from outside (the service on its way down) marks nothing: its replays are
// left for the next start.
TEST(ReplayerTest, AReplayerStoppedFromOutsideLeavesItsReplaysUndone) {
    testing::TemporaryFolder folder;
    const std::filesystem::path program = folder.Path() / "stopped-replayer";
    {
        std::ofstream script(program);
        script << "#!/bin/sh\nread line\nkill -TERM $$\n";
    }
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const std::vector<ReplayJob> jobs = {{1, 2, 132, std::string(faithful), 4, 0, 0, 300}};
    const std::vector<ReplayVerdict> verdicts =
        Replayer(program).Replay(jobs, [](std::int64_t) { return Result<std::vector<std::string>>(std::vector<std::string>{}); });
    EXPECT_TRUE(verdicts.empty());
}

ZIMBLY_ON_BOTH_BACKENDS(ReplayTest);

}  // namespace
}  // namespace zimbly::school
