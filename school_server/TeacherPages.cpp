/*
 * Serves the teachers' web pages: login, class progress, CSV export, pupils' attempts, course
 * settings, certificates, end of year and the roster with its login cards. The routes set up at
 * the end build a fresh Pages object for each request and call one of its methods, which writes
 * the whole answer. A method first signs the teacher in, then looks up the class or pupil in the
 * path and checks its school, then reads or changes the store and sends HTML, text or a redirect.
 * Helpers that fail have already answered, so their callers just return. Password hashing and the
 * one-time marks of imports outlive a request and are shared by all of them behind a lock.
 */
#include "school_server/TeacherPages.h"

#include "engine/Log.h"
#include "game_state/ClassList.h"
#include "game_state/PupilNames.h"
#include "game_state/Helpers.h"
#include "game_state/LevelProgress.h"
#include "game_state/LevelRecords.h"
#include "game_state/RecordText.h"
#include "school_server/ClassReport.h"
#include "school_server/PasswordHasher.h"
#include "school_server/PupilPasswords.h"
#include "school_server/Roster.h"
#include "school_server/TeacherStore.h"

#include <httplib.h>
#include <sodium.h>

#include <algorithm>
#include <ctime>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <set>

namespace zimbly::school {

namespace {

using Request = httplib::Request;
using Response = httplib::Response;

// Shown by Refused for a form of a signed-in teacher and by Login above a fresh login form, so the
// wording has to fit both.
constexpr std::string_view formExpired =
    "This form has expired or was sent from another site. Go back, reload the page and try again.";
constexpr std::string_view databaseTrouble = "The server cannot reach its database; please try again in a moment.";

// A random secret as 64 lower-case hex digits, made from 32 bytes of libsodium's generator. It
// serves as the login form's token, as a session's form token and as an import's one-time mark.
// ImportCreate accepts a mark of exactly 64 characters, so a change of length here must be made
// there too.
std::string Token() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // Two digits a byte and the terminating zero that sodium_bin2hex writes: 2 * 32 + 1 = 65.
    char hex[2 * sizeof bytes + 1];
    sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
    return hex;
}

// An empty token matches nothing; otherwise a request with neither cookie nor field would compare
// equal. The sizes are compared first because sodium_memcmp reads a.size() bytes from both sides,
// and it takes the same time wherever the first difference lies.
bool SameToken(const std::string& a, const std::string& b) {
    return !a.empty() && a.size() == b.size() && sodium_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Changes A to Z and leaves other bytes as they are, whatever the locale, so the bytes of a UTF-8
// letter are not damaged.
std::string LowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return text;
}

// The time in the server's own time zone, or an empty string for zero and below, which here means
// no time is known. The default format gives text like "2024-05-01 09:30"; the certificates pass a
// format with the month's name.
std::string When(Seconds seconds, const char* format = "%Y-%m-%d %H:%M") {
    if (seconds <= 0) return "";
    const std::time_t t = static_cast<std::time_t>(seconds);
    std::tm local{};
    localtime_r(&t, &local);
    // Room for the two formats in use, whose results have under 20 characters with English month
    // names. When the text does not fit, strftime leaves the buffer's content undefined, so a
    // longer format needs a larger buffer.
    char text[48];
    std::strftime(text, sizeof text, format, &local);
    return text;
}

// Rounds to whole minutes by adding a half and cutting off, then splits at 60. So 59.4 gives "59
// min", 59.5 becomes 60 and gives "1 h 0 min", and 135.2 gives "2 h 15 min".
std::string Minutes(double minutes) {
    const auto whole = static_cast<long long>(minutes + 0.5);
    if (whole < 60) return std::to_string(whole) + " min";
    return std::to_string(whole / 60) + " h " + std::to_string(whole % 60) + " min";
}

// Three signs, filled for each full hundred of the score: 250 / 100 = 2 gives two filled stars and
// an empty one. The clamp keeps a score below 0 or above 399 within the three signs.
std::string Stars(std::int64_t score) {
    const std::int64_t n = std::clamp<std::int64_t>(score / 100, 0, 3);
    std::string out;
    for (std::int64_t i = 0; i < 3; ++i) out += i < n ? "\u2605" : "\u2606";
    return out;
}

// An attempt's guess of where the cat would stop, when the pupil made one before the run.
std::string GuessHtml(std::optional<bool> right) {
    // No guess gives no text at all. The other answers start with their own line break, so Pupil
    // can append the result without knowing which it got.
    if (!right) return {};
    return *right ? "<br><span class=\"guess\">guessed where the cat stops: right \u2713</span>"
                  : "<br><span class=\"guess\">guessed where the cat stops: not quite</span>";
}

// Whether the server's replay of the attempt's program gave what the game sent.
std::string ReplayHtml(const Attempt& a) {
    // Three outcomes: agreed, not replayed yet (an empty state counts as pending), and everything
    // else as a failed replay with its note. Grid instead lists the failing states by name, so a
    // new state has to be considered in both places.
    if (a.replayState == "agrees") return "<span class=\"replay\">checked by replay</span>";
    if (a.replayState == "pending" || a.replayState.empty()) return "<span class=\"replay muted\">not replayed yet</span>";
    return "<span class=\"replay unreplayed\"><strong>did not replay as sent</strong>: " + Html(a.replayNote) + "</span>";
}

// Forename and surname with a space between them only when both are there; with neither, the user
// name. A page can therefore always print the result as a link's text as long as the account has a
// user name. The result is plain text, so callers pass it through Html.
std::string FullName(const User& u) {
    std::string name = u.forename;
    if (!u.surname.empty()) name += (name.empty() ? "" : " ") + u.surname;
    return name.empty() ? u.username : name;
}

// Reads a number from a path or a form; nothing for an empty text, a sign, a space or another
// non-digit. The limit of 15 digits keeps the value far below the top of 64 bits, so std::stoll
// cannot throw. Leading zeros are accepted: "007" is 7.
std::optional<std::int64_t> Id(const std::string& text) {
    if (text.empty() || text.size() > 15 || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    return std::stoll(text);
}

// Finds one cookie's value in the request's Cookie header. With the header "a=1; b=2" and the name
// "b", the first part "a=1" does not match, the second loses its leading space and yields "2". The
// first match wins, and a missing cookie gives the same empty string as an empty one.
std::string Cookie(const Request& request, std::string_view name) {
    const std::string header = request.get_header_value("Cookie");
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find(';', at);
        if (end == std::string::npos) end = header.size();
        // The part is a view into `header`, so that string must stay alive and unchanged for as
        // long as the loop runs; the value is copied out on return.
        std::string_view part = std::string_view(header).substr(at, end - at);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        // The character after the name must be "=", so that a cookie whose name merely begins with
        // the wanted one is passed over. The size test comes first because it makes the index
        // part[name.size()] valid.
        if (part.size() > name.size() && part.substr(0, name.size()) == name && part[name.size()] == '=') {
            return std::string(part.substr(name.size() + 1));
        }
        // Steps over the semicolon. For the last part `end` is the header's size, so `at` becomes
        // one more than that and the loop ends.
        at = end + 1;
    }
    return "";
}

// The roles that may use these pages. Login asks before it starts a session and SignIn asks again
// on each request, so a session alone does not open a page.
bool IsTeacherRole(Role role) { return role == Role::Teacher || role == Role::Owner || role == Role::Admin; }

// What a signed-in request carries.
struct Visitor {
    // The account as the session store returned it for this request; InSchool reads its school and
    // role to decide what it may see.
    User user;
    // The session's form token. CsrfField writes it into the forms and SignInForForm expects it
    // back.
    std::string csrf;
    // The session cookie's value, kept so that Logout can end this very session.
    std::string sid;
};

// The look of all the pages, served at /teacher/style.css. The policy sent by Headers allows
// styles from this origin only, so a style attribute or a style element in the HTML would be
// ignored and new rules belong here. Some class names are put together in code: Grid writes "s"
// and the number of stars, which gives the s1 to s3 used for the cells' colours.
const char* const styleSheet = R"css(
*{box-sizing:border-box}
body{margin:0;font:16px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"Noto Sans",sans-serif;color:#1d2330;background:#f4f6fa}
a{color:#1f5fbf}
header.top{background:#26415f;color:#fff;padding:.6rem 1rem;display:flex;flex-wrap:wrap;gap:.5rem 1rem;align-items:center}
header.top a{color:#fff;text-decoration:none;font-weight:600}
header.top .who{margin-left:auto;display:flex;gap:.6rem;align-items:center;font-size:.9rem}
header.top form{margin:0}
main{max-width:1200px;margin:0 auto;padding:1rem}
h1{font-size:1.5rem;margin:.3rem 0 .8rem}
h2{font-size:1.15rem;margin:1.4rem 0 .5rem}
nav.tabs{display:flex;flex-wrap:wrap;gap:.4rem;margin:.2rem 0 1rem}
nav.tabs a{padding:.35rem .8rem;border-radius:999px;background:#e3e9f2;text-decoration:none;color:#1d2330;font-size:.95rem}
nav.tabs a[aria-current]{background:#26415f;color:#fff}
.card{background:#fff;border-radius:10px;box-shadow:0 1px 3px rgba(20,30,50,.12);padding:1rem;margin:0 0 1rem}
.cards{display:grid;grid-template-columns:repeat(auto-fill,minmax(260px,1fr));gap:1rem}
.muted{color:#5b6577;font-size:.92rem}
button,.button{font:inherit;border:0;border-radius:8px;padding:.5rem 1rem;background:#1f5fbf;color:#fff;cursor:pointer;text-decoration:none;display:inline-block}
button.quiet{background:#e3e9f2;color:#1d2330}
button.danger{background:#b3261e}
header.top button{background:#3b5d84;padding:.3rem .7rem}
input[type=text],input[type=password],input[type=number],select{font:inherit;padding:.45rem .6rem;border:1px solid #b8c2d3;border-radius:8px;width:100%;max-width:22rem;background:#fff}
label{display:block;margin:.6rem 0 .2rem;font-weight:600}
label.inline{display:flex;gap:.5rem;align-items:center;font-weight:400;margin:.3rem 0}
.error{background:#fde7e6;color:#8c1d18;border-radius:8px;padding:.6rem .8rem;margin:.6rem 0}
.notice{background:#e5f4e8;color:#1e5b2a;border-radius:8px;padding:.6rem .8rem;margin:.6rem 0}
.login{max-width:24rem;margin:3rem auto}
.scroll{overflow-x:auto;-webkit-overflow-scrolling:touch}
table{border-collapse:collapse;background:#fff}
th,td{padding:.35rem .5rem;border-bottom:1px solid #e3e7ee;text-align:left;white-space:nowrap}
th{font-size:.85rem;color:#3c4658;background:#f7f9fc}
th a{color:inherit}
table.grid th.lv,table.grid td.cell{text-align:center;padding:.25rem;min-width:3.1rem}
table.grid td.name,table.grid th.name{position:sticky;left:0;background:#fff;z-index:1;box-shadow:1px 0 0 #e3e7ee}
table.grid th.name{background:#f7f9fc}
td.cell a{display:block;border-radius:6px;padding:.2rem;text-decoration:none;font-size:.8rem;letter-spacing:-1px;color:#1d2330}
td.s3 a{background:#2e7d32;color:#fff}
td.s2 a{background:#8bc34a}
td.s1 a{background:#ffb300}
td.tried a{background:#e6e8ec;color:#5b6577;letter-spacing:0}
.legend{display:flex;flex-wrap:wrap;gap:.4rem .9rem;font-size:.85rem;margin:.5rem 0}
.legend span.sw{display:inline-block;border-radius:5px;padding:0 .35rem;margin-right:.25rem}
.legend .s3{background:#2e7d32;color:#fff}.legend .s2{background:#8bc34a}.legend .s1{background:#ffb300}.legend .tried{background:#e6e8ec}
ul.help{list-style:none;padding:0;margin:0}
ul.help li{background:#fff;border-radius:10px;box-shadow:0 1px 3px rgba(20,30,50,.12);padding:.7rem 1rem;margin:0 0 .6rem;border-left:5px solid #ffb300}
.attempt{display:grid;grid-template-columns:minmax(10rem,15rem) 1fr;gap:.8rem}
@media (max-width:640px){.attempt{grid-template-columns:1fr}main{padding:.6rem}h1{font-size:1.3rem}}
.stars{color:#e0a100;font-size:1.2rem;letter-spacing:1px}
a.replay{display:inline-block;margin-top:.4rem;font-weight:600}
.unreplayed{color:#b00020}
.unreplayed.mark{background:#b00020;color:#fff;border-radius:.6rem;padding:0 .35rem;margin:0 .25rem;font-weight:bold}
.program{display:flex;flex-wrap:wrap;gap:.6rem;align-self:start}
.card>h2:first-of-type{margin-top:0}
th.topic{text-align:center;border-left:2px solid #fff;background:#e9eef6;font-weight:600}
.box{background:#eef2f8;border-radius:8px;padding:.4rem;display:flex;flex-wrap:wrap;gap:.3rem;align-items:flex-start;align-content:flex-start;min-width:8rem}
.boxname{width:100%;font-size:.75rem;font-weight:700;color:#5b6577;text-transform:uppercase}
.cmd{display:inline-flex;gap:.3rem;align-items:center;background:#4a7fd4;color:#fff;border-radius:6px;padding:.2rem .5rem;font-size:.85rem}
.cmd b{font-size:1rem}
.kL,.kR,.kT{background:#7b57c2}.kP,.kG,.kC{background:#d98a00}.kF{background:#1c8a6e}.kS,.kA,.kX,.kY{background:#8a5a44}.kE{background:#667}.kQ{background:#999}
.block{border-radius:8px;background:#d9e6d2;border:2px solid #5b8f47;padding:.2rem;display:inline-flex;flex-direction:column;gap:.2rem}
.block.kI,.block.kB,.block.kN{background:#f1e2c9;border-color:#b3833a}
.block .head{font-size:.8rem;font-weight:700;padding:0 .3rem}
.block .body{display:flex;flex-wrap:wrap;gap:.3rem;padding:.1rem .2rem .2rem 1rem}
.empty{font-size:.8rem;color:#889}
fieldset{border:1px solid #d5dbe5;border-radius:8px;margin:.8rem 0;padding:.4rem .9rem}
.certificate{background:#fff;border:10px double #26415f;border-radius:6px;padding:2.5rem;margin:1rem auto;max-width:900px;text-align:center;page-break-after:always;break-after:page}
.certificate .big{font-size:2.2rem;font-weight:700;margin:.6rem 0}
.certificate .what{font-size:1.4rem}
.certificate .stars{font-size:1.6rem}
@media print{header.top,nav.tabs,.noprint{display:none}body{background:#fff}main{max-width:none;padding:0}.certificate{margin:0 auto;border-color:#26415f;min-height:90vh;display:flex;flex-direction:column;justify-content:center}.card{box-shadow:none}}
@page{size:A4 landscape;margin:12mm}
textarea{font:14px/1.4 ui-monospace,"DejaVu Sans Mono",monospace;padding:.45rem .6rem;border:1px solid #b8c2d3;border-radius:8px;width:100%;background:#fff}
input[type=file]{font:inherit;max-width:100%}
.two{display:grid;grid-template-columns:repeat(auto-fit,minmax(min(100%,24rem),1fr));gap:0 1rem}
.two>.card{margin-bottom:1rem}
td form{margin:0;display:flex;gap:.4rem;align-items:center}
td select{width:auto;max-width:12rem;padding:.3rem .5rem}
td button{padding:.3rem .7rem}
.logincards{display:grid;grid-template-columns:repeat(auto-fill,minmax(min(100%,19rem),1fr));gap:1rem}
.logincard{background:#fff;border:2px dashed #8a96ab;border-radius:12px;padding:.9rem 1.1rem;break-inside:avoid;page-break-inside:avoid}
.lc-name{font-size:1.35rem;font-weight:700;overflow-wrap:anywhere}
.lc-class{color:#5b6577;font-size:.9rem;margin-bottom:.3rem;overflow-wrap:anywhere}
.logincard dl{margin:.3rem 0;display:grid;grid-template-columns:auto 1fr;gap:.15rem .8rem;align-items:baseline}
.logincard dt{font-size:.85rem;color:#5b6577}
.logincard dd{margin:0;font:700 1.45rem/1.25 ui-monospace,"DejaVu Sans Mono",monospace;overflow-wrap:anywhere}
.lc-pass span{margin-right:.5em}
.lc-where{font-size:.85rem;overflow-wrap:anywhere}
@page cards{size:A4 portrait;margin:10mm}
@media print{.logincards{page:cards;grid-template-columns:1fr 1fr;gap:5mm}.logincard{height:50mm;border-color:#666;padding:4mm 5mm;overflow:hidden}.lc-name{font-size:16pt}.logincard dd{font-size:17pt}.lc-class,.lc-where,.logincard dt{font-size:9pt}}
)css";

// Without a script the cards page says how to print; with one its button prints.
const char* const printScript = R"js(
const button = document.getElementById('print');
if (button) { button.hidden = false; button.addEventListener('click', () => window.print()); }
)js";

}  // namespace

// What has to outlive one request: the hasher and the marks of imports already taken. There is one
// for each TeacherPages object and the Pages objects hold a reference to it, so several threads of
// the server may be in here at the same time.
class TeacherPages::Shared {
public:
    // Hashes of its own, two at a time, so that an import never holds the game's logins up.
    explicit Shared(const ServiceSettings& settings) : hasher(2, settings.passwordCost, 2 * settings.passwordCost.memoryBytes) {}

    // NewPasswords calls it once for each account. Its memory budget is twice that of one hash,
    // which goes with the two hashes at a time; change the two figures together.
    PasswordHasher hasher;

    // Claims an import's one-time mark; false when it was claimed before.
    bool Claim(const std::string& batch) {
        // Looking the mark up and storing it happen under one lock. When the same form arrives
        // twice at the same moment, one request gets true and the other false.
        std::lock_guard lock(mutex);
        // A set's insert reports in `second` whether the value was new, so this one call both asks
        // and claims.
        if (!used.insert(batch).second) return false;
        order.push_back(batch);
        // Keeps the memory bounded: once the 4097th mark has been added, the oldest is dropped
        // from both containers.
        if (order.size() > remembered) {
            used.erase(order.front());
            order.pop_front();
        }
        return true;
    }
    // Gives a claimed mark back when its import failed, so that the form may be sent again.
    void Release(const std::string& batch) {
        // Called when MakeAccounts reports that nothing was made. After accounts have been made
        // the mark must stay, or sending the form again would make the pupils a second time.
        std::lock_guard lock(mutex);
        used.erase(batch);
    }

private:
    // A form lives only as long as its session's token; a school makes far fewer imports a day.
    static constexpr std::size_t remembered = 4096;
    // Guards `used` and `order`, which change on whichever server thread handles the import.
    std::mutex mutex;
    // Answers whether a mark was claimed.
    std::set<std::string> used;
    // The marks by age, oldest at the front, so that Claim knows which to forget; the set has no
    // such order.
    std::deque<std::string> order;
};

// The session manager and the shared state are both built from the service's settings. `tls` goes
// to each request's Pages and marks it as HTTPS, and `game` only decides whether a pupil's page
// offers links to the replay.
TeacherPages::TeacherPages(SchoolService& service, bool tls, bool game)
    : service(service), tls(tls), game(game), sessions(service.Store(), service.Settings().sessions),
      shared(std::make_unique<Shared>(service.Settings())) {}

// Defined here and not in the header because the unique_ptr to Shared can only delete a complete
// type, and Shared is defined in this file.
TeacherPages::~TeacherPages() = default;

// Takes the prefix itself and what follows it after a slash. A path that merely starts with the
// same letters, such as the prefix with an "s" added, is not taken. The size test keeps the index
// behind the prefix valid.
bool TeacherPages::Handles(std::string_view path) {
    return path == prefix || (path.size() > prefix.size() && path.substr(0, prefix.size()) == prefix && path[prefix.size()] == '/');
}

namespace {

// Everything one page needs while it is answered.
class Pages {
public:
    // Made for one request and thrown away after it. Members are initialised in the order of their
    // declaration, so `store` has to stay declared before `teacher`, which is built from it. The
    // references to the request and the response are good only while the handler runs.
    Pages(SchoolService& service, SessionManager& sessions, TeacherPages::Shared& shared, bool tls, const Request& request,
          Response& response)
        : service(service), store(service.Store()), teacher(store), sessions(sessions), shared(shared), tls(tls),
          request(request), response(response) {}

    // Whether the browser reached the server over HTTPS, either directly or through a proxy that
    // ends TLS and says so in X-Forwarded-Proto. The answer decides three things: the cookies'
    // Secure attribute, the origin that SameOrigin expects and the address printed on the login
    // cards.
    bool Secure() const { return tls || request.get_header_value("X-Forwarded-Proto") == "https"; }

    // Builds a Set-Cookie value. The path makes the browser send the cookie to these pages and not
    // with the game's other requests; the replay data is served below /teacher/ and so still gets
    // it. Removing works by an empty value with Max-Age=0, and the browser matches name and path
    // for that, so both cases must go through the same text.
    std::string CookieText(std::string_view name, const std::string& value, bool remove = false) const {
        std::string text = std::string(name) + "=" + value + "; Path=/teacher/; HttpOnly; SameSite=Strict";
        if (Secure()) text += "; Secure";
        if (remove) text += "; Max-Age=0";
        return text;
    }

    // Sent with pages, redirects, the CSV file and the replay data. They hold pupils' names,
    // results and sometimes new passwords, so no-store tells browsers and proxies not to keep
    // them. httplib's set_header adds a header and does not replace one, so an answer should come
    // through here once.
    void Headers() {
        response.set_header("Cache-Control", "no-store");
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_header("Referrer-Policy", "same-origin");
        response.set_header("X-Frame-Options", "DENY");
        // Everything not listed is blocked, inline scripts and styles included. Scripts are
        // allowed only when `withScript` was set before this runs, and then only from this origin,
        // which is why the print button's code is a file of its own.
        response.set_header("Content-Security-Policy",
                            std::string("default-src 'none'; style-src 'self'; img-src 'self'; form-action 'self'; "
                                        "frame-ancestors 'none'; base-uri 'none'") +
                                (withScript ? "; script-src 'self'" : ""));
    }

    // Status 303 makes the browser fetch the new address with GET even after a POST, so reloading
    // the page after a login does not send the password again.
    void Redirect(const std::string& to) {
        Headers();
        response.status = 303;
        response.set_header("Location", to);
    }

    // A whole page: the bar with the teacher's name and logout, then `body`.
    void Send(const std::string& title, const std::string& body, int status = 200) {
        // The title is escaped below but `body` is inserted as it is: whoever builds it must pass
        // names, messages and other stored or sent text through Html.
        Headers();
        std::string page = "<!doctype html><html lang=\"en\"><head><meta charset=\"utf-8\">"
                           "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
                           "<title>" + Html(title) + " \u2013 Zimbly for teachers</title>"
                           "<link rel=\"stylesheet\" href=\"/teacher/style.css\"></head><body>"
                           "<header class=\"top\"><a href=\"/teacher/\">Zimbly for teachers</a>";
        // Before SignIn has succeeded there is no visitor, for instance on the login page; the bar
        // then has neither a name nor a logout button.
        if (visitor) {
            page += "<div class=\"who\"><span>" + Html(FullName(visitor->user)) + "</span>"
                    "<form method=\"post\" action=\"/teacher/logout\">" + CsrfField() +
                    "<button type=\"submit\">Log out</button></form></div>";
        }
        page += "</header><main>" + body + "</main></body></html>";
        response.status = status;
        response.set_content(page, "text/html; charset=UTF-8");
    }

    // The answer for an id that does not exist and for one that belongs to another school alike,
    // so the page does not tell the two apart.
    void NotFound() {
        Send("Not found", "<h1>Not found</h1><p>There is no such page, class or pupil here.</p>"
                          "<p><a href=\"/teacher/\">Back to your classes</a></p>",
             404);
    }
    // For a failed read or write of the store. Status 503 says that the fault is temporary and on
    // the server's side, unlike the 404 of NotFound.
    void Trouble() { Send("Server trouble", "<h1>Sorry</h1><p>" + Html(databaseTrouble) + "</p>", 503); }
    // The answer of SignInForForm when the origin or the form's token does not match; nothing has
    // been changed at that point.
    void Refused() {
        Send("Refused", "<h1>Refused</h1><div class=\"error\">" + Html(formExpired) + "</div>", 403);
    }

    // A form's field, sent URL-encoded or as multipart (a file upload).
    std::string Field(const std::string& name) const {
        // URL-encoded values are params in httplib, while the fields of a multipart form are kept
        // among the files, plain ones included. The import form is multipart, so its token and
        // pasted text can be read only through the second line. A missing field gives an empty
        // string.
        if (request.has_param(name)) return request.get_param_value(name);
        if (request.has_file(name)) return request.get_file_value(name).content;
        return "";
    }

    // Belongs in each form that posts to a method starting with SignInForForm, which refuses a
    // post without it. Without a visitor there is no token and the result is empty.
    std::string CsrfField() const {
        return visitor ? "<input type=\"hidden\" name=\"csrf\" value=\"" + Html(visitor->csrf) + "\">" : "";
    }

    // The request's own origin: a form must come from it.
    bool SameOrigin() const {
        // Browsers that send this header name the relation between the sending page and this
        // server. "none" stands for a request the user started directly; "same-site" is refused
        // along with "cross-site", since another host of the same domain is still another origin.
        const std::string site = request.get_header_value("Sec-Fetch-Site");
        if (!site.empty() && site != "same-origin" && site != "none") return false;
        // A request without an Origin header passes this test; the callers also require the form's
        // token.
        if (!request.has_header("Origin")) return true;
        // Put together from the scheme and the Host header. Behind a proxy both X-Forwarded-Proto
        // and Host have to arrive as the browser used them, or the two texts differ and each form
        // post that carries an Origin is refused.
        const std::string expected = std::string(Secure() ? "https://" : "http://") + request.get_header_value("Host");
        return request.get_header_value("Origin") == expected;
    }

    // The signed-in teacher, or a redirect to the login page (`toLogin`), else "not found".
    bool SignIn(bool toLogin = true) {
        // When this method returns false the answer has already been written, so a caller must
        // return without sending anything else. On success `visitor` is set, and the other helpers
        // depend on it.
        const std::string sid = Cookie(request, TeacherPages::sessionCookie);
        if (!sid.empty()) {
            // The outer result tells whether the store could be asked, the inner optional whether
            // there is such a session. A database failure must not send the teacher to the login
            // page as if the session had ended.
            auto resumed = sessions.Resume(sid, service.Now());
            if (!resumed) {
                Trouble();
                return false;
            }
            // A session counts only when it carries these pages' mark, which keeps the game's own
            // sessions out, and when the account has a teacher's role.
            if (resumed->has_value() && (*resumed)->session.aesKey == webSessionMark && IsTeacherRole((*resumed)->user.role)) {
                // The session's token doubles as the form token that CsrfField writes and
                // SignInForForm checks.
                visitor = Visitor{(*resumed)->user, (*resumed)->session.token, sid};
                return true;
            }
        }
        // A person is sent to the login form; ReplayData passes false because its reader is a
        // script that could do nothing with one.
        if (toLogin) {
            Redirect("/teacher/login");
        } else {
            NotFound();
        }
        return false;
    }

    // For a form post: signed in, the session's token, the own origin.
    bool SignInForForm() {
        // Has to come first: the token to compare with is in `visitor`, which is empty until
        // SignIn succeeds.
        if (!SignIn()) return false;
        if (!SameOrigin() || !SameToken(Field("csrf"), visitor->csrf)) {
            Refused();
            return false;
        }
        return true;
    }

    // The rule for what a teacher may see. An account with a school sees that school alone, an
    // administrator included; without a school only an administrator sees anything. It reads
    // `visitor`, so call it after SignIn. Classes applies the same rule to its list, so change
    // both together.
    bool InSchool(std::int64_t schoolId) const {
        const User& u = visitor->user;
        if (u.schoolId) return *u.schoolId == schoolId;
        return u.role == Role::Admin;  // an administrator of no one school sees every school
    }

    // The class named in the path when it is one of the teacher's school; else "not found".
    std::optional<ClassInfo> OwnClass() {
        // The number comes from the group (\d+) of the route's pattern. The pattern sets no limit
        // on the digits but Id does, so an overlong number ends as "not found" instead of an
        // overflow.
        const auto id = Id(request.matches.size() > 1 ? request.matches[1].str() : "");
        // The comma answers the request first and then yields the empty optional. In the helpers
        // of this class that return one, nothing means "already answered".
        if (!id) return NotFound(), std::nullopt;
        auto found = store.FindClass(*id);
        if (!found) return Trouble(), std::nullopt;
        // The school is checked here for each route with a class in its path, so a method that
        // skipped OwnClass would show any school's class to any teacher.
        if (!found->has_value() || !InSchool((*found)->schoolId)) return NotFound(), std::nullopt;
        return **found;
    }

    // The class's own course or, when none is chosen, the first one in the store's list. With no
    // course at all, or an id whose course is gone, the result is an empty ReportCourse and the
    // pages simply show no levels. Nothing is returned only after Trouble has answered.
    std::optional<ReportCourse> CourseOf(const ClassInfo& c) {
        std::optional<std::int64_t> id = c.courseId;
        if (!id) {
            auto courses = store.ListCourses();
            if (!courses) return Trouble(), std::nullopt;
            if (!courses->empty()) id = courses->front().id;
        }
        if (!id) return ReportCourse{};
        auto course = store.GetCourse(*id);
        if (!course) return Trouble(), std::nullopt;
        if (!course->has_value()) return ReportCourse{};
        return ReadReportCourse(**course);
    }

    // The course and the pupils' results that Grid, GridCsv, Help and Certificates all work from,
    // so that they agree on what counts as a pupil's best result.
    struct ClassData {
        ReportCourse course;
        std::vector<PupilReport> reports;
    };
    // Reads pupils, attempts and visits once for the whole class and lets BuildReports sort them
    // out in memory. The pages then need no query for each pupil or cell.
    std::optional<ClassData> DataOf(const ClassInfo& c) {
        auto course = CourseOf(c);
        if (!course) return std::nullopt;
        auto pupils = teacher.Pupils(c.id);
        auto attempts = teacher.ClassAttempts(c.id);
        auto visits = teacher.ClassVisits(c.id);
        // A failure of any of the three ends the page. Showing a table from partial data would
        // make a pupil's work look missing.
        if (!pupils || !attempts || !visits) return Trouble(), std::nullopt;
        return ClassData{std::move(*course), BuildReports(*pupils, *attempts, *visits)};
    }

    // `current` is the part of the address after the class's number and must equal one of the
    // entries below, or no tab is marked. For class 7 the entry "/help" links to
    // "/teacher/class/7/help". The style sheet colours the tab by its aria-current attribute.
    std::string Tabs(const ClassInfo& c, std::string_view current) const {
        // The first text of each pair has to match a route in Register; the empty one is the
        // progress grid at the class's bare address.
        static constexpr std::pair<std::string_view, std::string_view> tabs[] = {
            {"", "Progress"}, {"/help", "Who needs help"}, {"/pupils", "Pupils"}, {"/course", "Course"},
            {"/certificates", "Certificates"}, {"/year-end", "End of year"}};
        std::string out = "<nav class=\"tabs\">";
        for (const auto& [path, name] : tabs) {
            out += "<a href=\"/teacher/class/" + std::to_string(c.id) + std::string(path) + "\"" +
                   (path == current ? " aria-current=\"page\"" : "") + ">" + std::string(name) + "</a>";
        }
        return out + "</nav>";
    }

    // Exactly one pupil takes the singular; none reads "0 pupils". The count is the one in `c`, so
    // after a change the class has to be read again for the heading to be right.
    std::string ClassHeading(const ClassInfo& c) const {
        return "<h1>" + Html(c.name) + "</h1><p class=\"muted\">" + Html(c.schoolName) + " \u00B7 " +
               std::to_string(c.pupils) + (c.pupils == 1 ? " pupil" : " pupils") + "</p>";
    }

    // ---- the pages ----

    void LoginPage(const std::string& error = "", int status = 200) {
        // There is no session yet to hold a form token, so a new one goes both into a cookie and
        // into the form, and Login compares the two. Each showing replaces the cookie, which means
        // the form shown last is the one that can be sent.
        const std::string token = Token();
        response.set_header("Set-Cookie", CookieText(TeacherPages::loginCookie, token));
        std::string body = "<div class=\"login card\"><h1>Log in</h1>"
                           "<p class=\"muted\">With the user name and password you use in Zimbly.</p>";
        // `error` is plain text and is escaped here; callers must not escape it themselves.
        if (!error.empty()) body += "<div class=\"error\" role=\"alert\">" + Html(error) + "</div>";
        // The token needs no escaping, as it consists of hex digits.
        body += "<form method=\"post\" action=\"/teacher/login\">"
                "<input type=\"hidden\" name=\"csrf\" value=\"" + token + "\">"
                "<label for=\"username\">User name</label>"
                "<input type=\"text\" id=\"username\" name=\"username\" autocomplete=\"username\" autocapitalize=\"none\" required>"
                "<label for=\"password\">Password</label>"
                "<input type=\"password\" id=\"password\" name=\"password\" autocomplete=\"current-password\" required>"
                "<p><button type=\"submit\">Log in</button></p></form></div>";
        Send("Log in", body, status);
    }

    // Checks in this order: the form's origin and token, the name and password, the role, and only
    // then starts a session. A failed step shows the login form again with a new token, so the
    // teacher can retry at once.
    void Login() {
        if (!SameOrigin() || !SameToken(request.get_param_value("csrf"), Cookie(request, TeacherPages::loginCookie))) {
            return LoginPage(std::string(formExpired), 403);
        }
        // As the game's login screen sends them: letters, digits, "_" and "." only, lower case.
        const std::string username = LowerCase(Helpers::RemoveSpecialCharacters(request.get_param_value("username")));
        const std::string password = request.get_param_value("password");
        // The password is first put through ClientForm, as NewPasswords does before it hashes one,
        // so a password typed here and one printed on a card take the same form before they are
        // compared.
        auto user = service.CheckLogin(username, PasswordHasher::ClientForm(password), request.remote_addr);
        if (!user) {
            std::string message = user.error();
            // The service's messages begin with "ERROR: ", which is 7 characters; the page shows
            // the text after it. The role check below cuts the same 7 from wrongLogin, so that
            // both answers read alike.
            if (message.starts_with("ERROR: ")) message = message.substr(7);
            return LoginPage(message, 200);
        }
        // A pupil's right password is answered as a wrong one: these pages are not theirs.
        if (!IsTeacherRole(user->role)) return LoginPage(std::string(SchoolService::wrongLogin.substr(7)), 200);
        // The session gets a token of its own; the login form's token ends its use here.
        const std::string csrf = Token();
        // The mark is stored where SignIn looks for it as the session's aesKey, and `csrf` comes
        // back there as the session's token. Leaving out the mark would make SignIn reject the new
        // session.
        auto sid = sessions.Start(user->id, std::string(webSessionMark), "", csrf, service.Now());
        if (!sid) return Trouble();
        response.set_header("Set-Cookie", CookieText(TeacherPages::sessionCookie, *sid));
        Redirect("/teacher/");
    }

    // A form post with a token, so that a link on another page cannot log a teacher out.
    void Logout() {
        if (!SignInForForm()) return;
        (void)sessions.End(visitor->sid);
        // Sent even when ending the session in the store failed, because that result is ignored
        // above: the browser loses its cookie either way.
        response.set_header("Set-Cookie", CookieText(TeacherPages::sessionCookie, "", true));
        // Comes after the last use of visitor->sid; from here on this object counts as signed out.
        visitor.reset();
        Redirect("/teacher/login");
    }

    void Classes() {
        if (!SignIn()) return;
        // The same rule as InSchool, as a query: the own school's classes, all classes for an
        // administrator without a school, and for others without a school an empty list. That last
        // case is a success, so the page says there is no class instead of reporting trouble.
        auto classes = visitor->user.schoolId ? store.ListClasses(*visitor->user.schoolId)
                                              : (visitor->user.role == Role::Admin ? store.ListClasses()
                                                                                   : Result<std::vector<ClassInfo>>(std::vector<ClassInfo>{}));
        if (!classes) return Trouble();
        auto courses = store.ListCourses();
        if (!courses) return Trouble();
        std::string body = "<h1>Your classes</h1>";
        if (classes->empty()) body += "<p>There is no class in your school yet.</p>";
        body += "<div class=\"cards\">";
        for (const ClassInfo& c : *classes) {
            // Stays when the class has no course or when its course is not in the list. This page
            // does not fall back to the first course, as CourseOf does for the progress pages.
            std::string course = "no course chosen";
            for (const CourseSummary& s : *courses) {
                if (c.courseId && s.id == *c.courseId) course = s.name;
            }
            const std::string link = "/teacher/class/" + std::to_string(c.id);
            body += "<div class=\"card\"><h2><a href=\"" + link + "\">" + Html(c.name) + "</a></h2><p class=\"muted\">" +
                    Html(c.schoolName) + " \u00B7 " + std::to_string(c.pupils) + (c.pupils == 1 ? " pupil" : " pupils") +
                    " \u00B7 " + Html(course) + "</p><p><a href=\"" + link + "\">Progress</a> \u00B7 <a href=\"" + link +
                    "/help\">Who needs help</a> \u00B7 <a href=\"" + link + "/pupils\">Pupils</a></p></div>";
        }
        Send("Your classes", body + "</div>");
    }

    void Grid() {
        if (!SignIn()) return;
        auto c = OwnClass();
        if (!c) return;
        auto data = DataOf(*c);
        if (!data) return;
        // Only compared with the known keys and never written into the page, so it needs no
        // escaping. An unknown key leaves the rows in the store's order and marks no column.
        const std::string sort = request.get_param_value("sort");
        const std::string self = "/teacher/class/" + std::to_string(c->id);
        // Pointers, so that sorting moves no reports. They point into data->reports, which must
        // not grow or move while the rows are in use.
        std::vector<const PupilReport*> rows;
        for (const PupilReport& r : data->reports) rows.push_back(&r);
        // How far a pupil has come: the place of the last level in the course's order, not its id,
        // since ids need not follow that order. A pupil without a last level, or whose last level
        // is not in this course, gets -1 and comes last.
        auto position = [&](const PupilReport* r) -> long {
            if (!r->pupil.lastLevel) return -1;
            for (std::size_t i = 0; i < data->course.levels.size(); ++i) {
                if (data->course.levels[i].levelId == *r->pupil.lastLevel) return static_cast<long>(i);
            }
            return -1;
        };
        // The sort is stable and ties keep the store's order by name: with 12, 30 and 12 stars the
        // pupil with 30 comes first and the two with 12 follow by name. The comparisons are
        // strict, as std::stable_sort requires; ">=" would break it.
        std::stable_sort(rows.begin(), rows.end(), [&](const PupilReport* a, const PupilReport* b) {
            if (sort == "stars") return a->stars > b->stars;
            if (sort == "position") return position(a) > position(b);
            if (sort == "time") return a->pupil.minutesPlayed > b->pupil.minutesPlayed;
            // A pupil who never connected counts as 0 and so sorts behind those who did.
            if (sort == "visit") return a->pupil.lastConnection.value_or(0) > b->pupil.lastConnection.value_or(0);
            return false;  // by name, as the store orders them
        });
        // One column heading as a link that sorts by it. An empty sort counts as "name", which is
        // the one ascending order; the others run from the highest down. The labels go in
        // unescaped, so pass fixed text only.
        auto head = [&](std::string_view key, std::string_view label, std::string_view cls = "") {
            const bool on = sort == key || (key == "name" && sort.empty());
            return "<th" + (cls.empty() ? std::string() : " class=\"" + std::string(cls) + "\"") +
                   (on ? " aria-sort=\"" + std::string(key == "name" ? "ascending" : "descending") + "\"" : "") +
                   " scope=\"col\"><a href=\"" + self + "?sort=" + std::string(key) + "\">" + std::string(label) +
                   (on ? (key == "name" ? " \u25B2" : " \u25BC") : "") + "</a></th>";
        };
        std::string body = ClassHeading(*c) + Tabs(*c, "");
        body += "<p class=\"muted\">" + Html(data->course.name) +
                ". Each cell is a pupil's best result on a level; open it for every attempt.</p>"
                "<div class=\"legend\"><span><span class=\"sw s3\">\u2605\u2605\u2605</span>3 stars</span>"
                "<span><span class=\"sw s2\">\u2605\u2605\u2606</span>2 stars</span>"
                "<span><span class=\"sw s1\">\u2605\u2606\u2606</span>1 star</span>"
                "<span><span class=\"sw tried\">\u2026</span>tried, not finished</span>"
                "<span><span class=\"unreplayed mark\">!</span>did not replay as sent</span></div>"
                "<p><a class=\"button\" href=\"" + self + "/grid.csv\">Download as CSV</a></p>";
        // The pupil's totals first, so that a phone shows them without scrolling; then one
        // column per level under its topic's name.
        body += "<div class=\"scroll card\"><table class=\"grid\"><thead><tr><th class=\"name\"></th>"
                "<th colspan=\"4\"></th>";
        // A topic's heading spans as many columns as it has levels, and topics without levels are
        // left out, since a span of 0 does not mean "no column". With topics of 5, 0 and 3 levels
        // the row covers 1 + 4 + 5 + 3 = 13 columns, the same as the row below. This relies on
        // course.levels running through the topics in the same order.
        for (const ReportTopic& t : data->course.topics) {
            if (t.levels.empty()) continue;
            body += "<th class=\"topic\" colspan=\"" + std::to_string(t.levels.size()) + "\" scope=\"colgroup\">" +
                    Html(t.name) + "</th>";
        }
        // Five headings: the first belongs to the sticky name column and the other four fill the
        // colspan of 4 above. A new total needs that number, this row and the cells of each pupil
        // changed together.
        body += "</tr><tr>" + head("name", "Pupil", "name") + head("stars", "Stars") + head("position", "Position") +
                head("time", "Time played") + head("visit", "Last visit");
        for (const ReportLevel& level : data->course.levels) {
            body += "<th class=\"lv\" scope=\"col\" title=\"" + Html(data->course.Long(level.levelId)) + "\">" +
                    Html(data->course.Short(level.levelId)) + "</th>";
        }
        body += "</tr></thead><tbody>";
        for (const PupilReport* r : rows) {
            const std::string pupilLink = "/teacher/pupil/" + std::to_string(r->pupil.id);
            body += "<tr><td class=\"name\"><a href=\"" + pupilLink + "\">" + Html(FullName(r->pupil)) + "</a></td><td>" +
                    std::to_string(r->stars) + "</td><td>" +
                    Html(r->pupil.lastLevel ? data->course.Short(*r->pupil.lastLevel) : "") + "</td><td>" +
                    Minutes(r->pupil.minutesPlayed) + "</td><td>" +
                    (r->pupil.lastConnection ? When(*r->pupil.lastConnection) : std::string("never")) + "</td>";
            // Walks the course's levels and not the pupil's results, so each row has a cell for
            // each column even where the pupil did nothing.
            for (const ReportLevel& level : data->course.levels) {
                auto standing = r->levels.find(level.levelId);
                const std::string link = pupilLink + "?level=" + std::to_string(level.levelId);
                // Three kinds of cell: blank without a trace of the level, "tried" when it was
                // opened or attempted without a best result, and otherwise the best result's
                // stars.
                if (standing == r->levels.end() || (!standing->second.best && standing->second.attempts == 0 &&
                                                    standing->second.visits == 0)) {
                    body += "<td class=\"cell\"></td>";
                } else if (!standing->second.best) {
                    body += "<td class=\"cell tried\"><a href=\"" + link + "\" title=\"tried, not finished\">\u2026</a></td>";
                } else {
                    // A score of 200 gives 2, and with it the class "s2" for the colour and the
                    // title "2 stars".
                    const std::int64_t stars = standing->second.best->score / 100;
                    const std::string& replay = standing->second.best->replayState;
                    // These states mean the replay ran and did not confirm the result. A result
                    // still waiting for its replay gets no mark, so a new one does not look
                    // suspicious.
                    const bool unreplayed = replay == "differs" || replay == "stopped" || replay == "failed";
                    body += "<td class=\"cell s" + std::to_string(stars) + "\"><a href=\"" + link + "\" title=\"" +
                            std::to_string(stars) + (stars == 1 ? " star" : " stars") +
                            (unreplayed ? "; did not replay as sent" : "") + "\">" + Stars(standing->second.best->score) +
                            (unreplayed ? "<span class=\"unreplayed mark\">!</span>" : "") + "</a></td>";
                }
            }
            body += "</tr>";
        }
        body += "</tbody></table></div>";
        if (data->reports.empty()) body += "<p>This class has no pupils yet.</p>";
        Send(c->name, body);
    }

    // The same data as Grid, always in the store's order and without regard to the sort chosen on
    // the page. The year-end page offers this file as the copy to save before a class is deleted.
    void GridCsv() {
        if (!SignIn()) return;
        auto c = OwnClass();
        if (!c) return;
        auto data = DataOf(*c);
        if (!data) return;
        std::string csv = CsvField("user name") + "," + CsvField("forename") + "," + CsvField("surname");
        // The heading and the rows below both walk course.levels in the same order; that is what
        // keeps the columns in line.
        for (const ReportLevel& level : data->course.levels) csv += "," + CsvField(data->course.Short(level.levelId));
        csv += "," + CsvField("stars") + "," + CsvField("position") + "," + CsvField("minutes played") + "," +
               CsvField("last visit") + "\r\n";
        for (const PupilReport& r : data->reports) {
            csv += CsvField(r.pupil.username) + "," + CsvField(r.pupil.forename) + "," + CsvField(r.pupil.surname);
            for (const ReportLevel& level : data->course.levels) {
                auto standing = r.levels.find(level.levelId);
                std::string cell;
                // A finished level gives its stars as a bare number, which a spreadsheet can add
                // up; the word "tried" and the empty cell stay out of such a sum.
                if (standing != r.levels.end() && standing->second.best) {
                    cell = std::to_string(standing->second.best->score / 100);
                } else if (standing != r.levels.end() && standing->second.visits > 0) {
                    cell = "tried";
                }
                csv += "," + CsvField(cell);
            }
            // snprintf cuts the text off at the buffer's end, and "%.0f" rounds to whole minutes
            // without an exponent or decimals.
            char minutes[32];
            std::snprintf(minutes, sizeof minutes, "%.0f", r.pupil.minutesPlayed);
            csv += "," + CsvField(std::to_string(r.stars)) + "," +
                   CsvField(r.pupil.lastLevel ? data->course.Short(*r.pupil.lastLevel) : "") + "," + CsvField(minutes) + "," +
                   CsvField(r.pupil.lastConnection ? When(*r.pupil.lastConnection) : "") + "\r\n";
        }
        Headers();
        // The class's name is reduced to plain characters before it goes into the quoted file
        // name, so a quote or a line break in it cannot break the header. Class 7 named "4B" gives
        // "class-7-4B.csv"; a name with nothing left gives "class-7-results.csv".
        std::string file = Helpers::RemoveSpecialCharacters(c->name);
        response.set_header("Content-Disposition", "attachment; filename=\"class-" + std::to_string(c->id) + "-" +
                                                       (file.empty() ? "results" : file) + ".csv\"");
        response.set_content(csv, "text/csv; charset=UTF-8");
    }

    // WhoNeedsHelp decides who is listed and in which order; this method only prints its result.
    // The time is passed in from the service, so the quiet days are counted from the same clock as
    // the sessions.
    void Help() {
        if (!SignIn()) return;
        auto c = OwnClass();
        if (!c) return;
        auto data = DataOf(*c);
        if (!data) return;
        const auto help = WhoNeedsHelp(data->reports, data->course, service.Now());
        std::string body = ClassHeading(*c) + Tabs(*c, "/help");
        // The numbers in the sentence are the constants themselves, so the text follows when one
        // of them changes.
        body += "<p class=\"muted\">Pupils who may be stuck, newest first: a level opened " +
                std::to_string(openingsWithoutFinish) + " times or more and never finished, " +
                std::to_string(repeatedOneStars) + " one-star results or more and none better, or no new result for " +
                std::to_string(quietDays) + " days.</p>";
        if (help.empty()) body += "<div class=\"notice\">Nobody seems stuck at the moment.</div>";
        body += "<ul class=\"help\">";
        for (const HelpNeeded& h : help) {
            // Not every reason concerns a level. Without one, the link opens the pupil's whole
            // page and the level's name is left out below.
            const std::string link = "/teacher/pupil/" + std::to_string(h.pupil->pupil.id) +
                                     (h.levelId ? "?level=" + std::to_string(*h.levelId) : "");
            body += "<li><a href=\"" + link + "\"><strong>" + Html(FullName(h.pupil->pupil)) + "</strong></a>" +
                    (h.levelId ? " \u00B7 " + Html(data->course.Long(*h.levelId)) : "") + "<br>" + Html(h.reason) +
                    " <span class=\"muted\">(" + When(h.when) + ")</span></li>";
        }
        Send("Who needs help: " + c->name, body + "</ul>");
    }

    // One pupil's attempts, on one level or on all. The path names a pupil and not a class, so the
    // right to see it is found by way of the pupil: account, then class, then the class's school.
    void Pupil() {
        if (!SignIn()) return;
        const auto id = Id(request.matches[1].str());
        if (!id) return NotFound();
        auto pupil = store.FindUser(*id);
        if (!pupil) return Trouble();
        // An account without a class is answered as not found, as there is no class whose school
        // could be checked.
        if (!pupil->has_value() || !(*pupil)->classId) return NotFound();
        auto klass = store.FindClass(*(*pupil)->classId);
        if (!klass) return Trouble();
        if (!klass->has_value() || !InSchool((*klass)->schoolId)) return NotFound();
        // References into `pupil` and `klass`, which both live to the end of the method.
        const User& u = **pupil;
        const ClassInfo& c = **klass;
        auto course = CourseOf(c);
        if (!course) return;
        // A missing or malformed level gives nothing here, and that means no filter: the page then
        // lists the attempts on all levels.
        const std::optional<std::int64_t> level = Id(request.get_param_value("level"));
        auto attempts = teacher.Attempts(u.id, level);
        if (!attempts) return Trouble();
        const std::string self = "/teacher/pupil/" + std::to_string(u.id);
        std::string body = "<p class=\"muted\"><a href=\"/teacher/class/" + std::to_string(c.id) + "\">\u2190 " + Html(c.name) +
                           "</a></p><h1>" + Html(FullName(u)) + "</h1><p class=\"muted\">User name " + Html(u.username) +
                           " \u00B7 time played " + Minutes(u.minutesPlayed) + " \u00B7 last visit " +
                           (u.lastConnection ? When(*u.lastConnection) : std::string("never")) + "</p>";
        if (level) {
            body += "<p>Attempts on <strong>" + Html(course->Long(*level)) + "</strong> \u00B7 <a href=\"" + self +
                    "\">every level</a></p>";
        }
        if (attempts->empty()) body += "<p>No attempt yet" + std::string(level ? " on this level." : ".") + "</p>";
        for (const Attempt& a : *attempts) {
            // Null when the attempt's level is not in the class's present course, for example
            // after a change of course. The attempt is still shown, just without a target.
            const ReportLevel* info = course->Find(a.levelId);
            // One card for each attempt. Text from the store goes through Html, directly or in the
            // helpers above; numbers go in as they are. The replay link appears only when the game
            // itself is served, and it passes the attempt's number to the page at "/", which then
            // asks ReplayData for the rest.
            body += "<section class=\"card attempt\"><div><strong><a href=\"" + self + "?level=" + std::to_string(a.levelId) +
                    "\">" + Html(course->Long(a.levelId)) + "</a></strong><br><span class=\"stars\" aria-label=\"" +
                    std::to_string(a.score / 100) + " stars\">" + Stars(a.score) + "</span><br>" + When(a.uploaded) +
                    "<br>moves " + std::to_string(a.moves) +
                    (info && info->target > 0 ? " (target " + std::to_string(info->target) + ")" : "") + "<br>collected " +
                    std::to_string(a.collected) + " of " + std::to_string(a.total) + GuessHtml(a.predictionRight) + "<br>" +
                    ReplayHtml(a) +
                    (replayLinks ? "<br><a class=\"replay\" href=\"/?replay=" + std::to_string(a.id) + "\">\u25B6 Replay</a>"
                                 : std::string()) +
                    "</div>" + ProgramHtml(a.solution) + "</section>";
        }
        Send(FullName(u), body);
    }

    // What the game's replay of an attempt reads (same origin, with this cookie), a line each:
    // "Level " and the level's record, "Program " and the attempt's program, "Pupil " and the
    // pupil's number (the way back). The attempt must be of a pupil of the teacher's school, else
    // "not found", as it is without a teacher's session: a script gets no login page.
    void ReplayData() {
        // False asks for "not found" instead of the login page when there is no session.
        if (!SignIn(false)) return;
        const auto id = Id(request.matches[1].str());
        if (!id) return NotFound();
        auto attempt = teacher.FindAttempt(*id);
        if (!attempt) return Trouble();
        if (!attempt->has_value()) return NotFound();
        // A reference into `attempt`, which holds the value until the method ends.
        const Attempt& a = **attempt;
        auto pupil = store.FindUser(a.userId);
        if (!pupil) return Trouble();
        if (!pupil->has_value() || !(*pupil)->classId) return NotFound();
        auto klass = store.FindClass(*(*pupil)->classId);
        if (!klass) return Trouble();
        // The attempt's number alone proves nothing: its pupil must be in a class of a school this
        // teacher may see. This check comes before the course is read and before anything of the
        // attempt is sent.
        if (!klass->has_value() || !InSchool((*klass)->schoolId)) return NotFound();
        // The course the attempt was made in and not the class's present one, which may have
        // changed since and may lack the level.
        auto course = store.GetCourse(a.courseId);
        if (!course) return Trouble();
        if (!course->has_value()) return NotFound();
        std::string record;
        // Each record is parsed only to learn its level's number; what is sent is the record's
        // text as stored. Records that cannot be parsed are passed over.
        for (const std::string& r : (*course)->records) {
            auto level = ParseLevelRecord(r, LevelRecordForm::Server);
            if (level && level->LevelID == a.levelId) record = r;
        }
        // The answer is split by lines, so a line break inside the record or the program would
        // shift the parts that follow. Such an attempt is answered as not found.
        auto oneLine = [](const std::string& text) { return text.find_first_of("\r\n") == std::string::npos; };
        if (record.empty() || !oneLine(record) || !oneLine(a.solution)) return NotFound();
        Headers();
        response.set_content("Level " + record + "\nProgram " + a.solution + "\nPupil " + std::to_string(a.userId) + "\n",
                             "text/plain; charset=UTF-8");
    }

    // The course, its topics and the one-star allowance.
    void CoursePage(const std::string& notice = "") {
        // Reads the class itself, so that after a save the page shows what is stored now. It does
        // not check the session: CourseGet and CoursePost do that before they call it.
        auto c = OwnClass();
        if (!c) return;
        auto courses = store.ListCourses();
        if (!courses) return Trouble();
        auto course = CourseOf(*c);
        if (!course) return;
        // Only the choices a teacher has saved for this class and course; topics missing from the
        // map take their default below.
        auto chosen = teacher.ClassTopics(c->id, course->id);
        if (!chosen) return Trouble();
        auto guessing = teacher.ClassPredictions(c->id, course->id);
        if (!guessing) return Trouble();
        const std::string self = "/teacher/class/" + std::to_string(c->id) + "/course";
        std::string body = ClassHeading(*c) + Tabs(*c, "/course");
        if (!notice.empty()) body += "<div class=\"notice\" role=\"status\">" + Html(notice) + "</div>";
        // The hidden field "shown" records which course the boxes belong to. CoursePost needs it,
        // because the teacher may pick another course in the same form.
        body += "<form method=\"post\" action=\"" + self + "\" class=\"card\">" + CsrfField() +
                "<input type=\"hidden\" name=\"shown\" value=\"" + std::to_string(course->id) + "\">"
                "<label for=\"course\">Course</label><select id=\"course\" name=\"course\">";
        for (const CourseSummary& s : *courses) {
            body += "<option value=\"" + std::to_string(s.id) + "\"" + (s.id == course->id ? " selected" : "") + ">" +
                    Html(s.name) + " (" + std::to_string(s.levels) + " levels)</option>";
        }
        body += "</select><fieldset><legend>Topics the pupils may open</legend>";
        for (const ReportTopic& t : course->topics) {
            auto set = chosen->find(t.topicId);
            // A saved choice wins, whether it is yes or no; without one the course's own setting
            // counts. Testing only for a saved "yes" would turn each saved "no" back into the
            // default.
            const bool open = set != chosen->end() ? set->second : t.enabledInCourse;
            const std::string name = "topic" + std::to_string(t.topicId);
            body += "<label class=\"inline\"><input type=\"checkbox\" name=\"" + name + "\" value=\"1\"" +
                    (open ? " checked" : "") + "> " + Html(t.name) + " <span class=\"muted\">(" +
                    std::to_string(t.levels.size()) + " levels)</span></label>";
        }
        body += "</fieldset><fieldset><legend>Topics where pupils first guess where the cat will stop</legend>";
        // Counts by index because the default depends on the topic's place: without a saved
        // choice, the first predictStopTopicsByDefault topics are ticked and the later ones are
        // not.
        for (std::size_t i = 0; i < course->topics.size(); ++i) {
            const ReportTopic& t = course->topics[i];
            auto set = guessing->find(t.topicId);
            const bool guess = set != guessing->end() ? set->second : static_cast<int>(i) < predictStopTopicsByDefault;
            body += "<label class=\"inline\"><input type=\"checkbox\" name=\"guess" + std::to_string(t.topicId) +
                    "\" value=\"1\"" + (guess ? " checked" : "") + "> " + Html(t.name) + "</label>";
        }
        // An empty field and 0 are different answers: empty leaves the game's own allowance in
        // force, while 0 permits no one-star result.
        body += "</fieldset><label for=\"allowance\">One-star results a topic may hold</label>"
                "<p class=\"muted\">Past this, a pupil must improve one of them to go on. Empty: the game's 1.</p>"
                "<input type=\"number\" id=\"allowance\" name=\"allowance\" min=\"0\" max=\"99\" value=\"" +
                (c->oneStarAllowance ? std::to_string(*c->oneStarAllowance) : std::string()) +
                "\"><p><button type=\"submit\">Save</button></p></form>"
                "<p class=\"muted\">Changing the course shows its topics here after saving; pupils see every change at their next login.</p>";
        Send("Course: " + c->name, body);
    }

    void CourseGet() {
        if (!SignIn()) return;
        CoursePage();
    }

    // The allowance and the course's number are read and checked before the first write, so a bad
    // value leaves the class as it was.
    void CoursePost() {
        if (!SignInForForm()) return;
        auto c = OwnClass();
        if (!c) return;
        const auto courseId = Id(request.get_param_value("course"));
        const auto shown = Id(request.get_param_value("shown"));
        const std::string allowanceText = request.get_param_value("allowance");
        // Stays empty when the field was left empty, and storing it so removes an earlier
        // allowance.
        std::optional<int> allowance;
        if (!allowanceText.empty()) {
            // The limits repeat those of the input field, which hold only in a browser that
            // enforces them.
            const auto n = RecordText::ParseInt(allowanceText);
            if (!n || *n < 0 || *n > 99) return Send("Course", "<div class=\"error\">The allowance is a number from 0 to 99.</div>", 400);
            allowance = *n;
        }
        if (!courseId) return NotFound();
        if (Status set = teacher.SetClassCourse(c->id, *courseId); !set) return NotFound();
        if (Status set = teacher.SetOneStarAllowance(c->id, allowance); !set) return Trouble();
        // The boxes were those of the course shown: after a change of course they do not apply.
        if (shown && *shown == *courseId) {
            auto course = store.GetCourse(*courseId);
            if (!course || !course->has_value()) return Trouble();
            // A browser sends ticked boxes only, so a missing field means "off" and the topics
            // must come from the course, not from the form. With topics 3 and 5 and only "topic3"
            // sent, the map becomes 3: true, 5: false.
            std::map<std::int64_t, bool> topics;
            for (const ReportTopic& t : ReadReportCourse(**course).topics) {
                topics[t.topicId] = request.has_param("topic" + std::to_string(t.topicId));
            }
            if (Status set = teacher.SetClassTopics(c->id, *courseId, topics); !set) return Trouble();
            // The same for the guessing boxes, whose fields are named "guess" and the topic's
            // number.
            std::map<std::int64_t, bool> guessing;
            for (const ReportTopic& t : ReadReportCourse(**course).topics) {
                guessing[t.topicId] = request.has_param("guess" + std::to_string(t.topicId));
            }
            if (Status set = teacher.SetClassPredictions(c->id, *courseId, guessing); !set) return Trouble();
        }
        CoursePage("Saved.");
    }

    // Three pages in one, chosen by the query: without "what" a table of who has finished what;
    // with it the certificates of a topic or of the course, for the whole class or, with "pupil",
    // for one pupil.
    void Certificates() {
        if (!SignIn()) return;
        auto c = OwnClass();
        if (!c) return;
        auto data = DataOf(*c);
        if (!data) return;
        // A missing or malformed number means the whole class.
        const auto pupil = Id(request.get_param_value("pupil"));
        const std::string what = request.get_param_value("what");  // "course" or a topic id
        const std::string self = "/teacher/class/" + std::to_string(c->id) + "/certificates";
        if (what.empty()) {
            std::string body = ClassHeading(*c) + Tabs(*c, "/certificates") +
                               "<p class=\"muted\">A certificate for each topic or course a pupil has finished (every "
                               "level played). Open one to print it, or print a topic's for the whole class.</p>"
                               "<div class=\"scroll card\"><table><thead><tr><th>Pupil</th>";
            for (const ReportTopic& t : data->course.topics) {
                // The heading and the rows below must leave out the same topics, or the columns
                // would no longer match.
                if (t.levels.empty()) continue;
                body += "<th><a href=\"" + self + "?what=" + std::to_string(t.topicId) + "\">" + Html(t.name) + "</a></th>";
            }
            body += "<th><a href=\"" + self + "?what=course\">Whole course</a></th></tr></thead><tbody>";
            for (const PupilReport& r : data->reports) {
                body += "<tr><td>" + Html(FullName(r.pupil)) + "</td>";
                // A link when the pupil has finished, a dash when not. The ampersand is written as
                // an entity because the address stands in an HTML attribute.
                auto cell = [&](const std::optional<Finished>& f, const std::string& key) {
                    return f ? "<td><a href=\"" + self + "?what=" + key + "&amp;pupil=" + std::to_string(r.pupil.id) +
                                   "\">\u2713 print</a></td>"
                             : std::string("<td class=\"muted\">\u2013</td>");
                };
                for (const ReportTopic& t : data->course.topics) {
                    if (t.levels.empty()) continue;
                    body += cell(FinishedTopic(r, data->course, t), std::to_string(t.topicId));
                }
                body += cell(FinishedCourse(r, data->course), "course") + "</tr>";
            }
            return Send("Certificates: " + c->name, body + "</tbody></table></div>");
        }
        // From here on a null topic stands for the whole course. It is a pointer into
        // data->course, which stays unchanged until the page is sent.
        const ReportTopic* topic = nullptr;
        if (what != "course") {
            const auto topicId = Id(what);
            for (const ReportTopic& t : data->course.topics) {
                if (topicId && t.topicId == *topicId) topic = &t;
            }
            // Covers both a text that is no number and a number that is no topic of this course.
            if (!topic) return NotFound();
        }
        std::string body = "<p class=\"noprint\"><a href=\"" + self + "\">\u2190 Certificates</a> \u00B7 Print this page "
                           "(one certificate a page).</p>";
        int pages = 0;
        for (const PupilReport& r : data->reports) {
            if (pupil && r.pupil.id != *pupil) continue;
            // The finish is worked out anew from the results, so an address typed by hand cannot
            // yield a certificate for something unfinished; such pupils are skipped.
            const auto done = topic ? FinishedTopic(r, data->course, *topic) : FinishedCourse(r, data->course);
            if (!done) continue;
            ++pages;
            // The style sheet puts a page break after each such section, so a class's certificates
            // print one to a sheet.
            body += "<section class=\"certificate\"><div class=\"what\">Certificate</div><p>This is to certify that</p>"
                    "<div class=\"big\">" + Html(FullName(r.pupil)) + "</div><p class=\"what\">has finished " +
                    (topic ? "the topic <strong>" + Html(topic->name) + "</strong> of " : std::string("the course ")) +
                    "<strong>" + Html(data->course.name) + "</strong></p><p class=\"stars\">\u2605 " +
                    std::to_string(done->stars) + (done->stars == 1 ? " star" : " stars") + "</p><p>" +
                    When(done->when, "%d %B %Y") + "</p><p class=\"muted\">" + Html(c->name) + ", " + Html(c->schoolName) +
                    "</p></section>";
        }
        // Also shown when the chosen pupil is not in this class or has not finished.
        if (pages == 0) body += "<p>Nobody has finished this yet.</p>";
        Send("Certificates", body);
    }

    // Shows the two ways to close a year, deleting or replacing the names, after an offer to save
    // the results. The attempts are read just to count them, so that the teacher sees how much is
    // at stake. With an error the same page is sent with status 400.
    void YearEndPage(const ClassInfo& c, const std::string& error = "") {
        auto attempts = teacher.ClassAttempts(c.id);
        if (!attempts) return Trouble();
        const std::string self = "/teacher/class/" + std::to_string(c.id);
        const std::string what = std::to_string(c.pupils) + (c.pupils == 1 ? " pupil" : " pupils") + " and " +
                                 std::to_string(attempts->size()) + (attempts->size() == 1 ? " attempt" : " attempts");
        std::string body = ClassHeading(c) + Tabs(c, "/year-end");
        if (!error.empty()) body += "<div class=\"error\" role=\"alert\">" + Html(error) + "</div>";
        // The checkbox and name field that both forms need. The first 6 letters of the action make
        // the field's id: "delete" gives "name-delete" and "replace the names" gives
        // "name-replac". Two actions that begin alike would share an id, and a label would point
        // to the wrong field.
        auto confirm = [&](std::string_view action) {
            return "<label class=\"inline\"><input type=\"checkbox\" name=\"confirm\" value=\"yes\" required> I have "
                   "downloaded the results and want to " + std::string(action) + "</label>"
                   "<label for=\"name-" + std::string(action.substr(0, 6)) + "\">Type the class's name to confirm</label>"
                   "<input type=\"text\" id=\"name-" + std::string(action.substr(0, 6)) + "\" name=\"name\" required autocomplete=\"off\">";
        };
        body += "<div class=\"card\"><h2>1. Save the results</h2><p>The pupils with their best result on every level, "
                "as CSV for a spreadsheet.</p><p><a class=\"button\" href=\"" + self + "/grid.csv\">Download as CSV</a></p></div>"
                "<form class=\"card\" method=\"post\" action=\"" + self + "/delete\">" + CsrfField() +
                "<h2>2a. Delete the class</h2><p>This removes the class <strong>" + Html(c.name) + "</strong> with its " +
                Html(what) + ": every account, result and saved position. It cannot be undone.</p>" + confirm("delete") +
                "<p><button class=\"danger\" type=\"submit\">Delete the class</button></p></form>"
                "<form class=\"card\" method=\"post\" action=\"" + self + "/pseudonymise\">" + CsrfField() +
                "<h2>2b. Or keep the results without names</h2><p>This replaces the names, user names and e-mail "
                "addresses of the " + std::to_string(c.pupils) + " pupils by \u201CPupil 1\u201D, \u201CPupil 2\u201D\u2026, "
                "removes their passwords so that nobody can log in with them, and keeps the " +
                std::to_string(attempts->size()) + " attempts.</p>" + confirm("replace the names") +
                "<p><button class=\"danger\" type=\"submit\">Replace the names</button></p></form>";
        Send("End of year: " + c.name, body, error.empty() ? 200 : 400);
    }

    void YearEndGet() {
        if (!SignIn()) return;
        auto c = OwnClass();
        if (c) YearEndPage(*c);
    }

    // Both the ticked box and the class's exact name are needed, capitals and spaces included. The
    // "required" attributes help only in a browser, so the server asks again. On false the page
    // has been answered and nothing changed.
    bool Confirmed(const ClassInfo& c) {
        if (request.get_param_value("confirm") == "yes" && request.get_param_value("name") == c.name) return true;
        YearEndPage(c, "Nothing was changed: tick the box and type the class's name exactly as it is shown.");
        return false;
    }

    void Delete() {
        if (!SignInForForm()) return;
        auto c = OwnClass();
        // The order matters: Confirmed compares with the name of the class that OwnClass found,
        // and DeleteClass may run only after both.
        if (!c || !Confirmed(*c)) return;
        auto removed = store.DeleteClass(c->id);
        if (!removed) return Trouble();
        // The log gets numbers, not names.
        Log::Info("school server: class " + std::to_string(c->id) + " deleted by user " + std::to_string(visitor->user.id));
        // `c` is a copy read before the deletion, so its name can still be shown.
        Send("Class deleted", "<h1>Class deleted</h1><div class=\"notice\">" + Html(c->name) + " is gone with its " +
                                  std::to_string(removed->pupils) + " pupils and " + std::to_string(removed->results) +
                                  " attempts.</div><p><a href=\"/teacher/\">Back to your classes</a></p>");
    }

    void Pseudonymise() {
        if (!SignInForForm()) return;
        auto c = OwnClass();
        if (!c || !Confirmed(*c)) return;
        // The class and its pupils stay, unlike after Delete, which is why the page can link back
        // to the class.
        auto done = teacher.Pseudonymise(c->id);
        if (!done) return Trouble();
        Send("Names replaced", "<h1>Names replaced</h1><div class=\"notice\">The " + std::to_string(done->pupils) +
                                   " pupils of " + Html(c->name) + " are now named Pupil 1 to Pupil " +
                                   std::to_string(done->pupils) + "; their " + std::to_string(done->results) +
                                   " attempts are kept.</div><p><a href=\"/teacher/class/" + std::to_string(c->id) +
                                   "\">See the class</a></p>");
    }

    // ---- the roster ----

    // The pupil named in the path when one of the teacher's school, with the pupil's class.
    std::optional<std::pair<User, ClassInfo>> OwnPupil() {
        // Used by the two forms that change a pupil, ResetPassword and MovePupil.
        const auto id = Id(request.matches.size() > 1 ? request.matches[1].str() : "");
        if (!id) return NotFound(), std::nullopt;
        auto pupil = store.FindUser(*id);
        if (!pupil) return Trouble(), std::nullopt;
        // Stricter than Pupil, which only shows things: the account must be a student's. A
        // teacher's account that has a class cannot get a new password or be moved this way.
        if (!pupil->has_value() || (*pupil)->role != Role::Student || !(*pupil)->classId) return NotFound(), std::nullopt;
        auto klass = store.FindClass(*(*pupil)->classId);
        if (!klass) return Trouble(), std::nullopt;
        if (!klass->has_value() || !InSchool((*klass)->schoolId)) return NotFound(), std::nullopt;
        return std::pair{**pupil, **klass};
    }

    // Another class of the school of `c` that the form names, or "not found".
    std::optional<ClassInfo> ClassOfSchool(const ClassInfo& c, const std::string& field) {
        // Read from a form field, which a sender can fill with any number, so the checks below are
        // needed although the page offers the school's classes only.
        const auto id = Id(Field(field));
        if (!id) return NotFound(), std::nullopt;
        // The class itself has been checked by the caller, so it is returned without another
        // query.
        if (*id == c.id) return c;
        auto found = store.FindClass(*id);
        if (!found) return Trouble(), std::nullopt;
        // The class must be of the same school as `c`. InSchool alone would not do: an
        // administrator of no one school passes it for each class and could then put a pupil into
        // another school.
        if (!found->has_value() || (*found)->schoolId != c.schoolId || !InSchool((*found)->schoolId)) {
            return NotFound(), std::nullopt;
        }
        return **found;
    }

    // Printed on the cards. It is the address under which the teacher's own browser reached this
    // server, so the cards are right for pupils who can use the same one.
    std::string GameAddress() const {
        return std::string(Secure() ? "https://" : "http://") + request.get_header_value("Host") + "/";
    }

    // Shown for a plain visit and again after a move or a failed form, with a message. `notice`
    // and `error` are plain text and are escaped here; an error makes the status 400.
    void RosterPage(const ClassInfo& c, const std::string& notice = "", const std::string& error = "") {
        auto pupils = teacher.Pupils(c.id);
        auto classes = store.ListClasses(c.schoolId);
        if (!pupils || !classes) return Trouble();
        const std::string self = "/teacher/class/" + std::to_string(c.id);
        std::string body = ClassHeading(c) + Tabs(c, "/pupils");
        if (!notice.empty()) body += "<div class=\"notice\" role=\"status\">" + Html(notice) + "</div>";
        if (!error.empty()) body += "<div class=\"error\" role=\"alert\">" + Html(error) + "</div>";
        // The school's classes as options. The form for adding a pupil passes true and gets the
        // class preselected; the form for moving passes false, since moving a pupil to the same
        // class would do nothing.
        auto classOptions = [&](std::int64_t selected, bool withSelected) {
            std::string options;
            for (const ClassInfo& other : *classes) {
                if (!withSelected && other.id == selected) continue;
                options += "<option value=\"" + std::to_string(other.id) + "\"" + (other.id == selected ? " selected" : "") +
                           ">" + Html(other.name) + "</option>";
            }
            return options;
        };
        // The import form is multipart because a browser sends a file's content no other way; its
        // handler therefore reads the fields through Field. The other forms are URL-encoded.
        body += "<div class=\"two\"><form class=\"card\" method=\"post\" action=\"" + self + "/pupils/add\">" + CsrfField() +
                "<h2>Add a pupil</h2><label for=\"forename\">Forename</label>"
                "<input type=\"text\" id=\"forename\" name=\"forename\" required autocomplete=\"off\">"
                "<label for=\"surname\">Surname</label><input type=\"text\" id=\"surname\" name=\"surname\" required autocomplete=\"off\">"
                "<label for=\"class\">Class</label><select id=\"class\" name=\"class\">" + classOptions(c.id, true) + "</select>"
                "<p><button type=\"submit\">Add and print a login card</button></p></form>"
                "<form class=\"card\" method=\"post\" action=\"" + self + "/pupils/import\" enctype=\"multipart/form-data\">" +
                CsrfField() + "<h2>Import a class list</h2><p class=\"muted\">A CSV file as the school office exports it: a "
                "header line, then a pupil a line with forename and surname columns. You see the list before anything is "
                "made.</p><label for=\"file\">CSV file</label><input type=\"file\" id=\"file\" name=\"file\" "
                "accept=\".csv,.txt,text/csv,text/plain\"><label for=\"text\">Or paste the list</label>"
                "<textarea id=\"text\" name=\"text\" rows=\"5\" placeholder=\"Forename,Surname&#10;Ann,Smith\"></textarea>"
                "<p><button type=\"submit\">Preview</button></p></form></div>";
        body += "<h2>The class\u2019s pupils</h2>";
        if (pupils->empty()) {
            body += "<p>This class has no pupils yet.</p>";
        } else {
            body += "<p class=\"muted\">A new password ends the pupil\u2019s logins and prints a new card; the old "
                    "password stops working at once.</p><div class=\"scroll card\"><table><thead><tr><th scope=\"col\">Pupil"
                    "</th><th scope=\"col\">User name</th><th scope=\"col\">Password</th><th scope=\"col\">Class</th></tr>"
                    "</thead><tbody>";
            // With a single class the list for moving would be empty, so a note stands in place of
            // the form.
            const bool others = classes->size() > 1;
            for (const User& u : *pupils) {
                const std::string pupilPath = "/teacher/pupil/" + std::to_string(u.id);
                body += "<tr><td><a href=\"" + pupilPath + "\">" + Html(FullName(u)) + "</a></td><td>" + Html(u.username) +
                        "</td><td><form method=\"post\" action=\"" + pupilPath + "/password\">" + CsrfField() +
                        "<button class=\"quiet\" type=\"submit\" aria-label=\"New password for " + Html(FullName(u)) +
                        "\">New password</button></form></td><td>";
                if (others) {
                    body += "<form method=\"post\" action=\"" + pupilPath + "/move\">" + CsrfField() +
                            "<select name=\"to\" aria-label=\"Class for " + Html(FullName(u)) + "\">" + classOptions(c.id, false) +
                            "</select><button class=\"quiet\" type=\"submit\">Move</button></form>";
                } else {
                    body += "<span class=\"muted\">the school\u2019s only class</span>";
                }
                body += "</td></tr>";
            }
            body += "</tbody></table></div>";
        }
        Send("Pupils: " + c.name, body, error.empty() ? 200 : 400);
    }

    void RosterGet() {
        if (!SignIn()) return;
        if (auto c = OwnClass()) RosterPage(*c);
    }

    // The cards of accounts just made or given a new password: the only time a password shows.
    void Cards(const std::string& title, const std::string& message, const std::vector<NewAccount>& accounts,
               const ClassInfo& c) {
        // Sent straight as the answer to the form, without a redirect: the passwords exist in
        // plain text only in this request and a following GET could not show them again.
        std::string body = "<div class=\"noprint\"><p class=\"muted\"><a href=\"/teacher/class/" + std::to_string(c.id) +
                           "/pupils\">\u2190 Pupils of " + Html(c.name) + "</a></p><h1>" + Html(title) +
                           "</h1><div class=\"notice\" role=\"status\">" + Html(message) +
                           " Print this page now: the passwords are shown only this once and kept nowhere. Capitals, "
                           "spaces and dashes do not matter when a pupil types one.</div><p><button type=\"button\" "
                           "id=\"print\" hidden>Print the cards</button></p></div><div class=\"logincards\">";
        const std::string address = GameAddress();
        for (const NewAccount& a : accounts) {
            std::string password;
            std::size_t at = 0;
            // Splits the password at its dashes into parts that print with a gap, so it is easier
            // to copy from paper: "ab-cd" gives "ab" and "cd". The "<=" lets the loop handle the
            // last part, after which `at` is one past the size and it ends.
            while (at <= a.password.size()) {
                std::size_t end = a.password.find('-', at);
                if (end == std::string::npos) end = a.password.size();
                password += (password.empty() ? "<span>" : " <span>") + Html(a.password.substr(at, end - at)) + "</span>";
                at = end + 1;
            }
            body += "<section class=\"logincard\"><div class=\"lc-name\">" + Html(FullName(a.user)) +
                    "</div><div class=\"lc-class\">" + Html(c.name) + " \u00B7 " + Html(c.schoolName) +
                    "</div><dl><dt>User name</dt><dd class=\"lc-user\">" + Html(a.user.username) +
                    "</dd><dt>Password</dt><dd class=\"lc-pass\">" + password +
                    "</dd></dl><div class=\"lc-where\">Open Zimbly at <strong>" + Html(address) + "</strong></div></section>";
        }
        // Must be set before Send, which writes the policy header by it. Otherwise the browser
        // would refuse print.js and the button would stay hidden.
        withScript = true;
        Send(title, body + "</div><script src=\"/teacher/print.js\"></script>");
    }

    // Passwords for `count` accounts with their stored forms; none when the server is out of memory.
    std::optional<std::pair<std::vector<std::string>, std::vector<std::string>>> NewPasswords(std::size_t count) {
        // Two lists in step: the hash at an index belongs to the password at the same index. The
        // plain passwords go on the cards and the hashes into the store.
        std::vector<std::string> passwords, hashes;
        for (std::size_t i = 0; i < count; ++i) {
            passwords.push_back(NewPupilPassword());
            // Hashes the client form of the password and not the password itself, because Login
            // passes that same form on to be checked.
            auto hash = shared.hasher.Hash(PasswordHasher::ClientForm(passwords.back()));
            // Gives up the whole batch; callers have stored nothing yet and answer with Busy.
            if (!hash) return std::nullopt;
            hashes.push_back(std::move(*hash));
        }
        return std::pair{std::move(passwords), std::move(hashes)};
    }

    // Makes the accounts and shows their cards; false (the page answered) when nothing was made.
    bool MakeAccounts(const ClassInfo& into, const ClassInfo& back, const std::vector<ClassList::Pupil>& pupils,
                      const std::string& title) {
        // `into` is the class that gets the pupils and `back` the one whose roster shows an error;
        // they differ when AddPupil's form names another class. The hashes are made before the
        // store is touched, so running out of memory leaves no account behind.
        auto made = NewPasswords(pupils.size());
        if (!made) return Busy(), false;
        auto users = Roster(store).Create(into.id, pupils, made->second, visitor->user.email, service.Now());
        if (!users) {
            Log::Warning("school server: making " + std::to_string(pupils.size()) + " pupils failed: " + users.error());
            // The teacher stays on the page the form came from and reads why it failed.
            RosterPage(back, "", "Nothing was made: " + users.error() + ". Please try again.");
            return false;
        }
        Log::Info("school server: " + std::to_string(users->size()) + " pupils made in class " + std::to_string(into.id) +
                  " by user " + std::to_string(visitor->user.id));
        std::vector<NewAccount> accounts;
        // Joins accounts and passwords by index, which relies on Create returning the accounts in
        // the order of the pupils it was given. In another order, cards would carry another
        // pupil's password.
        for (std::size_t i = 0; i < users->size(); ++i) accounts.push_back({(*users)[i], made->first[i]});
        Cards(title, std::to_string(accounts.size()) + (accounts.size() == 1 ? " pupil was" : " pupils were") + " added to " +
                         into.name + ".", accounts, into);
        return true;
    }

    // For a failed hash, when there is not enough memory; trying again later can succeed, hence
    // 503.
    void Busy() { Send("Server busy", "<h1>Sorry</h1><p>The server is busy; please try again.</p>", 503); }

    // Cuts blanks, tabs and line ends from both sides: for " Ann " `first` is 1 and `last` is 3,
    // so 3 - 1 + 1 = 3 characters remain. In a text of blanks only, both are npos, and the test
    // returns an empty string before substr could throw.
    static std::string Trimmed(const std::string& text) {
        const auto first = text.find_first_not_of(" \t\r\n");
        const auto last = text.find_last_not_of(" \t\r\n");
        return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
    }

    void AddPupil() {
        if (!SignInForForm()) return;
        auto c = OwnClass();
        if (!c) return;
        // The path names the class whose page was open; the form may choose another class of the
        // same school for the new pupil.
        auto into = ClassOfSchool(*c, "class");
        if (!into) return;
        ClassList::Pupil pupil{Trimmed(Field("forename")), Trimmed(Field("surname")), 1};
        // An empty string means the names can be used; otherwise it is the reason, worded to
        // follow the colon in the message.
        if (std::string why = Roster::Unusable(pupil.forename, pupil.surname); !why.empty()) {
            return RosterPage(*c, "", "The pupil cannot be added: " + why + ".");
        }
        (void)MakeAccounts(*into, *c, {pupil}, "Login card");
    }

    // Reads the list and shows what would be made, without storing anything. The confirmed form
    // comes back to ImportCreate with the names in hidden fields, so the server keeps no list in
    // between.
    void ImportPreview() {
        if (!SignInForForm()) return;
        auto c = OwnClass();
        if (!c) return;
        std::string text = Field("file");
        // A form sent without a file has an empty file field. The pasted text counts only then, so
        // when both are given the file wins.
        if (Trimmed(text).empty()) text = Field("text");
        const ClassList list = ClassList::ParseCsv(text);
        if (list.pupils.empty()) return RosterPage(*c, "", "There is no pupil in that list: choose a CSV file or paste one.");
        // Checked before Preview, so an overlong list costs no work in the store.
        if (list.pupils.size() > Roster::maximumPupils) {
            return RosterPage(*c, "", "That list has " + std::to_string(list.pupils.size()) + " lines: import at most " +
                                          std::to_string(Roster::maximumPupils) + " pupils at once.");
        }
        auto plan = Roster(store).Preview(list.pupils);
        if (!plan) return Trouble();
        const std::string self = "/teacher/class/" + std::to_string(c->id) + "/pupils";
        const std::size_t n = plan->pupils.size();
        std::string body = ClassHeading(*c) + Tabs(*c, "/pupils") + "<h2>Check the list</h2><p>" +
                           (n == 0 ? std::string("No pupil of this list can be added.")
                                   : std::to_string(n) + (n == 1 ? " pupil" : " pupils") + " will be added to " + Html(c->name) +
                                         ". Nothing is made until you confirm.") + "</p>";
        if (n > 0) {
            body += "<div class=\"scroll card\"><table class=\"preview\"><thead><tr><th scope=\"col\">Line</th><th "
                    "scope=\"col\">Forename</th><th scope=\"col\">Surname</th><th scope=\"col\">User name</th></tr></thead><tbody>";
            for (const RosterPupil& p : plan->pupils) {
                // The user name these names would normally give. When the planned one differs, the
                // page says that the normal one is taken.
                const std::string plain = PupilNames::RegistrationUsername(p.forename, p.surname);
                body += "<tr><td>" + std::to_string(p.line) + "</td><td>" + Html(p.forename) + "</td><td>" + Html(p.surname) +
                        "</td><td>" + Html(p.username) +
                        (p.username == plain ? std::string() : " <span class=\"muted\">(" + Html(plain) + " is taken)</span>") +
                        "</td></tr>";
            }
            body += "</tbody></table></div>";
        }
        if (!plan->skipped.empty()) {
            body += "<h2>Lines left out</h2><div class=\"scroll card\"><table class=\"skipped\"><thead><tr><th scope=\"col\">"
                    "Line</th><th scope=\"col\">Forename</th><th scope=\"col\">Surname</th><th scope=\"col\">Why</th></tr>"
                    "</thead><tbody>";
            for (const RosterSkip& s : plan->skipped) {
                body += "<tr><td>" + std::to_string(s.line) + "</td><td>" + Html(s.forename) + "</td><td>" + Html(s.surname) +
                        "</td><td>" + Html(s.reason) + "</td></tr>";
            }
            body += "</tbody></table></div><p class=\"muted\">Add these pupils one by one once their names are complete.</p>";
        }
        // The form carries a fresh one-time mark. Each preview makes a new one, so importing the
        // same list again through a new preview is allowed, while sending one form twice is not.
        body += "<form method=\"post\" action=\"" + self + "/create\">" + CsrfField() +
                "<input type=\"hidden\" name=\"batch\" value=\"" + Token() + "\">";
        // Numbered: the form decoder keeps only one of several equal name=value pairs.
        for (std::size_t i = 0; i < n; ++i) {
            // Two pupils give the fields f0, s0, f1 and s1. The numbers must run from 0 without a
            // gap, as ImportCreate stops at the first one missing. User names are not sent along.
            body += "<input type=\"hidden\" name=\"f" + std::to_string(i) + "\" value=\"" + Html(plan->pupils[i].forename) +
                    "\"><input type=\"hidden\" name=\"s" + std::to_string(i) + "\" value=\"" + Html(plan->pupils[i].surname) + "\">";
        }
        // Without a usable pupil the form has no button and cannot be confirmed.
        if (n > 0) {
            body += "<p><button type=\"submit\">Add " + std::to_string(n) + (n == 1 ? " pupil" : " pupils") +
                    " and print their cards</button> <a href=\"" + self + "\">Cancel</a></p>";
        } else {
            body += "<p><a href=\"" + self + "\">Back</a></p>";
        }
        Send("Import: " + c->name, body + "</form>");
    }

    void ImportCreate() {
        if (!SignInForForm()) return;
        auto c = OwnClass();
        if (!c) return;
        std::vector<ClassList::Pupil> pupils;
        // Reads f0, f1 and so on until a number is missing. It may take one more than the maximum,
        // and that extra one is how the check below notices a form that is too long without
        // reading all of it.
        while (pupils.size() <= Roster::maximumPupils && request.has_param("f" + std::to_string(pupils.size()))) {
            const std::string i = std::to_string(pupils.size());
            // The list's own line numbers are not in the form, so the pupils are numbered from 1
            // in their order here.
            pupils.push_back({Trimmed(Field("f" + i)), Trimmed(Field("s" + i)), static_cast<int>(pupils.size() + 1)});
        }
        const std::string batch = Field("batch");
        // 64 is the length of what Token makes; a mark of another length did not come from the
        // preview.
        if (pupils.empty() || pupils.size() > Roster::maximumPupils || batch.size() != 64) {
            return RosterPage(*c, "", "That import could not be read: please import the list again.");
        }
        // Claimed before the accounts are made, so a double click or a reload of the cards page
        // cannot make the pupils twice. The second request gets an explanation instead of new
        // cards.
        if (!shared.Claim(batch)) {
            return RosterPage(*c, "", "These pupils were added already; their passwords were shown only once. Give a "
                                      "pupil a new password below to print a new card.");
        }
        // False means that nothing was made, so the mark is given back and the same form may be
        // sent again.
        if (!MakeAccounts(*c, *c, pupils, "Login cards")) shared.Release(batch);
    }

    void ResetPassword() {
        if (!SignInForForm()) return;
        auto found = OwnPupil();
        if (!found) return;
        // Names for the two halves of `found`, not copies; `found` must stay as it is while they
        // are used.
        auto& [pupil, c] = *found;
        // Made and hashed before the store is changed: if that fails, the pupil's old password
        // still works.
        auto made = NewPasswords(1);
        if (!made) return Busy();
        if (Status reset = Roster(store).ResetPassword(pupil.id, made->second.front()); !reset) return Trouble();
        Log::Info("school server: new password for user " + std::to_string(pupil.id) + " by user " +
                  std::to_string(visitor->user.id));
        // The password goes from memory to the card and nowhere else; the log line above has only
        // the two numbers.
        Cards("New password", FullName(pupil) + " has a new password; the old one no longer works.",
              {{pupil, made->first.front()}}, c);
    }

    void MovePupil() {
        if (!SignInForForm()) return;
        auto found = OwnPupil();
        if (!found) return;
        auto& [pupil, c] = *found;
        // Looks for the target within the pupil's own school, so a pupil cannot leave the school
        // this way.
        auto to = ClassOfSchool(c, "to");
        if (!to) return;
        if (Status moved = Roster(store).Move(pupil.id, to->id); !moved) return Trouble();
        // Reads the old class again, because the heading prints its number of pupils, which the
        // move has changed.
        auto now = store.FindClass(c.id);
        if (!now || !now->has_value()) return Trouble();
        RosterPage(**now, FullName(pupil) + " is now in " + to->name + ".");
    }

    void Unknown() {
        // A visitor who is not signed in is sent to the login page for an unknown address too, and
        // only a signed-in teacher learns that there is no such page.
        if (SignIn()) NotFound();
    }

    // Marks the teachers' sessions in the sessions table: the game's requests cannot use them
    // (the mark is no key set), and these pages take no game session.
    static constexpr std::string_view webSessionMark = "teacher-pages";

private:
    SchoolService& service;
    SchoolStore& store;
    TeacherStore teacher;
    SessionManager& sessions;
    TeacherPages::Shared& shared;
    bool tls;
    // Both references belong to httplib and end with the handler's call, so a Pages object must
    // not be kept beyond it.
    const Request& request;
    Response& response;
    // Set by SignIn alone and cleared by Logout. Methods that read it without a test, such as
    // InSchool, need a successful SignIn before them.
    std::optional<Visitor> visitor;
    // The page loads /teacher/print.js (its print button); no other page runs a script.
    bool withScript = false;

public:
    // The pupil's page links each attempt to the web build's replay.
    bool replayLinks = false;
};

}  // namespace

// Connects addresses to the methods of Pages. The handlers keep `this`, so the TeacherPages object
// must live as long as the server may call them.
void TeacherPages::Register(httplib::Server& server) {
    // Turns a method without arguments into a handler. Each call makes its own Pages, so the
    // visitor and the flags of one request cannot reach another, even when both run at once.
    auto route = [this](void (Pages::*page)()) {
        return [this, page](const Request& request, Response& response) {
            Pages pages(service, sessions, *shared, tls, request, response);
            pages.replayLinks = game;
            (pages.*page)();
        };
    };
    // The bare address is sent on to the one with the slash, where the cookies' path /teacher/
    // applies.
    server.Get("/teacher", [](const Request&, Response& response) {
        response.status = 303;
        response.set_header("Location", "/teacher/");
    });
    // Served without a session because the login page needs it as well. A browser may keep it for
    // an hour, so a changed style can take that long to show.
    server.Get("/teacher/style.css", [](const Request&, Response& response) {
        response.set_header("Cache-Control", "max-age=3600");
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_content(styleSheet, "text/css; charset=UTF-8");
    });
    server.Get("/teacher/print.js", [](const Request&, Response& response) {
        response.set_header("Cache-Control", "max-age=3600");
        response.set_header("X-Content-Type-Options", "nosniff");
        response.set_content(printScript, "text/javascript; charset=UTF-8");
    });
    // Registered by hand: LoginPage has parameters with defaults, and a pointer to it does not fit
    // the type that `route` takes.
    server.Get("/teacher/login", [this](const Request& request, Response& response) {
        Pages(service, sessions, *shared, tls, request, response).LoginPage();
    });
    // Actions that change something are registered with Post, and their methods begin with
    // SignInForForm; Login has its own check because there is no session yet. A new action should
    // follow the same pattern.
    server.Post("/teacher/login", route(&Pages::Login));
    server.Post("/teacher/logout", route(&Pages::Logout));
    server.Get("/teacher/", route(&Pages::Classes));
    // httplib matches a pattern against the whole path, so this one does not take the longer
    // addresses below it. The group in brackets is what OwnClass reads as request.matches[1].
    server.Get(R"(/teacher/class/(\d+))", route(&Pages::Grid));
    server.Get(R"(/teacher/class/(\d+)/grid\.csv)", route(&Pages::GridCsv));
    server.Get(R"(/teacher/class/(\d+)/help)", route(&Pages::Help));
    server.Get(R"(/teacher/class/(\d+)/pupils)", route(&Pages::RosterGet));
    server.Post(R"(/teacher/class/(\d+)/pupils/add)", route(&Pages::AddPupil));
    server.Post(R"(/teacher/class/(\d+)/pupils/import)", route(&Pages::ImportPreview));
    server.Post(R"(/teacher/class/(\d+)/pupils/create)", route(&Pages::ImportCreate));
    server.Get(R"(/teacher/class/(\d+)/course)", route(&Pages::CourseGet));
    server.Post(R"(/teacher/class/(\d+)/course)", route(&Pages::CoursePost));
    server.Get(R"(/teacher/class/(\d+)/certificates)", route(&Pages::Certificates));
    server.Get(R"(/teacher/class/(\d+)/year-end)", route(&Pages::YearEndGet));
    server.Post(R"(/teacher/class/(\d+)/delete)", route(&Pages::Delete));
    server.Post(R"(/teacher/class/(\d+)/pseudonymise)", route(&Pages::Pseudonymise));
    server.Get(R"(/teacher/pupil/(\d+))", route(&Pages::Pupil));
    server.Post(R"(/teacher/pupil/(\d+)/password)", route(&Pages::ResetPassword));
    server.Post(R"(/teacher/pupil/(\d+)/move)", route(&Pages::MovePupil));
    server.Get(R"(/teacher/replay/(\d+))", route(&Pages::ReplayData));
    // Last, so that it answers only what no page above took.
    server.Get(R"(/teacher/.*)", route(&Pages::Unknown));
}

}  // namespace zimbly::school
