#include "school_server/TeacherPages.h"

#include "school_server/BuiltinCourses.h"
#include "school_server/PupilPasswords.h"
#include "school_server/ReplayStore.h"
#include "school_server/ClassReport.h"
#include "school_server/SchoolHttpServer.h"
#include "school_server/TeacherStore.h"
#include "school_server/TlsCertificate.h"

#include "SchoolClient.h"
#include "StorageBackends.h"

#include <httplib.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <thread>

namespace zimbly::school {
namespace {

using testing::BackendTest;

constexpr Seconds t0 = 1'700'000'000;

const ServerKey& Key() {
    static const ServerKey key = ServerKey::Generate(2048).value();
    return key;
}

// A browser's side of the pages: its cookies kept between requests, forms posted from the
// server's own origin unless told otherwise.
class Browser {
public:
    Browser(std::unique_ptr<httplib::Client> client, std::string origin) : client(std::move(client)), origin(std::move(origin)) {}

    httplib::Result Get(const std::string& path) {
        auto answer = client->Get(path, Headers());
        Keep(answer);
        return answer;
    }
    httplib::Result Post(const std::string& path, httplib::Params params, httplib::Headers extra = {}, bool fromHere = true) {
        httplib::Headers headers = Headers();
        if (fromHere) headers.emplace("Origin", origin);
        headers.insert(extra.begin(), extra.end());
        auto answer = client->Post(path, headers, params);
        Keep(answer);
        return answer;
    }
    httplib::Result PostMultipart(const std::string& path, const httplib::MultipartFormDataItems& items) {
        httplib::Headers headers = Headers();
        headers.emplace("Origin", origin);
        auto answer = client->Post(path, headers, items);
        Keep(answer);
        return answer;
    }
    // The form token of the page last fetched.
    static std::string TokenIn(const std::string& body) {
        std::smatch found;
        return std::regex_search(body, found, std::regex("name=\"csrf\" value=\"([0-9a-f]+)\"")) ? found[1].str() : "";
    }
    // Logs in through the login form; the answer to the form's post.
    httplib::Result LogIn(const std::string& username, const std::string& password) {
        auto page = Get("/teacher/login");
        EXPECT_TRUE(page && page->status == 200);
        return Post("/teacher/login", {{"csrf", TokenIn(page->body)}, {"username", username}, {"password", password}});
    }
    std::string token;  // the signed-in pages' form token
    std::map<std::string, std::string> cookies;
    std::vector<std::string> setCookies;  // every Set-Cookie header received, in order

    // Fetches a page and keeps its form token.
    httplib::Result Open(const std::string& path) {
        auto page = Get(path);
        if (page) token = TokenIn(page->body);
        return page;
    }

private:
    httplib::Headers Headers() const {
        std::string jar;
        for (const auto& [name, value] : cookies) jar += (jar.empty() ? "" : "; ") + name + "=" + value;
        return jar.empty() ? httplib::Headers{} : httplib::Headers{{"Cookie", jar}};
    }
    void Keep(const httplib::Result& answer) {
        if (!answer) return;
        for (auto [at, end] = answer->headers.equal_range("Set-Cookie"); at != end; ++at) {
            setCookies.push_back(at->second);
            const std::string& text = at->second;
            const std::size_t equals = text.find('='), semicolon = text.find(';');
            const std::string name = text.substr(0, equals), value = text.substr(equals + 1, semicolon - equals - 1);
            if (text.find("Max-Age=0") != std::string::npos || value.empty()) {
                cookies.erase(name);
            } else {
                cookies[name] = value;
            }
        }
    }
    std::unique_ptr<httplib::Client> client;
    std::string origin;
};

// Two schools served over loopback: Hill with its teacher tess, its administrator adam and class
// Year 3 (pupils ann and one named like a script), Vale with its teacher val and class Year 5.
class TeacherPagesTest : public BackendTest {
protected:
    void SetUp() override {
        BackendTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        store = std::make_unique<SchoolStore>(*db);
        ASSERT_TRUE(InstallBuiltinCourses(*store, t0).ok());
        hill = *store->AddSchool("Hill", t0);
        vale = *store->AddSchool("Vale", t0);
        year3 = *store->AddClass(hill, "Year 3", 2, t0);
        year5 = *store->AddClass(vale, "Year 5", 2, t0);
        tess = Add("tess", Role::Teacher, std::nullopt, hill);
        Add("adam", Role::Admin, std::nullopt, hill);
        val = Add("val", Role::Teacher, std::nullopt, vale);
        ann = Add("ann", Role::Student, year3, std::nullopt);
        script = Add("scripty", Role::Student, year3, std::nullopt, "<script>alert(1)</script>", "=HYPERLINK(\"http://x\")");
        vic = Add("vic", Role::Student, year5, std::nullopt);
    }
    void TearDown() override {
        if (server) server->Stop();
        if (serving.joinable()) serving.join();
        server.reset();
        service.reset();
        store.reset();
        BackendTest::TearDown();
    }

    std::int64_t Add(const std::string& name, Role role, std::optional<std::int64_t> classId,
                     std::optional<std::int64_t> school, std::string forename = "", std::string surname = "S") {
        PasswordHasher hasher(1, PasswordHasher::Minimal());
        User u;
        u.username = name;
        u.role = role;
        u.forename = forename.empty() ? name : forename;
        u.surname = surname;
        u.classId = classId;
        u.schoolId = school;
        u.passwordHash = *hasher.Hash(PasswordHasher::ClientForm(name + "-Pass"));
        u.registered = t0 - 86400;
        auto id = store->AddUser(u);
        EXPECT_TRUE(id.ok()) << id.error();
        return id.ok() ? *id : 0;
    }

    // Starts the server; over HTTPS with a certificate of its own when `tls`; with a web build
    // (an empty one) when `game`.
    void Serve(bool tls = false, bool game = false) {
        ServiceSettings settings;
        settings.passwordCost = PasswordHasher::Minimal();
        settings.now = [this] { return clock; };
        service = std::make_unique<SchoolService>(*store, Key(), settings);
        HttpSettings http;
        http.port = 0;
        http.threads = 2;
        if (tls) {
            const std::string key = *TlsCertificate::NewKey();
            std::ofstream(folder.Path() / "tls.key") << key;
            std::ofstream(folder.Path() / "tls.crt") << *TlsCertificate::Make(key, {"localhost"}, {"127.0.0.1"});
            http.tlsCertificate = folder.Path() / "tls.crt";
            http.tlsKey = folder.Path() / "tls.key";
        }
        this->tls = tls;
        if (game) http.web = std::make_shared<WebSite>(WebSite::Settings{folder.Path(), "/", ""});
        server = std::make_unique<SchoolHttpServer>(*service, http);
        auto bound = server->Bind();
        ASSERT_TRUE(bound.ok()) << bound.error();
        port = *bound;
        serving = std::thread([this] { server->Serve(); });
    }
    Browser NewBrowser() {
        std::unique_ptr<httplib::Client> client;
        if (tls) {
            client = std::make_unique<httplib::Client>("https://127.0.0.1:" + std::to_string(port));
            client->enable_server_certificate_verification(false);
        } else {
            client = std::make_unique<httplib::Client>("127.0.0.1", port);
        }
        return Browser(std::move(client), std::string(tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(port));
    }
    Browser SignedIn(const std::string& name) {
        Browser browser = NewBrowser();
        auto answer = browser.LogIn(name, name + "-Pass");
        EXPECT_TRUE(answer && answer->status == 303) << (answer ? answer->body : "no answer");
        browser.Open("/teacher/");
        return browser;
    }
    std::string ClassPath(std::int64_t id, const std::string& rest = "") { return "/teacher/class/" + std::to_string(id) + rest; }
    void Upload(std::int64_t user, std::int64_t level, std::int64_t score, std::int64_t moves, Seconds when,
                const std::string& program = "Program=W,1,W,1-Function=") {
        ASSERT_TRUE(store->AddResult({user, level, 2, program, moves, 1, 1, score, 9.5f, "Linux", "0.1.0", when}).ok());
    }
    std::int64_t Rows(const std::string& sql, std::int64_t key) {
        std::int64_t n = -1;
        EXPECT_TRUE(db->Transaction(Database::Kind::Read, [&](SqlConnection& c) -> Status {
                          auto rows = c.Query(sql, {key});
                          if (!rows) return Status::Failure(rows.error());
                          n = rows->front().Int(0);
                          return Success();
                      }).ok());
        return n;
    }

    testing::TemporaryFolder folder;
    Seconds clock = t0;
    std::unique_ptr<SchoolStore> store;
    std::unique_ptr<SchoolService> service;
    std::unique_ptr<SchoolHttpServer> server;
    std::thread serving;
    int port = 0;
    bool tls = false;
    std::int64_t hill = 0, vale = 0, year3 = 0, year5 = 0, tess = 0, val = 0, ann = 0, script = 0, vic = 0;
};

TEST_P(TeacherPagesTest, TeachersLogInWithTheirGameAccountAndPupilsCannot) {
    Serve();
    Browser browser = NewBrowser();
    auto first = browser.Get("/teacher/");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 303);
    EXPECT_EQ(first->get_header_value("Location"), "/teacher/login");

    // A pupil's right password is no way in; a wrong one is told as the game tells it.
    for (const auto& [name, password] : {std::pair{"ann", "ann-Pass"}, std::pair{"tess", "wrong"}}) {
        auto refused = browser.LogIn(name, password);
        ASSERT_TRUE(refused);
        EXPECT_EQ(refused->status, 200) << name;
        EXPECT_NE(refused->body.find("Wrong user name or password."), std::string::npos) << name;
        EXPECT_FALSE(browser.cookies.contains("zimbly_teacher")) << name;
    }
    // Typed as the game's login screen takes it: capitals and a hyphen do not count.
    auto in = browser.LogIn("Tess", "tess-pass");
    ASSERT_TRUE(in);
    EXPECT_EQ(in->status, 303);
    ASSERT_TRUE(browser.cookies.contains("zimbly_teacher"));
    const std::string cookie = browser.setCookies.back();
    EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << cookie;
    EXPECT_NE(cookie.find("Path=/teacher/"), std::string::npos) << cookie;
    EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "plain HTTP: " << cookie;
    auto classes = browser.Open("/teacher/");
    ASSERT_TRUE(classes);
    EXPECT_EQ(classes->status, 200);
    EXPECT_NE(classes->body.find("Year 3"), std::string::npos);
    EXPECT_EQ(classes->body.find("Year 5"), std::string::npos);  // another school's

    // Logging out ends the session on the server, not only in this browser.
    const std::string sid = browser.cookies["zimbly_teacher"];
    auto out = browser.Post("/teacher/logout", {{"csrf", browser.token}});
    ASSERT_TRUE(out);
    EXPECT_EQ(out->status, 303);
    EXPECT_FALSE(browser.cookies.contains("zimbly_teacher"));
    browser.cookies["zimbly_teacher"] = sid;
    EXPECT_EQ(browser.Get("/teacher/")->status, 303);
}

TEST_P(TeacherPagesTest, TheLoginIsThrottledAsTheGamesIs) {
    Serve();
    Browser browser = NewBrowser();
    for (int i = 0; i < 3; ++i) browser.LogIn("tess", "wrong");
    auto throttled = browser.LogIn("tess", "tess-Pass");
    ASSERT_TRUE(throttled);
    EXPECT_NE(throttled->body.find("Too many failed logins"), std::string::npos);
    EXPECT_FALSE(browser.cookies.contains("zimbly_teacher"));
    clock += 60;
    EXPECT_EQ(browser.LogIn("tess", "tess-Pass")->status, 303);
}

TEST_P(TeacherPagesTest, TheCookieIsSecureOverHttps) {
    Serve(true);
    Browser browser = NewBrowser();
    auto in = browser.LogIn("tess", "tess-Pass");
    ASSERT_TRUE(in) << httplib::to_string(in.error());
    EXPECT_EQ(in->status, 303);
    ASSERT_FALSE(browser.setCookies.empty());
    EXPECT_NE(browser.setCookies.back().find("; Secure"), std::string::npos) << browser.setCookies.back();
}

TEST_P(TeacherPagesTest, AnExpiredSessionLeadsToTheLogin) {
    Serve();
    Browser browser = SignedIn("tess");
    clock += SessionPolicy{}.idle - 1;
    EXPECT_EQ(browser.Get(ClassPath(year3))->status, 200);
    clock += SessionPolicy{}.idle;
    auto idle = browser.Get(ClassPath(year3));
    EXPECT_EQ(idle->status, 303);
    EXPECT_EQ(idle->get_header_value("Location"), "/teacher/login");

    // However busy, a login ends when the game's would.
    browser = SignedIn("tess");
    for (Seconds spent = 0; spent < SessionPolicy{}.absolute; spent += 3600) {
        clock += 3600;
        browser.Get("/teacher/");
    }
    EXPECT_EQ(browser.Get("/teacher/")->status, 303);
}

TEST_P(TeacherPagesTest, ClassesAndPupilsOfAnotherSchoolAreNotFound) {
    Serve();
    Upload(vic, 132, 300, 4, t0);
    Browser browser = SignedIn("tess");
    for (const std::string& path : {ClassPath(year5), ClassPath(year5, "/grid.csv"), ClassPath(year5, "/help"),
                                    ClassPath(year5, "/course"), ClassPath(year5, "/certificates"),
                                    ClassPath(year5, "/year-end"), ClassPath(999), "/teacher/pupil/" + std::to_string(vic),
                                    "/teacher/pupil/" + std::to_string(val), std::string("/teacher/pupil/999"), std::string("/teacher/nothing")}) {
        auto page = browser.Get(path);
        ASSERT_TRUE(page) << path;
        EXPECT_EQ(page->status, 404) << path;
        EXPECT_EQ(page->body.find("Year 5"), std::string::npos) << path;
    }
    // A form with a good token is no way in either.
    auto deleted = browser.Post(ClassPath(year5, "/delete"), {{"csrf", browser.token}, {"confirm", "yes"}, {"name", "Year 5"}});
    EXPECT_EQ(deleted->status, 404);
    EXPECT_TRUE(store->FindClass(year5)->has_value());
    // The school's own are there, for its teacher and its administrator.
    EXPECT_EQ(browser.Get("/teacher/pupil/" + std::to_string(ann))->status, 200);
    EXPECT_EQ(SignedIn("adam").Get(ClassPath(year3))->status, 200);
}

TEST_P(TeacherPagesTest, FormsWithoutTheTokenOrFromAnotherSiteAreRefused) {
    Serve();
    Browser browser = SignedIn("tess");
    browser.Open(ClassPath(year3, "/course"));
    const httplib::Params change = {{"course", "2"}, {"shown", "2"}, {"allowance", "3"}, {"topic20", "1"}};
    auto with = [&](httplib::Params params, std::vector<std::pair<std::string, std::string>> extra) {
        for (auto& p : extra) params.emplace(p.first, p.second);
        return params;
    };
    struct Case {
        const char* what;
        httplib::Params params;
        httplib::Headers headers;
        bool fromHere;
    };
    const std::vector<Case> refused = {
        {"no token", change, {}, true},
        {"another session's token", with(change, {{"csrf", std::string(64, 'a')}}), {}, true},
        {"another origin", with(change, {{"csrf", browser.token}}), {{"Origin", "http://evil.example"}}, false},
        {"a cross-site fetch", with(change, {{"csrf", browser.token}}), {{"Sec-Fetch-Site", "cross-site"}}, true},
    };
    for (const Case& c : refused) {
        auto answer = browser.Post(ClassPath(year3, "/course"), c.params, c.headers, c.fromHere);
        ASSERT_TRUE(answer) << c.what;
        EXPECT_EQ(answer->status, 403) << c.what;
    }
    EXPECT_FALSE((*store->FindClass(year3))->oneStarAllowance);
    // The login form has its own token, in a cookie of its own.
    Browser stranger = NewBrowser();
    auto noToken = stranger.Post("/teacher/login", {{"username", "tess"}, {"password", "tess-Pass"}});
    EXPECT_EQ(noToken->status, 403);
    EXPECT_FALSE(stranger.cookies.contains("zimbly_teacher"));

    // The same form, from the page: saved, and the class's pupils get it.
    auto saved = browser.Post(ClassPath(year3, "/course"), with(change, {{"csrf", browser.token}}));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 200);
    EXPECT_EQ((*store->FindClass(year3))->oneStarAllowance, 3);
    const auto topics = *TeacherStore(*store).ClassTopics(year3, 2);
    EXPECT_EQ(topics.at(20), true);
    EXPECT_EQ(topics.at(10), false);  // its box was not ticked
}

TEST_P(TeacherPagesTest, TheTeacherChoosesTheYearCourseThatTheServerInstalls) {
    Serve();
    Browser browser = SignedIn("tess");
    auto page = browser.Open(ClassPath(year3, "/course"));
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("Year course"), std::string::npos);
    auto saved = browser.Post(ClassPath(year3, "/course"), {{"csrf", browser.token}, {"course", "4"}, {"shown", "2"}, {"allowance", ""}});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 200);
    EXPECT_EQ((*store->FindClass(year3))->courseId, 4);
    // The course page now shows the year course's topics, the first and the last.
    auto shown = browser.Open(ClassPath(year3, "/course"));
    EXPECT_NE(shown->body.find("Steps and Turns"), std::string::npos);
    EXPECT_NE(shown->body.find("Mixed Challenges"), std::string::npos);
}

TEST_P(TeacherPagesTest, ThePagesShowNamesAsTextAndTheCsvDisarmsFormulas) {
    Serve();
    Upload(script, 132, 200, 4, t0);
    clock = t0 + 8 * 86400;  // quiet for a week: on the help page too
    Browser browser = SignedIn("tess");
    for (const std::string& path : {ClassPath(year3), ClassPath(year3, "/help"), "/teacher/pupil/" + std::to_string(script)}) {
        auto page = browser.Get(path);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->body.find("<script"), std::string::npos) << path;
        EXPECT_NE(page->body.find("&lt;script&gt;alert(1)&lt;/script&gt;"), std::string::npos) << path;
    }
    auto csv = browser.Get(ClassPath(year3, "/grid.csv"));
    ASSERT_TRUE(csv);
    EXPECT_EQ(csv->get_header_value("Content-Type"), "text/csv; charset=UTF-8");
    EXPECT_NE(csv->body.find("\"'=HYPERLINK(\"\"http://x\"\")\""), std::string::npos) << csv->body;
    EXPECT_NE(csv->body.find("\"<script>alert(1)</script>\",\"'=HYPERLINK"), std::string::npos) << csv->body;

    for (const auto& [text, field] : std::vector<std::pair<std::string, std::string>>{
             {"=1+1", "\"'=1+1\""}, {"+1", "\"'+1\""}, {"-1", "\"'-1\""}, {"@SUM(A1)", "\"'@SUM(A1)\""},
             {"\tx", "\"'\tx\""}, {"\rx", "\"'\rx\""}, {"Ann \"A\"", "\"Ann \"\"A\"\"\""}, {"", "\"\""}}) {
        EXPECT_EQ(CsvField(text), field) << text;
    }
}

TEST_P(TeacherPagesTest, TheGridShowsTheBestAndThePupilsPageEveryAttempt) {
    Serve();
    Upload(ann, 132, 100, 6, t0 - 60, "Program=W,1-Function=");
    Upload(ann, 132, 300, 4, t0, "Program=D,W,1,L,1,3,R,1-Function=W,1");
    ASSERT_TRUE(store->SavePosition(ann, 136, t0).ok());
    Browser browser = SignedIn("tess");
    auto grid = browser.Get(ClassPath(year3));
    ASSERT_TRUE(grid);
    EXPECT_NE(grid->body.find("<td class=\"cell s3\">"), std::string::npos);
    EXPECT_NE(grid->body.find("title=\"tried, not finished\""), std::string::npos);  // level 136 opened only
    auto pupil = browser.Get("/teacher/pupil/" + std::to_string(ann) + "?level=132");
    ASSERT_TRUE(pupil);
    const std::size_t newest = pupil->body.find("Repeat 3 times"), oldest = pupil->body.find("moves 6");
    EXPECT_NE(newest, std::string::npos);
    EXPECT_NE(oldest, std::string::npos);
    EXPECT_LT(newest, oldest);  // newest first
    EXPECT_NE(pupil->body.find("(target 4)"), std::string::npos);
}

TEST_P(TeacherPagesTest, AnAttemptsReplayIsForATeacherOfItsSchoolOnly) {
    Serve(false, true);
    Upload(ann, 142, 100, 5, t0, "Program=W,1,L,1-Function=");
    Upload(vic, 142, 300, 3, t0);
    const std::int64_t attempt = TeacherStore(*store).Attempts(ann)->front().id;
    const std::int64_t otherSchools = TeacherStore(*store).Attempts(vic)->front().id;
    const std::string path = "/teacher/replay/" + std::to_string(attempt);

    Browser browser = SignedIn("tess");
    auto page = browser.Get("/teacher/pupil/" + std::to_string(ann));
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("href=\"/?replay=" + std::to_string(attempt) + "\""), std::string::npos) << page->body;
    auto replay = browser.Get(path);
    ASSERT_TRUE(replay);
    EXPECT_EQ(replay->status, 200);
    EXPECT_EQ(replay->get_header_value("Content-Type"), "text/plain; charset=UTF-8");
    EXPECT_EQ(replay->get_header_value("Cache-Control"), "no-store");
    std::string record;
    const auto course = store->GetCourse(2);
    for (const std::string& r : (*course)->records) {
        if (r.starts_with("142|")) record = r;
    }
    EXPECT_EQ(replay->body, "Level " + record + "\nProgram Program=W,1,L,1-Function=\nPupil " + std::to_string(ann) + "\n");
    EXPECT_EQ(SignedIn("adam").Get(path)->status, 200);

    // Another school's attempt, one that does not exist, another school's teacher, no session, a
    // pupil's game session in the cookie: "not found", never the login page a script would follow.
    auto mustBeRefused = [](Browser& b, const std::string& where, const char* why) {
        auto answer = b.Get(where);
        ASSERT_TRUE(answer) << why;
        EXPECT_EQ(answer->status, 404) << why;
        EXPECT_EQ(answer->body.find("Program="), std::string::npos) << why;
    };
    mustBeRefused(browser, "/teacher/replay/" + std::to_string(otherSchools), "another school's");
    mustBeRefused(browser, "/teacher/replay/999999", "none");
    Browser other = SignedIn("val");
    mustBeRefused(other, path, "another school's teacher");
    Browser nobody = NewBrowser();
    mustBeRefused(nobody, path, "no session");
    SessionManager sessions(*store, SessionPolicy{});
    nobody.cookies["zimbly_teacher"] = *sessions.Start(ann, "key", "iv", "token", clock);
    mustBeRefused(nobody, path, "a pupil's session");

    // Without the web build the pupil's page has no link to it.
    server->Stop();
    serving.join();
    server.reset();
    Serve();
    Browser plain = SignedIn("tess");
    EXPECT_EQ(plain.Get("/teacher/pupil/" + std::to_string(ann))->body.find("?replay="), std::string::npos);
}

TEST_P(TeacherPagesTest, TheCourseFormChoosesTheGuessingTopicsAndThePupilsPageShowsEachGuess) {
    Serve();
    ASSERT_TRUE(store->AddResult({ann, 132, 2, "Program=W,1-Function=", 4, 1, 1, 300, 9.5f, "Linux", "0.1.0", t0 - 60}, true).ok());
    ASSERT_TRUE(store->AddResult({ann, 132, 2, "Program=W,1-Function=", 4, 1, 1, 300, 9.5f, "Linux", "0.1.0", t0}, false).ok());
    Upload(ann, 136, 300, 3, t0 + 60);
    Browser browser = SignedIn("tess");
    auto page = browser.Open(ClassPath(year3, "/course"));
    ASSERT_TRUE(page);
    // Unchosen, the first two topics ask, as the game has it.
    EXPECT_NE(page->body.find("name=\"guess10\" value=\"1\" checked"), std::string::npos);
    EXPECT_NE(page->body.find("name=\"guess20\" value=\"1\" checked"), std::string::npos);
    EXPECT_NE(page->body.find("name=\"guess30\" value=\"1\">"), std::string::npos);
    auto saved = browser.Post(ClassPath(year3, "/course"),
                              {{"csrf", browser.token}, {"course", "2"}, {"shown", "2"}, {"guess30", "1"}});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 200);
    const auto guessing = *TeacherStore(*store).ClassPredictions(year3, 2);
    EXPECT_EQ(guessing.at(10), false);
    EXPECT_EQ(guessing.at(30), true);

    auto pupil = browser.Get("/teacher/pupil/" + std::to_string(ann));
    ASSERT_TRUE(pupil);
    const std::size_t wrong = pupil->body.find("guessed where the cat stops: not quite");
    const std::size_t right = pupil->body.find("guessed where the cat stops: right");
    EXPECT_NE(wrong, std::string::npos);
    EXPECT_NE(right, std::string::npos);
    EXPECT_LT(wrong, right) << "newest first";
    EXPECT_EQ(pupil->body.find("guessed where the cat stops", right + 1), std::string::npos) << "no guess, nothing said";
}

// What the replay of each attempt found: shown on the pupil's page, and on the grid for a best
// result that did not replay as sent.
TEST_P(TeacherPagesTest, ThePagesShowWhatDidNotReplay) {
    Serve();
    Upload(ann, 132, 300, 4, t0 - 120);  // left pending
    Upload(ann, 132, 100, 9, t0 - 60);
    Upload(ann, 136, 300, 3, t0);
    ReplayStore replays(*store);
    auto jobs = replays.Claim(10, t0, t0 + 60);
    ASSERT_TRUE(jobs.ok() && jobs->size() == 3u);
    ReplayVerdict agrees{ReplayState::Agrees, true, 9, 100, 1, ""};
    ReplayVerdict differs{ReplayState::Differs, false, 1, 0, 0, "the replay does not complete the level"};
    ASSERT_TRUE(replays.Record((*jobs)[1].resultId, agrees, t0).ok());
    ASSERT_TRUE(replays.Record((*jobs)[2].resultId, differs, t0).ok());
    ASSERT_TRUE(replays.Release({(*jobs)[0].resultId}).ok());

    Browser browser = SignedIn("tess");
    auto pupil = browser.Get("/teacher/pupil/" + std::to_string(ann));
    ASSERT_TRUE(pupil);
    const std::size_t marked = pupil->body.find("did not replay as sent</strong>: the replay does not complete the level");
    const std::size_t checked = pupil->body.find("checked by replay"), pending = pupil->body.find("not replayed yet");
    EXPECT_NE(marked, std::string::npos);
    EXPECT_NE(checked, std::string::npos);
    EXPECT_NE(pending, std::string::npos);
    EXPECT_TRUE(marked < checked && checked < pending);  // newest first
    auto grid = browser.Get(ClassPath(year3));
    ASSERT_TRUE(grid);
    EXPECT_NE(grid->body.find("title=\"3 stars; did not replay as sent\""), std::string::npos);
    EXPECT_NE(grid->body.find("title=\"3 stars\">"), std::string::npos);  // level 132's best is still pending
}

TEST_P(TeacherPagesTest, TheYearEndsOnlyWhenConfirmed) {
    Serve();
    Upload(ann, 132, 300, 4, t0);
    ASSERT_TRUE(store->SavePosition(ann, 136, t0).ok());
    ASSERT_TRUE(TeacherStore(*store).SetClassTopics(year3, 2, {{20, true}}).ok());
    Browser browser = SignedIn("tess");
    auto page = browser.Open(ClassPath(year3, "/year-end"));
    ASSERT_TRUE(page);
    EXPECT_NE(page->body.find("with its 2 pupils and 1 attempt"), std::string::npos);
    auto unconfirmed = browser.Post(ClassPath(year3, "/delete"), {{"csrf", browser.token}, {"confirm", "yes"}, {"name", "Year"}});
    EXPECT_EQ(unconfirmed->status, 400);
    EXPECT_TRUE(store->FindClass(year3)->has_value());

    // Pseudonyms: the results stay, no name and no login.
    browser.Open(ClassPath(year3, "/year-end"));
    auto renamed = browser.Post(ClassPath(year3, "/pseudonymise"), {{"csrf", browser.token}, {"confirm", "yes"}, {"name", "Year 3"}});
    EXPECT_EQ(renamed->status, 200);
    EXPECT_FALSE(store->FindUserByName("ann")->has_value());
    auto former = *store->FindUser(ann);
    EXPECT_TRUE(former->forename == "Pupil 1" || former->forename == "Pupil 2") << former->forename;
    EXPECT_EQ(former->surname, "");
    EXPECT_EQ(former->passwordHash, "");
    EXPECT_EQ(store->ResultsOf(ann).value().size(), 1u);
    EXPECT_NE(NewBrowser().LogIn(former->username, "ann-Pass")->status, 303);

    browser.Open(ClassPath(year3, "/year-end"));
    auto deleted = browser.Post(ClassPath(year3, "/delete"), {{"csrf", browser.token}, {"confirm", "yes"}, {"name", "Year 3"}});
    EXPECT_EQ(deleted->status, 200);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM classes WHERE id = ?", year3), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM users WHERE class_id = ?", year3), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM class_topics WHERE class_id = ?", year3), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM results WHERE user_id = ?", ann), 0);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM positions WHERE user_id = ?", ann), 0);
    EXPECT_TRUE(store->FindClass(year5)->has_value());
}


// ---- the roster ----

// The login cards of a page: user name and password of each, in order.
std::vector<std::pair<std::string, std::string>> CardsIn(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> cards;
    const std::regex card("<dd class=\"lc-user\">([^<]*)</dd><dt>Password</dt><dd class=\"lc-pass\">(.*?)</dd>");
    for (auto at = std::sregex_iterator(body.begin(), body.end(), card); at != std::sregex_iterator(); ++at) {
        cards.emplace_back((*at)[1].str(), std::regex_replace((*at)[2].str(), std::regex("<[^>]*>"), ""));
    }
    return cards;
}

// Whether the game's own login, through its protocol, lets the user in with the password.
bool GameLogin(SchoolService& service, const std::string& username, const std::string& password) {
    testing::SchoolClient client(Key().PublicCertificate());
    client.UseService(service);
    return client.Login(username, password).fields.has_value();
}

TEST_P(TeacherPagesTest, RosterFormsNeedTheTokenTheOriginAndTheTeachersOwnSchool) {
    Serve();
    const std::int64_t year4 = *store->AddClass(hill, "Year 4", 2, t0);
    Browser browser = SignedIn("tess");
    browser.Open(ClassPath(year3, "/pupils"));
    const std::string pupil = "/teacher/pupil/" + std::to_string(ann), other = "/teacher/pupil/" + std::to_string(vic);
    const httplib::Params add = {{"forename", "Zoe"}, {"surname", "Quill"}, {"class", std::to_string(year3)}};
    const httplib::Params import = {{"text", "Forename,Surname\nZoe,Quill\n"}};
    const httplib::Params create = {{"f0", "Zoe"}, {"s0", "Quill"}, {"batch", std::string(64, 'b')}};
    const httplib::Params move = {{"to", std::to_string(year4)}};
    struct Form {
        std::string path;
        httplib::Params params;
    };
    const std::vector<Form> own = {{ClassPath(year3, "/pupils/add"), add}, {ClassPath(year3, "/pupils/import"), import},
                                   {ClassPath(year3, "/pupils/create"), create}, {pupil + "/password", {}},
                                   {pupil + "/move", move}};
    auto with = [](httplib::Params params, const std::string& csrf) {
        params.emplace("csrf", csrf);
        return params;
    };
    for (const Form& form : own) {
        EXPECT_EQ(browser.Post(form.path, form.params)->status, 403) << "no token: " << form.path;
        EXPECT_EQ(browser.Post(form.path, with(form.params, browser.token), {{"Origin", "http://evil.example"}}, false)->status,
                  403)
            << "another origin: " << form.path;
        // A pupil cannot log in to these pages, so a pupil's browser is sent to the login.
        Browser pupilsBrowser = NewBrowser();
        pupilsBrowser.LogIn("ann", "ann-Pass");
        EXPECT_EQ(pupilsBrowser.Post(form.path, with(form.params, browser.token))->status, 303) << "a pupil: " << form.path;
    }
    const std::vector<Form> foreign = {
        {ClassPath(year5, "/pupils/add"), {{"forename", "Zoe"}, {"surname", "Quill"}, {"class", std::to_string(year5)}}},
        {ClassPath(year3, "/pupils/add"), {{"forename", "Zoe"}, {"surname", "Quill"}, {"class", std::to_string(year5)}}},
        {ClassPath(year5, "/pupils/import"), import},
        {ClassPath(year5, "/pupils/create"), create},
        {other + "/password", {}},
        {other + "/move", move},
        {pupil + "/move", {{"to", std::to_string(year5)}}},
        {"/teacher/pupil/" + std::to_string(val) + "/password", {}},  // a teacher is no pupil
    };
    for (const Form& form : foreign) {
        auto answer = browser.Post(form.path, with(form.params, browser.token));
        ASSERT_TRUE(answer) << form.path;
        EXPECT_EQ(answer->status, 404) << form.path;
        EXPECT_EQ(answer->body.find("Year 5"), std::string::npos) << form.path;
    }
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM users WHERE forename = 'Zoe' OR id = ?", 0), 0);
    EXPECT_EQ((*store->FindUser(ann))->classId, year3);
    EXPECT_EQ((*store->FindUser(vic))->classId, year5);
    EXPECT_TRUE(GameLogin(*service, "ann", "ann-Pass"));
    EXPECT_TRUE(GameLogin(*service, "vic", "vic-Pass"));
    // The roster page of another school's class is not found either.
    EXPECT_EQ(browser.Get(ClassPath(year5, "/pupils"))->status, 404);
}

TEST_P(TeacherPagesTest, AClassListIsPreviewedThenMadeWithACardForEachPupil) {
    Serve();
    // The office's export: a byte-order mark, its own header names and a column more, CRLF,
    // quoted fields; 26 pupils of distinct names, three Sams whose names clash, a line without
    // a surname and a pupil named like a script.
    std::string csv = "\xEF\xBB\xBF" "First name,Last name,Born\r\n";
    const char* forenames[] = {"Amy",  "Ben",  "Cara", "Dan",  "Eve",  "Finn", "Gus",  "Hana", "Ivo",
                               "Jade", "Kai",  "Lena", "Milo", "Nia",  "Otto", "Pia",  "Quin", "Rosa",
                               "Seb",  "Tia",  "Uma",  "Vito", "Wren", "Xavi", "Yara", "Zack"};
    for (const char* name : forenames) csv += std::string(name) + ",Jones,2019-04-01\r\n";
    csv += "Sam,Brown,2019\r\nSam,Black,2019\r\n\"Sam\",\"Bell, \"\"Jr\"\"\",2019\r\nTom,,2019\r\n"
           "<script>alert(1)</script>,Evans,2019\r\n";
    Browser browser = SignedIn("tess");
    browser.Open(ClassPath(year3, "/pupils"));
    httplib::MultipartFormDataItems upload = {{"csrf", browser.token, "", ""}, {"file", csv, "year3.csv", "text/csv"},
                                              {"text", "", "", ""}};
    auto preview = browser.PostMultipart(ClassPath(year3, "/pupils/import"), upload);
    ASSERT_TRUE(preview);
    ASSERT_EQ(preview->status, 200) << preview->body;
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM users WHERE class_id = ?", year3), 2) << "nothing is made before the confirmation";
    EXPECT_NE(preview->body.find("30 pupils will be added"), std::string::npos);
    for (const char* shown : {"<td>samb</td>", "<td>samb2 <span class=\"muted\">(samb is taken)</span></td>", "<td>samb3 <span", "<td>Bell, &quot;Jr&quot;</td>",
                              "<td>31</td><td>Tom</td><td></td><td>no surname</td>",
                              "<td>&lt;script&gt;alert(1)&lt;/script&gt;</td><td>Evans</td><td>scriptalert1scripte</td>"}) {
        EXPECT_NE(preview->body.find(shown), std::string::npos) << shown;
    }
    EXPECT_EQ(preview->body.find("<script"), std::string::npos);

    // The confirmation, as the preview's form sends it.
    std::smatch batch;
    ASSERT_TRUE(std::regex_search(preview->body, batch, std::regex("name=\"batch\" value=\"([0-9a-f]{64})\"")));
    httplib::Params confirm = {{"csrf", browser.token}, {"batch", batch[1].str()}};
    const std::regex hidden("name=\"([fs][0-9]+)\" value=\"([^\"]*)\"");
    auto unescape = [](std::string text) {
        for (const auto& [from, to] : {std::pair{"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&#39;", "'"}, {"&amp;", "&"}}) {
            text = std::regex_replace(text, std::regex(from), to);
        }
        return text;
    };
    for (auto at = std::sregex_iterator(preview->body.begin(), preview->body.end(), hidden); at != std::sregex_iterator(); ++at) {
        confirm.emplace((*at)[1].str(), unescape((*at)[2].str()));
    }
    auto made = browser.Post(ClassPath(year3, "/pupils/create"), confirm);
    ASSERT_TRUE(made);
    ASSERT_EQ(made->status, 200) << made->body;
    const auto cards = CardsIn(made->body);
    ASSERT_EQ(cards.size(), 30u);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM users WHERE class_id = ?", year3), 32);
    // The page's own print script is its only script.
    const std::string printScript = "<script src=\"/teacher/print.js\"></script>";
    ASSERT_NE(made->body.find(printScript), std::string::npos);
    EXPECT_EQ(std::string(made->body).erase(made->body.find(printScript), printScript.size()).find("<script"), std::string::npos);
    EXPECT_NE(made->body.find("&lt;script&gt;alert(1)&lt;/script&gt; Evans"), std::string::npos);
    EXPECT_NE(made->body.find("Open Zimbly at <strong>http://127.0.0.1:" + std::to_string(port) + "/</strong>"),
              std::string::npos);
    std::set<std::string> passwords;
    for (const auto& [username, password] : cards) {
        EXPECT_TRUE(std::regex_match(password, std::regex("[a-z]{3,5} [a-z]{3,5} [1-9][0-9]"))) << password;
        passwords.insert(password);
        auto stored = *store->FindUserByName(username);
        ASSERT_TRUE(stored) << username;
        EXPECT_NE(stored->passwordHash.find("$argon2id$"), std::string::npos) << "only its hash is kept";
        EXPECT_TRUE(GameLogin(*service, username, password)) << username << " / " << password;
    }
    EXPECT_GT(passwords.size(), 25u) << "passwords are drawn, not handed out in turn";
    EXPECT_EQ(cards[28].first, "samb3");
    EXPECT_FALSE(GameLogin(*service, "samb", cards[27].second)) << "each pupil's own password";

    // The same form again (a reload) makes nobody twice; a clash with the accounts now there
    // numbers the next Sam on.
    auto again = browser.Post(ClassPath(year3, "/pupils/create"), confirm);
    EXPECT_EQ(again->status, 400);
    EXPECT_EQ(Rows("SELECT COUNT(*) FROM users WHERE class_id = ?", year3), 32);
    auto one = browser.Post(ClassPath(year3, "/pupils/add"),
                            {{"csrf", browser.token}, {"forename", " Sam "}, {"surname", "Berry"}, {"class", std::to_string(year3)}});
    ASSERT_EQ(CardsIn(one->body).size(), 1u) << one->body;
    EXPECT_EQ(CardsIn(one->body)[0].first, "samb4");

    // An import is made whole or not at all: an unusable last pupil leaves no account.
    httplib::Params broken = {{"csrf", browser.token}, {"batch", std::string(64, 'c')}, {"f0", "Ada"}, {"s0", "Lovelace"},
                              {"f1", "Bo"}, {"s1", ""}};
    auto refused = browser.Post(ClassPath(year3, "/pupils/create"), broken);
    EXPECT_EQ(refused->status, 400);
    EXPECT_FALSE(store->FindUserByName("adal")->has_value());
}

TEST_P(TeacherPagesTest, ANewPasswordEndsTheOldOneAndAMoveChangesClassAndCourse) {
    Serve();
    std::optional<std::int64_t> otherCourse;
    const auto courses = store->ListCourses();
    ASSERT_TRUE(courses);
    for (const CourseSummary& c : *courses) {
        if (c.id != 2) otherCourse = c.id;
    }
    ASSERT_TRUE(otherCourse);
    const std::int64_t year4 = *store->AddClass(hill, "Year 4", *otherCourse, t0);
    SessionManager sessions(*store);
    const std::string gameSession = *sessions.Start(ann, "key", "iv", "token", clock);

    Browser browser = SignedIn("tess");
    auto roster = browser.Open(ClassPath(year3, "/pupils"));
    ASSERT_EQ(roster->status, 200);
    EXPECT_NE(roster->body.find(">&lt;script&gt;alert(1)&lt;/script&gt; =HYPERLINK(&quot;http://x&quot;)</a>"), std::string::npos);
    auto card = browser.Post("/teacher/pupil/" + std::to_string(ann) + "/password", {{"csrf", browser.token}});
    ASSERT_TRUE(card);
    const auto cards = CardsIn(card->body);
    ASSERT_EQ(cards.size(), 1u) << card->body;
    EXPECT_EQ(cards[0].first, "ann");
    EXPECT_TRUE(GameLogin(*service, "ann", cards[0].second));
    EXPECT_FALSE(GameLogin(*service, "ann", "ann-Pass"));
    EXPECT_FALSE(sessions.Resume(gameSession, clock)->has_value()) << "the pupil's sessions end";

    auto moved = browser.Post("/teacher/pupil/" + std::to_string(ann) + "/move", {{"csrf", browser.token}, {"to", std::to_string(year4)}});
    ASSERT_EQ(moved->status, 200);
    EXPECT_NE(moved->body.find("ann S is now in Year 4."), std::string::npos) << moved->body;
    EXPECT_EQ((*store->FindUser(ann))->classId, year4);
    auto view = sessions.Resume(*sessions.Start(ann, "key", "iv", "token", clock), clock);
    ASSERT_TRUE(view && view->has_value());
    EXPECT_EQ((*view)->classCourseId, otherCourse);
}

ZIMBLY_ON_BOTH_BACKENDS(TeacherPagesTest);

TEST(PupilPasswordsTest, WordsAreShortLowerCaseAndDistinct) {
    std::set<std::string_view> seen;
    for (std::string_view word : PupilPasswordWords()) {
        EXPECT_TRUE(std::regex_match(std::string(word), std::regex("[a-z]{3,5}"))) << word;
        EXPECT_TRUE(seen.insert(word).second) << "twice: " << word;
    }
    // What the child types is what the game sends: the dashes drop out.
    const std::string password = NewPupilPassword();
    EXPECT_TRUE(std::regex_match(password, std::regex("[a-z]{3,5}-[a-z]{3,5}-[1-9][0-9]"))) << password;
    std::string typed = password;
    std::replace(typed.begin(), typed.end(), '-', ' ');
    EXPECT_EQ(PasswordHasher::ClientForm(typed), PasswordHasher::ClientForm(password));
}

TEST(ClassReportTest, ProgramsAreDrawnAsTheirBlocks) {
    const std::string nested = ProgramHtml("Program=W,1,D,I,W,1,E,1,L,1,2,3,R,1-Function=P,1");
    // Repeat 3 around If (on a white tile) around Walk, Else, Turn left; then Turn right; a Function box.
    const std::regex shape(
        "Program.*\u2191</b> Walk.*Repeat 3 times.*If on a white tile.*Walk.*Else.*Turn left</span></div></div></div></div>"
        ".*Turn right.*Function.*Pick up");
    EXPECT_TRUE(std::regex_search(nested, shape)) << nested;
    EXPECT_NE(ProgramHtml("Program=D,,2,W,1-Function=").find("Repeat 2 times</div><div class=\"body\"><span class=\"empty\">"),
              std::string::npos);
    EXPECT_EQ(ProgramHtml("Program=W,1-Function=").find("Function"), std::string::npos);  // no empty Function box
    EXPECT_NE(ProgramHtml("Program=Z,1,<b>-Function=").find("&lt;b&gt;"), std::string::npos);  // unknown, as text
    EXPECT_NE(ProgramHtml("").find("empty"), std::string::npos);
}

TEST(ClassReportTest, PupilsWhoNeedHelpAreFoundNewestFirst) {
    Course easy{2, "Easy", {}};
    for (const char* record : {"1|10|Intro-A|Intro||0||||||2|0|x|x|x|0|1", "2|10|A|Level 1||4|W|||||2|0|x|x|x|0|1",
                               "3|10|B|Level 2||4|W|||||2|0|x|x|x|0|1"}) {
        easy.records.push_back(record);
    }
    const ReportCourse course = ReadReportCourse(easy);
    ASSERT_EQ(course.levels.size(), 2u);  // the introduction is not a level to finish
    const Seconds now = t0 + 30 * 86400;
    User stuck, starred, quiet, fine;
    stuck.id = 1, starred.id = 2, quiet.id = 3, fine.id = 4;
    for (User* u : {&stuck, &starred, &quiet, &fine}) u->registered = t0;
    stuck.registered = starred.registered = now - 86400;  // new: not quiet for long
    std::vector<Attempt> attempts;
    auto attempt = [&](std::int64_t user, std::int64_t level, std::int64_t score, Seconds when) {
        attempts.push_back({static_cast<std::int64_t>(attempts.size() + 1), user, level, 2, "", 4, 0, 0, score, 1, when, std::nullopt, "agrees", ""});
    };
    for (int i = 0; i < 3; ++i) attempt(2, 2, 100, now - 3600 + i);  // three one-star results
    attempt(3, 2, 300, now - 8 * 86400);                             // nothing for eight days
    attempt(4, 2, 300, now - 100), attempt(4, 3, 200, now - 50);     // the whole course
    attempt(4, 3, 100, now - 40), attempt(4, 3, 100, now - 30), attempt(4, 3, 100, now - 20);  // but a better one
    const std::vector<LevelVisits> visits = {{1, 3, openingsWithoutFinish, now - 60}, {3, 3, 2, now - 8 * 86400}};
    const auto reports = BuildReports({stuck, starred, quiet, fine}, attempts, visits);
    const auto help = WhoNeedsHelp(reports, course, now);
    ASSERT_EQ(help.size(), 3u);
    EXPECT_EQ(help[0].pupil->pupil.id, 1);
    EXPECT_EQ(help[0].levelId, 3);
    EXPECT_EQ(help[0].reason, "opened it 3 times without finishing it");
    EXPECT_EQ(help[1].pupil->pupil.id, 2);
    EXPECT_EQ(help[1].reason, "3 one-star results and none better");
    EXPECT_EQ(help[2].pupil->pupil.id, 3);
    EXPECT_EQ(help[2].reason, "no new result for 8 days");
    EXPECT_TRUE(FinishedCourse(reports[3], course));
    EXPECT_EQ(FinishedCourse(reports[3], course)->stars, 5);
    EXPECT_FALSE(FinishedCourse(reports[2], course));
}

}  // namespace
}  // namespace zimbly::school
