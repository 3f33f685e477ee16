/*
 * Builds a throwaway school and runs a server process on it for the campaigns. The set-up issues
 * the admin commands in this process, one after another, then reads the public certificate from
 * the school folder, opens the database and picks a port. ServerProcess takes its folder, database
 * and port from that same school, so the school must be complete before the start and must outlive
 * the process. Stored marks are read straight from the database, not through the server.
 */
#include "bench/campaigns/src/School.h"

#include "school_server/AdminCommands.h"
#include "server/Keystile_LocalSettings.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace zimbly::campaign {

namespace {

// Binds to port 0, which the zeroed address holds, so the kernel picks an unused loopback port,
// and getsockname reads it back. The socket is closed so that the server can bind the port itself.
int FreePort() {
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(s);
    return ntohs(address.sin_port);
}

// Runs one admin command in this process with string streams in place of the console. Input stands
// in for standard input, and on failure the error text is returned behind the command's name.
Status Admin(std::vector<std::string> args, const CampaignSchool& school, school::PasswordHasher::Cost cost,
             const std::string& input = "") {
    // A copy, because the inserts below may reallocate args and leave a reference to its front
    // dangling.
    const std::string command = args.front();
    args.insert(args.end(), {"--data", school.folder.string()});
    // Empty while an SQLite school is being set up, so the command then gets only the folder.
    if (!school.database.empty()) args.insert(args.end(), {"--database", school.database});
    std::ostringstream out, err;
    std::istringstream in(input);
    school::AdminContext context{out, err, in, school::SystemNow, cost};
    if (school::RunAdminCommand(args, context) == 0) return Success();
    return Status::Failure(command + " failed: " + err.str());
}

}  // namespace

Result<std::unique_ptr<CampaignSchool>> CampaignSchool::Make(const std::string& backend, int pupils, bool hashed) {
    using R = Result<std::unique_ptr<CampaignSchool>>;
    auto made = std::make_unique<CampaignSchool>();
    CampaignSchool& s = *made;
    if (backend == "postgresql") {
        const char* url = std::getenv("ZIMBLY_TEST_POSTGRES_URL");
        if (!url || !*url) return R::Failure("PostgreSQL needs scripts/with-postgres around the run");
        s.database = url;
    }
    // A writable array, since mkdtemp replaces the Xs in place.
    char folderTemplate[] = "/tmp/zimbly-campaign-XXXXXX";
    if (!mkdtemp(folderTemplate)) return R::Failure("cannot make a temporary folder");
    // From here on a failed return also removes the folder, through the destructor of made.
    s.folder = folderTemplate;
    const auto least = school::PasswordHasher::Minimal();
    // The order matters: the class names school 1 and the pupils below name class 1, so each must
    // exist first.
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"init", "--key-bits", "2048"}, {"add-school", "--name", "Hill"},
             {"add-class", "--school", "1", "--name", "Year 3", "--course", "2"}}) {
        if (Status done = Admin(args, s, least); !done) return R::Failure(done.error());
    }
    // Only the pupils' passwords get the higher cost; the commands above always run at the least
    // one.
    const auto cost = hashed ? school::PasswordHasher::Recommended() : least;
    for (int p = 1; p <= pupils; ++p) {
        if (Status done = Admin({"add-pupil", "--class", "1", "--username", s.Username(p), "--password-stdin"}, s, cost,
                                s.Password(p) + "\n");
            !done) {
            return R::Failure(done.error());
        }
    }
    // Set only after the admin commands, which ran without --database on SQLite. The server and
    // the connection below need the path spelled out.
    if (s.database.empty()) s.database = (s.folder / "school.db").string();
    std::ifstream certificateFile(s.folder / "PublicCertificate.txt");
    std::stringstream certificate;
    certificate << certificateFile.rdbuf();
    if (Status used = school::load::LoadClient::UseCertificate(certificate.str()); !used) return R::Failure(used.error());
    auto db = school::Database::Open(s.database);
    if (!db) return R::Failure(db.error());
    s.db = std::move(*db);
    Status listed = s.db->Transaction(school::Database::Kind::Read, [&](school::SqlConnection& sql) -> Status {
        auto rows = sql.Query("SELECT level_id FROM course_levels WHERE course_id = 2 ORDER BY position");
        if (!rows) return Status::Failure(rows.error());
        for (const school::SqlRow& row : *rows) s.levelIds.push_back(std::to_string(row.Int(0)));
        return Success();
    });
    if (!listed) return R::Failure(listed.error());
    // Soak takes an index modulo the number of levels, so an empty list would divide by zero
    // there.
    if (s.levelIds.empty()) return R::Failure("the easy course has no levels");
    s.target.port = FreePort();
    s.target.path = KeystileAsset::Keystile_LocalSettings::URLtoServer;
    s.target.gameName = KeystileAsset::Keystile_LocalSettings::GameName;
    s.target.gameVersion = KeystileAsset::Keystile_LocalSettings::GameVersion;
    return made;
}

CampaignSchool::~CampaignSchool() {
    // Closes the connection before the folder goes, as the SQLite file lies inside it.
    db.reset();
    std::error_code ignored;
    // The folder is empty if Make failed before creating it. The error_code overload keeps a
    // failed removal from throwing out of the destructor.
    if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
}

Result<std::vector<std::string>> CampaignSchool::StoredMarks(const std::string& likePattern) {
    std::vector<std::string> marks;
    Status read = db->Transaction(school::Database::Kind::Read, [&](school::SqlConnection& sql) -> Status {
        auto rows = sql.Query("SELECT version FROM results WHERE version LIKE ?", {likePattern});
        if (!rows) return Status::Failure(rows.error());
        for (const school::SqlRow& row : *rows) marks.push_back(row.Text(0));
        return Success();
    });
    if (!read) return Result<std::vector<std::string>>::Failure(read.error());
    return marks;
}

bool ServerProcess::Start() {
    // Named strings, because argv holds bare pointers into them until posix_spawn returns.
    const std::string portText = std::to_string(school.target.port), folderText = school.folder.string();
    std::vector<const char*> argv = {program.c_str(), "serve", "--data", folderText.c_str(), "--database",
                                     school.database.c_str(), "--port", portText.c_str(), "--no-tls", nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) return pid = -1, false;
    httplib::Client probe("127.0.0.1", school.target.port);
    probe.set_connection_timeout(0, 200'000);
    for (int i = 0; i < 1000; ++i) {
        // Any HTTP response counts as an answer, whatever its status code.
        if (probe.Get("/")) return true;
        int status = 0;
        // A match means that the child has already exited and is now reaped, so waiting longer is
        // pointless. Clearing pid keeps End from signalling a number that the system may reuse.
        if (waitpid(pid, &status, WNOHANG) == pid) return pid = -1, false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The child is still running here and pid stays set, so End or the destructor can stop it.
    return false;
}

// Sends the signal and blocks until the child has exited, which also reaps it. A second call does
// nothing, so the destructor may follow an explicit End.
void ServerProcess::End(int signal) {
    if (pid <= 0) return;
    ::kill(pid, signal);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

}  // namespace zimbly::campaign
