// Logins against the real server over loopback: the game's own client, and forms the game's
// client made, posted again from other client addresses (127.0.0.2, ...) or many at once.

#include "school_server/SchoolHttpServer.h"

#include "SchoolClient.h"
#include "StorageBackends.h"

#include <httplib.h>

#include <atomic>
#include <thread>

namespace zimbly::school {
namespace {

using testing::BackendTest;
using testing::Outcome;
using testing::SchoolClient;
using KeystileAsset::Keystile;

constexpr Seconds t0 = 1'700'000'000;

const ServerKey& Key() {
    static const ServerKey key = ServerKey::Generate(2048).value();
    return key;
}

// Fails every write of the failed-login counts, as a full disk or a lost database would.
class FailingThrottleWrites : public Database {
public:
    explicit FailingThrottleWrites(Database& inner) : inner(inner) {}
    std::string_view Dialect() const override { return inner.Dialect(); }
    Status Transaction(Kind kind, const Work& work) override {
        return inner.Transaction(kind, [&](SqlConnection& sql) {
            Connection filtered(sql);
            return work(filtered);
        });
    }

private:
    class Connection : public SqlConnection {
    public:
        explicit Connection(SqlConnection& sql) : sql(sql) {}
        using SqlConnection::Query;
        Result<SqlRows> Query(std::string_view text, std::span<const SqlValue> params) override {
            if (text.find("login_") != std::string_view::npos && !text.starts_with("SELECT")) {
                return Result<SqlRows>::Failure("disk I/O error");
            }
            return sql.Query(text, params);
        }

    private:
        SqlConnection& sql;
    };
    Database& inner;
};

class SchoolLoginTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store = std::make_unique<SchoolStore>(*db);
        const auto school = *store->AddSchool("Hill", t0);
        const auto klass = *store->AddClass(school, "Year 3", std::nullopt, t0);
        PasswordHasher hasher(1, PasswordHasher::Minimal());
        User ann;
        ann.username = "ann";
        ann.classId = klass;
        ann.passwordHash = *hasher.Hash(PasswordHasher::ClientForm("ann-pass"));
        ASSERT_TRUE(store->AddUser(ann).ok());
        client = std::make_unique<SchoolClient>(Key().PublicCertificate());
    }
    void TearDown() override {
        client.reset();
        if (server) server->Stop();
        if (serving.joinable()) serving.join();
        server.reset();
        service.reset();
        failing.reset();
        store.reset();
        BackendTest::TearDown();
    }

    // Serves on a loopback port from `storeToServe`, with a clock that moves only when told.
    void Serve(SchoolStore& storeToServe) {
        ServiceSettings settings;
        settings.passwordCost = PasswordHasher::Minimal();
        settings.now = [this] { return clock.load(); };
        service = std::make_unique<SchoolService>(storeToServe, Key(), settings);
        HttpSettings http;
        http.port = 0;
        http.threads = 40;
        server = std::make_unique<SchoolHttpServer>(*service, http);
        auto bound = server->Bind();
        ASSERT_TRUE(bound.ok()) << bound.error();
        port = *bound;
        serving = std::thread([this] { server->Serve(); });
        client->UseLoopback(port);
    }

    // `count` login forms as the game makes them, each with its own key set, not yet sent.
    std::vector<HttpForm> LoginForms(const std::string& username, const std::string& password, int count) {
        client->Http().SetHandler([](const HeadlessHttp::Request&) { return HeadlessHttp::Reply::Never(); });
        client->Http().ClearRequests();
        for (int i = 0; i < count; ++i) {
            Keystile::Session().ClearSession();
            client->Manager().Login(username, password, [](const testing::Fields&) {}, [](const std::string&) {});
        }
        std::vector<HttpForm> forms;
        for (const auto& request : client->Http().Requests()) forms.push_back(request.form);
        client->UseLoopback(port);
        return forms;
    }

    // The answer body to `form` posted from the client address `from`. Under a burst the server
    // may close a new connection that sent nothing for a second, before reading a request; that
    // one is sent again.
    std::string Post(const HttpForm& form, const std::string& from = "127.0.0.1") {
        for (int attempt = 0;; ++attempt) {
            httplib::Client http("127.0.0.1", port);
            http.set_interface(from);
            http.set_read_timeout(30, 0);
            auto answer = http.Post(HttpSettings{}.path.c_str(), form.Encode(), "application/x-www-form-urlencoded");
            if (answer) return answer->body;
            if (attempt == 3) {
                ADD_FAILURE() << "no answer from " << from << ": " << httplib::to_string(answer.error());
                return "";
            }
        }
    }

    std::atomic<Seconds> clock{t0};
    std::unique_ptr<SchoolStore> store;
    std::unique_ptr<FailingThrottleWrites> failing;
    std::unique_ptr<SchoolStore> failingStore;
    std::unique_ptr<SchoolService> service;
    std::unique_ptr<SchoolHttpServer> server;
    std::thread serving;
    int port = 0;
    std::unique_ptr<SchoolClient> client;
};

TEST_P(SchoolLoginTest, SimultaneousWrongLoginsAreCheckedNoMoreThanThePolicyAllows) {
    Serve(*store);
    const auto forms = LoginForms("ann", "guess", 40);
    ASSERT_EQ(forms.size(), 40u);
    std::vector<std::string> answers(forms.size());
    std::vector<std::thread> threads;
    std::atomic<bool> go{false};
    for (std::size_t i = 0; i < forms.size(); ++i) {
        threads.emplace_back([&, i] {
            while (!go) std::this_thread::yield();
            answers[i] = Post(forms[i]);
        });
    }
    go = true;
    for (auto& t : threads) t.join();
    const auto checked = std::count(answers.begin(), answers.end(), SchoolService::wrongLogin);
    EXPECT_EQ(checked, ThrottlePolicy{}.freeFailures);
    for (const std::string& answer : answers) EXPECT_TRUE(answer.starts_with("ERROR: ")) << answer;
}

TEST_P(SchoolLoginTest, ALoginIsRefusedWhenItsAttemptCannotBeRecorded) {
    failing = std::make_unique<FailingThrottleWrites>(*db);
    failingStore = std::make_unique<SchoolStore>(*failing);
    Serve(*failingStore);
    for (const HttpForm& form : LoginForms("ann", "guess", 6)) {
        const std::string answer = Post(form);
        EXPECT_TRUE(answer.starts_with("ERROR: ")) << answer;
        EXPECT_NE(answer, SchoolService::wrongLogin);  // refused before the password was checked
    }
    Outcome right = client->Login("ann", "ann-pass");
    ASSERT_TRUE(right.error) << "logged in without a record of the attempt";
    EXPECT_NE(right.error->find("ERROR"), std::string::npos);  // the game shows its "Unable to login!"
}

TEST_P(SchoolLoginTest, ReplayingARecordedLoginDoesNotClearTheFailures) {
    Serve(*store);
    ASSERT_TRUE(client->Login("ann", "ann-pass").fields);
    const HttpForm recorded = client->Http().Requests().back().form;
    int checked = 0;
    for (const HttpForm& guess : LoginForms("ann", "guess", 18)) {
        if (Post(guess) == SchoolService::wrongLogin) ++checked;
        const std::string replayed = Post(recorded);
        EXPECT_TRUE(replayed.starts_with("ERROR: ")) << replayed;
    }
    EXPECT_EQ(checked, ThrottlePolicy{}.freeFailures);
}

TEST_P(SchoolLoginTest, AClassmatesGuessesNeverLockThePupilOut) {
    Serve(*store);
    // A classmate at another computer tries ann's name again and again, slowly enough that each
    // try is checked.
    for (const HttpForm& guess : LoginForms("ann", "guess", 12)) {
        clock += 120;
        EXPECT_EQ(Post(guess, "127.0.0.2"), SchoolService::wrongLogin);
    }
    // Ann at her own computer logs in at once.
    Outcome own = client->Login("ann", "ann-pass");
    EXPECT_TRUE(own.fields) << own.Text();
    // At the classmate's computer she waits a minute, not a quarter of an hour.
    const auto later = LoginForms("ann", "annpass", 2);
    EXPECT_EQ(Post(later[0], "127.0.0.2"), SchoolService::tooManyLogins);
    clock += 60;
    const std::string answer = Post(later[1], "127.0.0.2");
    EXPECT_EQ(answer.find("ERROR"), std::string::npos) << answer;
}

TEST_P(SchoolLoginTest, ALoginSentWithinASessionIsRefusedAndTheSessionGoesOn) {
    Serve(*store);
    ASSERT_TRUE(client->Login("ann", "ann-pass").fields);
    // Still logged in, so the game's client sends it with the session's SID.
    Outcome again = client->Execute("Login", {"ann", KeystileAsset::Keystile_Security::hash("annpass")});
    ASSERT_TRUE(again.error) << "answered with a session that has no key set";
    EXPECT_TRUE(again.error->starts_with("ERROR: ")) << *again.error;
    Outcome data = client->Execute("GetData", {"0.1.0"});
    EXPECT_TRUE(data.fields) << data.Text();
}

ZIMBLY_ON_BOTH_BACKENDS(SchoolLoginTest);

}  // namespace
}  // namespace zimbly::school
