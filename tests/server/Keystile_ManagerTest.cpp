/*
 * Runs the request manager against a fake school server and checks three sides of each exchange:
 * the form that left, the callback that answered, and the log. The fixture loads a scene holding
 * the manager, and requests then pass through a headless HTTP backend to the server's handler,
 * whose answer arrives while the platform steps frames. Session, settings, certificate reader and
 * log echo are global state, so they are reset around each test. A handler set with server.On must
 * be in place before the request it should answer. Being logged in is decided by the session
 * fields, which the tests set themselves from the login answer.
 */
#include "server/Keystile_Manager.h"

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/http/Http.h"
#include "platform/headless/HeadlessHttp.h"
#include "platform/headless/HeadlessPlatform.h"
#include "server/Base64.h"
#include "server/Keystile.h"
#include "server/Keystile_LocalSettings.h"
#include "server/Keystile_Security.h"
#include "server/Rijndael.h"
#include "tests/server/FakeSchoolServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace zimbly::KeystileAsset {
namespace {

using S = Keystile_Security;
using Fields = std::vector<std::string>;
// Kept as std::string so that expected texts can be built with +, as in "12" + SEP + SEP. SEP
// parts the pieces inside the encrypted text, while DELIM marks off the encrypted part within the
// body of an answer.
const std::string SEP(S::separator);
const std::string DELIM(S::delimitor);

// What one request's callbacks received.
struct Outcome {
    // Both optionals stay empty until a callback runs, so comparing fields and error together also
    // shows which of the two was used.
    std::optional<Fields> fields;
    std::optional<std::string> error;
    // Counted by the success and the error callback alike, so 1 means a single callback ran once,
    // and 0 after enough frames means the request ended silently.
    int calls = 0;
    int frame = -1;
    bool Answered() const { return calls > 0; }
};

class Keystile_ManagerTest : public ::testing::Test {
protected:
    // The certificate and the HTTP handler are in place before a scene with a manager is loaded.
    // The Step after LoadScene comes before the first lookup of the manager, and the assertion
    // stops the test early, since manager() dereferences that pointer unchecked.
    void SetUp() override {
        Log::SetEcho(false);
        Keystile::Session().ClearSession();
        Keystile_LocalSettings::RestoreDefaults();
        ASSERT_TRUE(Keystile_LocalSettings::SetURLtoDomain("school.example/zimbly").ok());
        ServeCertificate(server.Certificate());
        http.SetHandler(server.Handler());
        engine().Scenes().Register("Requests", [](Scene& scene) {
            scene.CreateObject("Keystile")->AddComponent<Keystile_Manager>();
        });
        // A scene without a manager. Loading it takes away the manager of "Requests", which is how
        // a scene change during a request is tested.
        engine().Scenes().Register("Other", [](Scene& scene) { scene.CreateObject("Nothing"); });
        engine().LoadScene("Requests");
        platform.Step();
        ASSERT_NE(Keystile::Manager(), nullptr);
    }
    // These statics outlive the fixture object, so whatever a test left in them, such as a login
    // or a broken certificate, would otherwise leak into tests of other suites in the same
    // process.
    void TearDown() override {
        Keystile::Session().ClearSession();
        S::SetTextResourceReader(nullptr);
        Keystile_LocalSettings::RestoreDefaults();
        Log::SetEcho(true);
    }

    Engine& engine() { return platform.engine(); }
    Keystile_Manager& manager() { return *Keystile::Manager(); }
    Keystile_Session& session() { return Keystile::Session(); }

    // The lambda holds its own copy of the text, so the reader stays usable after this call
    // returns. It answers to the one name "PublicCertificate" and fails for others, so a request
    // for a wrongly named resource shows up as a missing key.
    void ServeCertificate(std::string text) {
        S::SetTextResourceReader([text](std::string_view name) -> Result<std::string> {
            if (name == "PublicCertificate") return text;
            return Result<std::string>::Failure("no resource");
        });
    }

    // Captures the outcome by reference, so the Outcome must stay alive until the callback has run
    // or can no longer run.
    Keystile_Manager::SuccessCallback OnSuccess(Outcome& outcome) {
        return [this, &outcome](const Fields& fields) {
            outcome.fields = fields;
            ++outcome.calls;
            outcome.frame = engine().FrameCount();
        };
    }
    Keystile_Manager::ErrorCallback OnError(Outcome& outcome) {
        return [this, &outcome](const std::string& error) {
            outcome.error = error;
            ++outcome.calls;
            outcome.frame = engine().FrameCount();
        };
    }

    // Sends and then steps frames until either callback has run. When the limit of 10 passes
    // first, the outcome comes back with calls at 0, so callers check fields, error or calls
    // rather than assume an answer.
    Outcome Execute(const std::string& action, Keystile_Manager::Values values) {
        Outcome outcome;
        manager().ExecuteOnServer(action, OnSuccess(outcome), OnError(outcome), std::move(values));
        platform.RunUntil([&] { return outcome.Answered(); }, 10);
        return outcome;
    }

    // Logs in as the login screen does with the answer's session id and role.
    void LogIn(const std::string& role = "Student") {
        // Replaces the handler for "Login", so the role asked for here is the one the answer
        // carries. Fields 1 and 2 of that answer are the session id and the role's name.
        server.On("Login", [this, role](const FakeSchoolServer::Received& r) { return server.LoginAnswer(r, role); });
        Outcome outcome;
        manager().Login("pupil", "secret", OnSuccess(outcome), OnError(outcome));
        platform.RunUntil([&] { return outcome.Answered(); }, 10);
        // A failed assertion returns from this helper only. The calling test goes on, logged out.
        ASSERT_TRUE(outcome.fields) << outcome.error.value_or("");
        session().Session_id = outcome.fields->at(1);
        // The test sets this flag, not the manager. From here on requests carry the session id and
        // keep the current key set instead of making a new one.
        session().LoggedIn = true;
        // The result of ToEnum is dereferenced unchecked, so the role passed to LogIn must be the
        // name of a Keystile_UserRole value.
        session().Role = *S::ToEnum<Keystile_UserRole>(outcome.fields->at(2));
    }

    // The session's key set applied to an encrypted text, without removing the end marker.
    std::string DecryptRaw(const std::string& base64) {
        // Uses the key set the session holds now. The text must therefore have been encrypted
        // under it: after a further logged-out request or ClearSession, an earlier text no longer
        // decrypts with it.
        auto key = Base64Decode(session().AES_Key);
        auto iv = Base64Decode(session().AES_IV);
        auto encrypted = Base64Decode(base64);
        EXPECT_TRUE(key && iv && encrypted);
        auto cipher = Rijndael::Create(*key, 32);
        auto plain = RijndaelCbcDecrypt(*cipher, *iv, *encrypted);
        EXPECT_TRUE(plain.ok());
        return plain ? std::string(plain->begin(), plain->end()) : "";
    }

    // Declared before the platform: the backend outlives the engine's teardown.
    FakeSchoolServer server;
    HeadlessHttp http;
    HeadlessPlatform platform;
    LogCapture log;
};

// While logged in, SID stands where a logged-out request has AESKeys and NotConnectedYet, because
// the server already knows the key set from the login.
TEST_F(Keystile_ManagerTest, LoggedInRequestSendsTheSessionIdAndTheValueThenTheToken) {
    LogIn();
    const std::string keyBefore = session().AES_Key;
    // Taken before sending, so a callback run inside the call would record this same frame number
    // and fail the comparison at the end.
    const int sentAt = engine().FrameCount();
    Outcome outcome = Execute("GetData", {"0.1.0"});

    const auto request = server.Last();
    EXPECT_EQ(request.fieldNames, (Fields{"Action", "GameName", "GameVersion", "SID", "EncryptedInfo"}));
    EXPECT_EQ(request.url, "https://school.example/zimbly/Keystile_Server/Game/Server.php");
    const HttpForm& form = http.Requests().back().form;
    EXPECT_EQ(form.Get("Action"), "GetData");
    EXPECT_EQ(form.Get("GameName"), "Zimbly");
    EXPECT_EQ(form.Get("GameVersion"), "1.0");
    EXPECT_EQ(form.Get("SID"), session().Session_id);
    // The token is the last piece, after the values, and the end marker follows it with no
    // separator. The fake server and the manager both rely on the token's place at the end to tell
    // it from the values.
    EXPECT_EQ(DecryptRaw(*form.Get("EncryptedInfo")), "0.1.0" + SEP + session().Session_token + "<ENC_END>");
    // The key set of the login is kept while logged in.
    EXPECT_EQ(session().AES_Key, keyBefore);

    ASSERT_TRUE(outcome.fields) << outcome.error.value_or("");
    EXPECT_EQ(*outcome.fields, Fields{"OK"});
    EXPECT_EQ(outcome.calls, 1);
    EXPECT_GT(outcome.frame, sentAt) << "answers arrive in a later frame, never inside the call";
}

TEST_F(Keystile_ManagerTest, LoggedOutRequestCarriesANewKeySetSealedForTheServer) {
    // Fills the session with a first key set. Without it the inequality checks below would compare
    // against a cleared session and would pass even if keys were made only once.
    ASSERT_TRUE(S::PrepareSecurityInformation().ok());
    // A copy is needed, not a reference: the request overwrites the session's keys and token in
    // place.
    const Keystile_Session before = session();
    Outcome outcome = Execute("GetData", {"0.1.0"});

    const auto request = server.Last();
    EXPECT_EQ(request.fieldNames,
              (Fields{"Action", "GameName", "GameVersion", "AESKeys", "NotConnectedYet", "EncryptedInfo"}));
    EXPECT_EQ(request.notConnectedYet, "true");
    EXPECT_EQ(request.fault, "");
    EXPECT_NE(session().AES_Key, before.AES_Key);
    EXPECT_NE(session().AES_IV, before.AES_IV);
    EXPECT_NE(session().Session_token, before.Session_token);
    EXPECT_EQ(session().Session_token.size(), 128u);
    // What the server unsealed with its private key is the session's new key set.
    EXPECT_EQ(request.aesKey, session().AES_Key);
    EXPECT_EQ(request.aesIv, session().AES_IV);
    EXPECT_EQ(request.values, Fields{"0.1.0"});
    EXPECT_EQ(request.token, session().Session_token);
    ASSERT_TRUE(outcome.fields);
}

// Values are found by position, so a missing one must still take up its place. {"12", none, none}
// becomes "12", three separators and the token, which splits back into "12", "" and "". With no
// values there is no separator at all, otherwise the server would read one empty value.
TEST_F(Keystile_ManagerTest, MissingValuesTravelAsEmptyPiecesAndNoValuesAsTheTokenAlone) {
    LogIn();
    Execute("SendData", {"12", std::nullopt, std::nullopt});
    EXPECT_EQ(DecryptRaw(*http.Requests().back().form.Get("EncryptedInfo")),
              "12" + SEP + SEP + SEP + session().Session_token + "<ENC_END>");
    EXPECT_EQ(server.Last().values, (Fields{"12", "", ""}));

    Execute("News", {});
    EXPECT_EQ(DecryptRaw(*http.Requests().back().form.Get("EncryptedInfo")), session().Session_token + "<ENC_END>");
    EXPECT_TRUE(server.Last().values.empty());
}

// Each row gives a raw answer and the one callback it must lead to. The login comes first so that
// the same key set serves all rows.
TEST_F(Keystile_ManagerTest, AnswersReachTheRightCallback) {
    LogIn();
    struct Case {
        const char* name;
        std::function<FakeSchoolServer::Answer()> answer;
        // At most one of these two is set in a row. The empty one is compared as well, which
        // proves that the other callback stayed silent.
        std::optional<Fields> fields;
        std::optional<std::string> error;
    };
    using Answer = FakeSchoolServer::Answer;
    // The manager reports an answer it cannot read with the same text as a wrong token: no
    // delimiter, bad Base64 and an empty body all end here. Only the log tells them apart.
    const std::string tokens(Keystile_Manager::tokensDontMatch);
    // Answer::With takes the fields without the token. The token travels as an extra last piece
    // which the manager checks and removes, so With({}) is a success with an empty list, not an
    // error. The override in "another token" has the usual 128 characters, so it differs in
    // content and not in length.
    const std::vector<Case> cases = {
        {"text before the delimiter is ignored",
         [] { return Answer::With({"first", "second"}, "<html>Notice: anything at all</html>\n"); }, Fields{"first", "second"}, {}},
        {"only the token gives no fields", [] { return Answer::With({}); }, Fields{}, {}},
        {"empty fields are kept", [] { return Answer::With({"", "x", ""}); }, Fields{"", "x", ""}, {}},
        {"another token", [] { Answer a = Answer::With({"a", "b"}); a.tokenOverride = std::string(128, 'Q'); return a; }, {}, tokens},
        {"a server refusal is handed on whole",
         [] { Answer a; a.rawBody = "ERROR: wrong user name or password"; return a; }, {},
         "ERROR: wrong user name or password"},
        {"\"error\" anywhere, even where the encrypted part would be",
         [] { Answer a; a.rawBody = "x" + DELIM + "QUJDerrorREVG"; return a; }, {}, "x" + DELIM + "QUJDerrorREVG"},
        {"empty body", [] { Answer a; a.rawBody = ""; return a; }, {}, tokens},
        {"no delimiter", [] { Answer a; a.rawBody = "Welcome to the school server"; return a; }, {}, tokens},
        {"encrypted part not Base64", [] { Answer a; a.rawBody = DELIM + "%%%%"; return a; }, {}, tokens},
        {"encrypted part under another key", [] { Answer a; a.rawBody = DELIM + std::string(44, 'A'); return a; }, {}, tokens},
        {"nothing after the delimiter", [] { Answer a; a.rawBody = "text" + DELIM; return a; }, {}, tokens},
        {"HTTP failure", [] { Answer a = Answer::With({"OK"}); a.status = 500; return a; }, {}, "Server can't be reached: HTTP error 500"},
        {"host unreachable", [] { Answer a; a.transportError = "Could not resolve host: school.example"; return a; }, {},
         "Server can't be reached: Could not resolve host: school.example"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The handler refers to the current row, so it must be replaced before a GetData request
        // is sent outside this loop.
        server.On("GetData", [&](const FakeSchoolServer::Received&) { return c.answer(); });
        const Outcome outcome = Execute("GetData", {"0.1.0"});
        EXPECT_EQ(outcome.calls, 1);
        EXPECT_EQ(outcome.fields, c.fields);
        EXPECT_EQ(outcome.error, c.error);
    }
    // The callbacks get short messages for the player, so the details a maintainer needs, such as
    // the server's text or the host that failed, have to be in the log.
    EXPECT_TRUE(log.Contains("The server's answer does not contains any encryption delimitor, the server's answer is "
                             "[Welcome to the school server]"));
    EXPECT_TRUE(log.Contains("Session tokens don't match!"));
    EXPECT_TRUE(log.Contains("Check the school server's address"));
    EXPECT_TRUE(log.Contains("Could not resolve host: school.example"));
}

// The body is built as head, delimiter, encrypted part, delimiter, trailing text. The reader must
// return the pieces of the encrypted part alone, so text that a server appends after its answer
// does no harm. The token is still the last piece here, because it is compared and removed in a
// later step.
TEST_F(Keystile_ManagerTest, AnswerIsReadBetweenTheFirstAndTheSecondDelimiter) {
    // No login has run in this test, and both building and reading the answer need a key set in
    // the session.
    ASSERT_TRUE(S::PrepareSecurityInformation().ok());
    auto keySet = SchoolProtocol::KeySet::FromBase64(session().AES_Key, session().AES_IV);
    ASSERT_TRUE(keySet.ok());
    const std::string body =
        SchoolProtocol::FrameAnswer(*keySet, Fields{"a", "b"}, session().Session_token, "head") + DELIM + "trailing";
    const auto pieces = Keystile_Manager::readServerDatas(body);
    ASSERT_TRUE(pieces);
    EXPECT_EQ(*pieces, (Fields{"a", "b", session().Session_token}));
}

// Input checks answer inside the call, before a form is built. The test stays logged out, which
// lets the rows for modify, notice, achievements and reports list fail on the missing login.
TEST_F(Keystile_ManagerTest, ChecksFailAtOnceAndSendNothing) {
    struct Case {
        const char* name;
        std::function<void(Keystile_Manager&, Keystile_Manager::SuccessCallback, Keystile_Manager::ErrorCallback)> call;
        // An empty text marks the row where neither callback may run: an empty action is reported
        // in the log alone.
        std::string error;
    };
    using M = Keystile_Manager;
    const std::string notLoggedIn(M::notLoggedIn);
    // Lengths count characters, not bytes. The name made of two characters of two bytes each is 4
    // bytes long, so a byte count would let it pass the minimum of 3. "@b" holds an @ and is still
    // refused as an address.
    const std::vector<Case> cases = {
        {"login, empty", [](M& m, auto s, auto e) { m.Login("", "secret", s, e); }, "Please fill all the fields to log in."},
        {"login, short name", [](M& m, auto s, auto e) { m.Login("ab", "secret", s, e); },
         "Username must be at least 3 characters long."},
        {"login, short password", [](M& m, auto s, auto e) { m.Login("abc", "pw", s, e); },
         "Password must be at least 3 characters long."},
        {"login, two characters of two bytes each", [](M& m, auto s, auto e) { m.Login("\xC3\xA9\xC3\xA9", "secret", s, e); },
         "Username must be at least 3 characters long."},
        {"register, empty", [](M& m, auto s, auto e) { m.Register("abc", "", "secret", s, e); },
         "Please fill all the fields to register."},
        {"register, short name", [](M& m, auto s, auto e) { m.Register("ab", "a@b.c", "secret", s, e); },
         "Your username must be at least 3 characters long."},
        {"register, mail without @", [](M& m, auto s, auto e) { m.Register("abc", "abc.de", "secret", s, e); },
         "Your email address is not valid."},
        {"register, short password", [](M& m, auto s, auto e) { m.Register("abc", "a@b.c", "pw", s, e); },
         "Your password must be at least 3 characters long."},
        {"modify, logged out", [](M& m, auto s, auto e) { m.Modify("abc", "a@b.c", "secret", s, e); }, notLoggedIn},
        {"forgot, empty", [](M& m, auto s, auto e) { m.Forgot("", s, e); },
         "Please fill all the fields to generate a new password."},
        {"forgot, short", [](M& m, auto s, auto e) { m.Forgot("@b", s, e); }, "Email address is not valid."},
        {"notice, logged out", [](M& m, auto s, auto e) { m.Notice(s, e); }, notLoggedIn},
        {"achievements, logged out", [](M& m, auto s, auto e) { m.GetAchievements(s, e); }, notLoggedIn},
        {"reports list, logged out", [](M& m, auto s, auto e) { m.ReportsList(s, e); }, notLoggedIn},
        {"empty action", [](M& m, auto s, auto e) { m.ExecuteOnServer("", s, e, {}); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Outcome outcome;
        c.call(manager(), OnSuccess(outcome), OnError(outcome));
        if (c.error.empty()) {
            EXPECT_EQ(outcome.calls, 0);
        } else {
            EXPECT_EQ(outcome.calls, 1) << "the error callback runs before the operation returns";
            EXPECT_EQ(outcome.error, c.error);
        }
        // Extra frames catch a second callback or a request that was sent despite the refusal.
        platform.StepFrames(3);
        EXPECT_EQ(outcome.calls, c.error.empty() ? 0 : 1);
    }
    EXPECT_TRUE(http.Requests().empty());
    EXPECT_TRUE(log.Contains("createForm: No action has been set."));
}

// A teacher is logged in but is no administrator, so a refusal here comes from the role check and
// not from the login check.
TEST_F(Keystile_ManagerTest, AdministratorsActionsRefuseOtherRolesAndOthersChecksNeedALogin) {
    LogIn("Teacher");
    using M = Keystile_Manager;
    const std::vector<std::function<void(M&, M::SuccessCallback, M::ErrorCallback)>> adminOnly = {
        [](M& m, auto s, auto e) { m.ReportsList(s, e); },
        [](M& m, auto s, auto e) { m.GetScreenshot("4", s, e); },
        [](M& m, auto s, auto e) { m.SaveReportsList({"a"}, s, e); },
        [](M& m, auto s, auto e) { m.AddNew("t", "x", s, e); },
        [](M& m, auto s, auto e) { m.BanUser("bob", s, e); },
        [](M& m, auto s, auto e) { m.UnBanUser("bob", s, e); },
        [](M& m, auto s, auto e) { m.ChangeUserRole("bob", Keystile_UserRole::Admin, s, e); },
    };
    // The login itself has already sent a request, so the list is compared with this count instead
    // of with zero.
    const std::size_t sentBefore = http.Requests().size();
    for (const auto& call : adminOnly) {
        Outcome outcome;
        call(manager(), OnSuccess(outcome), OnError(outcome));
        EXPECT_EQ(outcome.error, "Only administrators get execute this action.");
    }
    EXPECT_EQ(http.Requests().size(), sentBefore);

    // Each of these calls breaks one rule only. "ab" is too short an explanation but comes with a
    // screenshot, and the next report is long enough but has none, so the expected message can
    // have only one cause.
    Outcome report;
    manager().Report("ab", "png", OnSuccess(report), OnError(report));
    EXPECT_EQ(report.error, "Please explain the situation to report an abuse.");
    Outcome noShot;
    manager().Report("he took my coins", "", OnSuccess(noShot), OnError(noShot));
    EXPECT_EQ(noShot.error, "No screenshot taken.");
    Outcome unnamed;
    manager().UpdateAchievement("", 50, OnSuccess(unnamed), OnError(unnamed));
    EXPECT_EQ(unnamed.error, "Please set the name of the achievement you want to unlock.");
}

// The server's view of each operation: its action name and the values left after decrypting,
// splitting and taking off the token. Passwords arrive as S::hash of the typed text, never as
// typed.
TEST_F(Keystile_ManagerTest, OperationsSendTheirActionAndValues) {
    Outcome login;
    manager().Login("pupil", "Secret", OnSuccess(login), OnError(login));
    platform.RunUntil([&] { return login.Answered(); }, 5);
    EXPECT_EQ(server.Last().action, "Login");
    EXPECT_EQ(server.Last().values, (Fields{"pupil", S::hash("Secret")}));

    session().Session_id = login.fields->at(1);
    session().LoggedIn = true;
    // The manager's role check reads this session field, so setting it is enough to let the
    // administrator's operations in the table be sent.
    session().Role = Keystile_UserRole::Admin;
    struct Case {
        std::function<void(Keystile_Manager&, Keystile_Manager::SuccessCallback, Keystile_Manager::ErrorCallback)> call;
        std::string action;
        Fields values;
    };
    // The order on the wire differs from that of the parameters: Register takes the name first but
    // sends the mail first. The trailing 2 given to ExecuteOnServer is the zero-based index of the
    // value to hash, so "pw3" is hashed and the two before it are not. Numbers are written without
    // padding: 12.5 gives "12.5" and 50 gives "50".
    const std::vector<Case> cases = {
        {[](auto& m, auto s, auto e) { m.Register("bob", "b@s.org", "pw1", s, e); }, "Register",
         {"b@s.org", "bob", S::hash("pw1")}},
        {[](auto& m, auto s, auto e) { m.Modify("bob", "b@s.org", "pw2", s, e); }, "Modify",
         {"b@s.org", "bob", S::hash("pw2")}},
        {[](auto& m, auto s, auto e) { m.Forgot("b@s.org", s, e); }, "Forgot", {"b@s.org"}},
        {[](auto& m, auto s, auto e) { m.ExecuteOnServer("RegisterStudent", s, e, {"a@b.c", "ada", "pw3"}, 2); },
         "RegisterStudent", {"a@b.c", "ada", S::hash("pw3")}},
        {[](auto& m, auto s, auto e) { m.UpdateAchievement("stars", 12.5, s, e); }, "UnlockAchievement", {"stars", "12.5"}},
        {[](auto& m, auto s, auto e) { m.UpdateAchievement("stars", 50, s, e); }, "UnlockAchievement", {"stars", "50"}},
        {[](auto& m, auto s, auto e) { m.GetAchievements(s, e); }, "Achievements", {}},
        {[](auto& m, auto s, auto e) { m.ChangeUserRole("bob", Keystile_UserRole::Teacher, s, e); }, "ChangeUserRole",
         {"bob", "Teacher"}},
        {[](auto& m, auto s, auto e) { m.SaveReportsList({"1", std::nullopt}, s, e); }, "SaveAdministration", {"1", ""}},
        {[](auto& m, auto s, auto e) { m.CreateTables(s, e); }, "CreateTables", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        Outcome outcome;
        c.call(manager(), OnSuccess(outcome), OnError(outcome));
        platform.RunUntil([&] { return outcome.Answered(); }, 5);
        EXPECT_EQ(server.Last().action, c.action);
        EXPECT_EQ(server.Last().values, c.values);
        EXPECT_EQ(server.Last().fault, "");
        EXPECT_TRUE(outcome.fields);
    }
}

// The scheme depends on the host alone, so port and path are cut off before comparing, and case is
// ignored in the comparison but kept in the URL. A trailing slash on the domain does not lead to a
// double slash.
TEST_F(Keystile_ManagerTest, RequestUrlSchemeIsHttpOnlyForTheLocalHost) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"localhost", "http://localhost/Keystile_Server/Game/Server.php"},
        {"localhost:8080/dev", "http://localhost:8080/dev/Keystile_Server/Game/Server.php"},
        {"LocalHost", "http://LocalHost/Keystile_Server/Game/Server.php"},
        {"school.example", "https://school.example/Keystile_Server/Game/Server.php"},
        {"school.example/zimbly/", "https://school.example/zimbly/Keystile_Server/Game/Server.php"},
        // "localhost" elsewhere than as the host would send passwords in the clear.
        {"localhost.school.example", "https://localhost.school.example/Keystile_Server/Game/Server.php"},
        {"school.example/localhost", "https://school.example/localhost/Keystile_Server/Game/Server.php"},
    };
    for (const auto& [domain, url] : cases) {
        ASSERT_TRUE(Keystile_LocalSettings::SetURLtoDomain(domain).ok()) << domain;
        EXPECT_EQ(Keystile_LocalSettings::RequestURL(), url);
    }
    // Relies on the domain the loop set last. Adding or moving rows changes what this check and
    // the request below must expect.
    EXPECT_EQ(Helpers::GetDomain(), "school.example/localhost");
    Execute("News", {});
    EXPECT_EQ(http.Requests().back().url, "https://school.example/localhost/Keystile_Server/Game/Server.php");

    // In the browser the page's own scheme counts: the browser reaches its server no other way.
    Keystile_LocalSettings::PageScheme = "http://";
    ASSERT_TRUE(Keystile_LocalSettings::SetURLtoDomain("192.168.1.20:8080").ok());
    EXPECT_EQ(Keystile_LocalSettings::RequestURL(), "http://192.168.1.20:8080/Keystile_Server/Game/Server.php");
    Keystile_LocalSettings::RestoreDefaults();
    EXPECT_EQ(Keystile_LocalSettings::PageScheme, "");
}

// The manager goes away with its scene and takes its waiting requests along, so neither callback
// runs, not even the one for errors. Code that waits for an answer across a scene change would
// wait forever.
TEST_F(Keystile_ManagerTest, SceneChangeEndsRequestsWithoutCallbacks) {
    server.On("GetData", [](const auto&) {
        FakeSchoolServer::Answer a = FakeSchoolServer::Answer::With({"late"});
        a.delaySeconds = 1;
        return a;
    });
    Outcome outcome;
    manager().ExecuteOnServer("GetData", OnSuccess(outcome), OnError(outcome), {"0.1.0"});
    // Shows that the request was really under way, since otherwise the silence checked below would
    // prove nothing.
    EXPECT_EQ(Http::InFlight(), 1);
    engine().LoadScene("Other");
    // Runs past the answer's delay of 1 second, so a callback that was merely late would still be
    // counted.
    platform.RunSeconds(2);
    EXPECT_EQ(outcome.calls, 0);
    EXPECT_EQ(Keystile::Manager(), nullptr);
    EXPECT_EQ(Http::InFlight(), 0);
}

// CallbackOn ties a method to a component and checks on delivery whether that component still
// exists. The first request shows that the answer gets through, the second that it is dropped
// after the destruction. Both pass nullptr as the error callback, which the manager accepts.
TEST_F(Keystile_ManagerTest, CallbackOnDoesNothingOnceItsTargetIsGone) {
    struct Listener : Component {
        int answers = 0;
        void Answered(const Fields&) { ++answers; }
    };
    GameObject* object = engine().ActiveScene().CreateObject("Listener");
    Listener& listener = object->AddComponent<Listener>();
    manager().ExecuteOnServer("News", CallbackOn(listener, &Listener::Answered), nullptr, {});
    // The plain reference must not be used once the object is destroyed, so the final check goes
    // through this handle, which turns false by then.
    ObjectRef<Listener> handle(listener);
    platform.StepFrames(3);
    EXPECT_EQ(listener.answers, 1);

    manager().ExecuteOnServer("News", CallbackOn(listener, &Listener::Answered), nullptr, {});
    engine().Destroy(object);
    platform.StepFrames(3);
    EXPECT_FALSE(handle);
}

TEST_F(Keystile_ManagerTest, ACallbackMayStartTheNextRequest) {
    // The login flow chains its requests from inside their answer handlers.
    Outcome second;
    Outcome first;
    manager().ExecuteOnServer(
        "Login",
        [&](const Fields& fields) {
            first.fields = fields;
            ++first.calls;
            session().Session_id = fields.at(1);
            // Must be set before the inner request. Still logged out, that request would make a
            // new key set and send no SID, and the last check would fail.
            session().LoggedIn = true;
            manager().ExecuteOnServer("GetData", OnSuccess(second), OnError(second), {"0.1.0"});
        },
        OnError(first), {"pupil", S::hash("secret")});
    platform.RunUntil([&] { return second.Answered(); }, 5);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.fields, Fields{"OK"});
    EXPECT_EQ(server.Last().sid, session().Session_id);
}

// The session has room for one key set, and each logged-out request writes a new one into it. The
// news answer is encrypted under the first set but read with the second, so it fails as a token
// mismatch while the later request succeeds. Logged-out requests therefore have to run one after
// another.
TEST_F(Keystile_ManagerTest, ALaterLoggedOutRequestReplacesTheKeySetAnEarlierOneWaitsWith) {
    server.On("News", [](const auto&) {
        FakeSchoolServer::Answer a = FakeSchoolServer::Answer::With({"news"});
        a.delaySeconds = 0.5f;
        return a;
    });
    Outcome first, second;
    manager().News(OnSuccess(first), OnError(first));
    manager().ExecuteOnServer("GetData", OnSuccess(second), OnError(second), {"0.1.0"});
    platform.RunUntil([&] { return first.Answered() && second.Answered(); }, 5);
    EXPECT_EQ(first.error, "Session tokens don't match!");
    EXPECT_EQ(second.fields, Fields{"OK"});
}

// Unlike a scene change, a cleared session leaves the manager alive, so the waiting request still
// ends with its error callback. The keys and token that could prove the answer genuine are gone by
// the time it arrives.
TEST_F(Keystile_ManagerTest, AnswerAfterTheSessionIsClearedIsRefused) {
    LogIn();
    server.On("GetData", [](const auto&) {
        FakeSchoolServer::Answer a = FakeSchoolServer::Answer::With({"late"});
        a.delaySeconds = 0.5f;
        return a;
    });
    Outcome outcome;
    manager().ExecuteOnServer("GetData", OnSuccess(outcome), OnError(outcome), {"0.1.0"});
    session().ClearSession();
    platform.RunUntil([&] { return outcome.Answered(); }, 5);
    EXPECT_EQ(outcome.error, "Session tokens don't match!");
    EXPECT_TRUE(log.Contains("Disconnected."));
}

TEST_F(Keystile_ManagerTest, LoggedInWithoutSessionIdStillSends) {
    LogIn();
    session().Session_id.clear();
    Execute("GetData", {"0.1.0"});
    EXPECT_TRUE(log.Contains("ERROR, createForm: Keystile_Session.session_id is empty."));
    // The field is present but empty, which differs from a form without SID.
    EXPECT_EQ(http.Requests().back().form.Get("SID"), "");
}

// A login starts logged out, so its new key set has to be sealed with the server's public key.
// When that key is missing or unusable the login must stop there, because sending on would leave
// the server unable to read the request. The error is checked without stepping a frame, so it has
// to come inside the call.
TEST_F(Keystile_ManagerTest, MissingOrBrokenServerKeyIsAClearErrorAndNothingIsSent) {
    // nullopt stands for having no resource reader at all, while the other rows serve a text that
    // cannot be used as a key. All of them must give the same message.
    const std::vector<std::pair<const char*, std::optional<std::string>>> keys = {
        {"no key file", std::nullopt},
        {"no separator", std::string("AQAB")},
        {"empty exponent", server.Certificate().substr(0, server.Certificate().find("<CERT"))},
        {"a key too small to seal the key set", std::string("AQAB<CERTIFICATE_SEPARATOR>AQAB")},
        {"not Base64", std::string("***<CERTIFICATE_SEPARATOR>AQAB")},
    };
    for (const auto& [name, text] : keys) {
        SCOPED_TRACE(name);
        if (text) {
            ServeCertificate(*text);
        } else {
            S::SetTextResourceReader(nullptr);
        }
        Outcome outcome;
        manager().Login("pupil", "secret", OnSuccess(outcome), OnError(outcome));
        EXPECT_EQ(outcome.error, std::string(Keystile_Manager::noServerKey));
    }
    EXPECT_TRUE(http.Requests().empty());
}

// A separator inside a value would shift the values after it: "a" + SEP + "b" would arrive as two.
// Such values are refused whole and not cleaned, which the third one shows: cutting <ENC_END> out
// of it would leave <DATA_SEPARATOR>.
TEST_F(Keystile_ManagerTest, ValuesHoldingProtocolMarkersAreNotSent) {
    for (const std::string& value : {"a" + SEP + "b", std::string("x<ENC_END>y"), std::string("<DATA_<ENC_END>SEPARATOR>")}) {
        Outcome outcome;
        manager().ExecuteOnServer("RegisterStudent", OnSuccess(outcome), OnError(outcome), {"a@b.c", value});
        EXPECT_EQ(outcome.error, std::string(Keystile_Manager::reservedText));
    }
    EXPECT_TRUE(http.Requests().empty());
}

// Keystile::Manager() still finds a manager whose object is inactive, so callers cannot take a
// non-null pointer as proof that requests will go out. The error arrives inside the call.
TEST_F(Keystile_ManagerTest, InactiveManagerReportsThatNothingWasSent) {
    manager().gameObject().SetActive(false);
    Outcome outcome;
    Keystile::Manager()->News(OnSuccess(outcome), OnError(outcome));
    EXPECT_EQ(outcome.error, std::string(Keystile_Manager::notActive));
    EXPECT_TRUE(http.Requests().empty());
}

// Covers an accepted and a refused answer, since a refusal writes log lines of its own and is
// where a dump of the answer could slip in.
TEST_F(Keystile_ManagerTest, SecretsNeverReachTheLog) {
    LogIn();
    const std::string hash = S::hash("secret");
    server.On("GetData", [](const auto&) { return FakeSchoolServer::Answer::With({"private-field-7f3a"}); });
    Execute("GetData", {"value-sent-9c2e"});
    server.On("GetData", [](const auto&) {
        FakeSchoolServer::Answer a = FakeSchoolServer::Answer::With({"private-field-7f3a"});
        a.tokenOverride = std::string(128, 'Z');
        return a;
    });
    Execute("GetData", {"value-sent-9c2e"});
    // Being logged in keeps the key set, so the values read here are those both requests used.
    // "secret" is the typed password, which means that no message logged in this test may contain
    // that word, even in plain prose.
    const std::vector<std::string> secrets = {session().AES_Key, session().AES_IV, session().Session_token, "secret",
                                              hash, "private-field-7f3a", "value-sent-9c2e"};
    // With an empty log the loops below would pass without checking anything.
    ASSERT_FALSE(log.Entries().empty());
    for (const Log::Entry& entry : log.Entries()) {
        for (const std::string& secret : secrets) {
            EXPECT_EQ(entry.message.find(secret), std::string::npos) << entry.message;
        }
    }
}

// The whole path over a real socket: HeadlessHttp's loopback mode and a server on 127.0.0.1.
TEST_F(Keystile_ManagerTest, TalksToAServerOnLoopback) {
    FakeSchoolServer loopbackServer;
    const int port = loopbackServer.Listen();
    ASSERT_GT(port, 0);
    // Without a handler the backend uses real sockets, so the domain must name the port on which
    // the server listens. "localhost" also makes the URL plain http.
    http.SetHandler(nullptr);
    ASSERT_TRUE(Keystile_LocalSettings::SetURLtoDomain("localhost:" + std::to_string(port)).ok());
    // The certificate has to come from this server and not from the fixture's, because only the
    // holder of the matching private key can unseal the login's key set.
    ServeCertificate(loopbackServer.Certificate());

    // A socket answers in real time, so the limit is 10 seconds on the steady clock, and the short
    // sleep between frames gives the server time to work.
    auto runUntil = [&](const Outcome& outcome) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!outcome.Answered() && std::chrono::steady_clock::now() < deadline) {
            platform.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    Outcome login;
    manager().Login("pupil", "secret", OnSuccess(login), OnError(login));
    runUntil(login);
    ASSERT_TRUE(login.fields) << login.error.value_or("");
    session().Session_id = login.fields->at(1);
    session().LoggedIn = true;

    Outcome data;
    manager().ExecuteOnServer("GetData", OnSuccess(data), OnError(data), {"0.1.0"});
    runUntil(data);
    ASSERT_TRUE(data.fields) << data.error.value_or("");
    EXPECT_EQ(*data.fields, Fields{"OK"});
    // Over the socket the server sees only the path from the request line, whereas the handler
    // used by the other tests receives the full URL.
    EXPECT_EQ(loopbackServer.Last().url, "/Keystile_Server/Game/Server.php");
    EXPECT_EQ(loopbackServer.Last().values, Fields{"0.1.0"});
}

}  // namespace
}  // namespace zimbly::KeystileAsset
