// Any bytes as an HTTP request to the teachers' pages, read by the HTTP library's own request
// parser and answered by the pages, on a real database (a file in memory) with two schools, a class of
// pupils with attempts, and a signed-in teacher. "@SID@" and "@CSRF@" in the input stand for that
// teacher's session cookie and form token, so that the fuzzer reaches the signed-in pages and
// their forms. Every answer must be a page (no server error), no page may carry a script that
// came from a name or from the request, and the CSV export must read back as whole rows with no
// field a spreadsheet would run as a formula. A request that changed the database (or may have
// counted in the login throttle) is followed by a fresh school, so that every input meets the
// same one.
#include "engine/Log.h"
#include "fuzz/ScratchDatabase.h"
#include "school_server/BuiltinCourses.h"
#include "school_server/Schema.h"
#include "school_server/SchoolService.h"
#include "school_server/SessionManager.h"
#include "school_server/TeacherPages.h"

#include <httplib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace {

using namespace zimbly;
using namespace zimbly::school;

constexpr Seconds now = 1'700'000'000;

void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// The HTTP library's server, answering one request from a buffer rather than a socket.
class BufferServer : public httplib::Server {
public:
    // The status and body of the answer to `request`, or status 0 when nothing was answered.
    struct Reply {
        int status = 0;
        std::string type;
        std::string body;
    };
    Reply Answer(const std::string& request) {
        httplib::detail::BufferStream stream;
        stream.write(request.data(), request.size());
        reply = {};
        bool closed = false;
        process_request(stream, true, closed, [](httplib::Request& r) { r.remote_addr = "10.0.0.7"; });
        return reply;
    }
    BufferServer() {
        set_logger([this](const httplib::Request&, const httplib::Response& response) {
            reply = {response.status, response.get_header_value("Content-Type"), response.body};
        });
    }

private:
    Reply reply;
};

const ServerKey& Key() {
    static const ServerKey key = ServerKey::Generate(2048).value();
    return key;
}

std::int64_t AddUser(SchoolStore& store, const std::string& name, Role role, std::optional<std::int64_t> classId,
                     std::optional<std::int64_t> school, const std::string& forename) {
    PasswordHasher hasher(1, PasswordHasher::Minimal());
    User u;
    u.username = name;
    u.role = role;
    u.forename = forename;
    u.surname = "=HYPERLINK(\"http://x\")";
    u.classId = classId;
    u.schoolId = school;
    u.passwordHash = *hasher.Hash(PasswordHasher::ClientForm(name + "-Pass"));
    u.registered = now - 86400;
    auto id = store.AddUser(u);
    Require(id.ok());
    return *id;
}

// The school every input meets.
struct Fixture {
    std::unique_ptr<Database> db;
    std::unique_ptr<SchoolStore> store;
    std::unique_ptr<SchoolService> service;
    std::unique_ptr<TeacherPages> pages;
    BufferServer server;
    std::string path;
    std::string sid;
    std::string csrf = std::string(64, 'c');

    // What the database's write-ahead log looks like: any commit changes it.
    std::pair<std::uintmax_t, std::filesystem::file_time_type> WalState() const {
        std::error_code ignored;
        const std::filesystem::path wal = path + "-wal";
        return {std::filesystem::file_size(wal, ignored), std::filesystem::last_write_time(wal, ignored)};
    }

    Fixture() {
        path = fuzz::ScratchDatabase();
        db = std::move(Database::Open(path).value());
        Require(Migrate(*db).ok());
        store = std::make_unique<SchoolStore>(*db);
        if (auto installed = InstallBuiltinCourses(*store, now); !installed) {
            std::fprintf(stderr, "fuzz_teacherpages: %s\n", installed.error().c_str());
            __builtin_trap();
        }
        const std::int64_t hill = *store->AddSchool("Hill", now);
        const std::int64_t vale = *store->AddSchool("Vale", now);
        const std::int64_t year3 = *store->AddClass(hill, "Year 3", 2, now);
        const std::int64_t year5 = *store->AddClass(vale, "Year 5", 2, now);
        const std::int64_t tess = AddUser(*store, "tess", Role::Teacher, std::nullopt, hill, "Tess");
        AddUser(*store, "val", Role::Teacher, std::nullopt, vale, "Val");
        const std::int64_t ann = AddUser(*store, "ann", Role::Student, year3, std::nullopt, "Ann");
        const std::int64_t script = AddUser(*store, "scripty", Role::Student, year3, std::nullopt, "<script>alert(1)</script>");
        AddUser(*store, "vic", Role::Student, year5, std::nullopt, "Vic");
        for (const std::int64_t pupil : {ann, script}) {
            for (int level = 0; level < 3; ++level) {
                StoredResult r;
                r.userId = pupil;
                r.levelId = 132 + level;
                r.courseId = 2;
                r.solution = "Program=W,1,R-Function=";
                r.moves = 4;
                r.collected = 1;
                r.total = 1;
                r.score = 100 * (level + 1);
                r.timeTaken = 12.5;
                r.platform = "Linux";
                r.version = "<script>";
                r.uploaded = now - 3600 * level;
                Require(store->AddResult(r).ok());
            }
        }
        ServiceSettings settings;
        settings.passwordCost = PasswordHasher::Minimal();
        settings.now = [] { return now; };
        service = std::make_unique<SchoolService>(*store, Key(), settings);
        pages = std::make_unique<TeacherPages>(*service, false);
        pages->Register(server);
        SessionManager sessions(*store);
        auto started = sessions.Start(tess, "teacher-pages", "", csrf, now);
        Require(started.ok());
        sid = *started;
    }
};

void ReplaceAll(std::string& text, std::string_view from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
}

// The request with the placeholders replaced; a Content-Length grows with its body, so that it
// still says what the input said about the body.
std::string WithSession(const std::string& input, const Fixture& fixture) {
    const std::size_t split = input.find("\r\n\r\n");
    std::string head = input.substr(0, split), body = split == std::string::npos ? "" : input.substr(split + 4);
    const std::size_t before = body.size();
    for (std::string* part : {&head, &body}) {
        ReplaceAll(*part, "@SID@", fixture.sid);
        ReplaceAll(*part, "@CSRF@", fixture.csrf);
    }
    if (body.size() != before) {
        std::string lower = head;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        const std::size_t at = lower.find("content-length:");
        if (at != std::string::npos) {
            std::size_t from = at + 15;
            while (from < head.size() && head[from] == ' ') ++from;
            std::size_t to = from;
            while (to < head.size() && head[to] >= '0' && head[to] <= '9' && to - from < 9) ++to;
            if (to > from) head.replace(from, to - from, std::to_string(std::stoul(head.substr(from, to - from)) + body.size() - before));
        }
    }
    return split == std::string::npos ? head : head + "\r\n\r\n" + body;
}

// A CSV answer reads as rows of quoted fields, all as wide as the first, and no field starts
// with what a spreadsheet would run as a formula.
void CheckCsv(const std::string& csv) {
    std::size_t at = 0, width = 0, fields = 0;
    while (at < csv.size()) {
        Require(csv[at] == '"');
        std::size_t end = at + 1;
        for (;; ++end) {
            Require(end < csv.size());
            if (csv[end] != '"') continue;
            if (end + 1 < csv.size() && csv[end + 1] == '"') {
                ++end;
                continue;
            }
            break;
        }
        Require(end == at + 1 || std::string_view("=+-@\t\r").find(csv[at + 1]) == std::string_view::npos);
        ++fields;
        at = end + 1;
        if (csv.compare(at, 2, "\r\n") == 0) {
            if (width == 0) width = fields;
            Require(fields == width);
            fields = 0;
            at += 2;
        } else {
            Require(at < csv.size() && csv[at] == ',');
            ++at;
        }
    }
    Require(fields == 0);
}

bool CarriesScript(std::string body) {
    std::transform(body.begin(), body.end(), body.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return body.find("<script") != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = (Log::SetEcho(false), Log::SetSink([](const Log::Entry&) {}), true);
    (void)quiet;
    static std::unique_ptr<Fixture> school = std::make_unique<Fixture>();
    const auto wal = school->WalState();
    const std::string request = WithSession(std::string(reinterpret_cast<const char*>(data), size), *school);
    const auto [status, type, body] = school->server.Answer(request);
    // TEACHERPAGES_SHOW=1 prints each answer's status and start, to see where a seed leads.
    static const bool show = std::getenv("TEACHERPAGES_SHOW") != nullptr;
    if (show) std::fprintf(stderr, "%d %zu bytes: %.300s\n", status, body.size(), body.c_str());
    Require(status < 500);
    if (type.starts_with("text/html")) Require(!CarriesScript(body));
    if (type.starts_with("text/csv")) CheckCsv(body);
    // A login attempt also counts in the login throttle, which lives in memory.
    if (school->WalState() != wal || request.starts_with("POST /teacher/login")) {
        school.reset();
        school = std::make_unique<Fixture>();
    }
    return 0;
}
