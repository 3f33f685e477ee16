#include "school_server/SchoolHttpServer.h"

#include "school_server/AdminCommands.h"
#include "game_state/RecordText.h"
#include "school_server/BuiltinCourses.h"

#include "SchoolClient.h"
#include "StorageBackends.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>
#include <sstream>

extern char** environ;

namespace zimbly::school {
namespace {

using testing::Outcome;
using testing::SchoolClient;
using testing::TemporaryFolder;

// A school with one class and one pupil, "ann" with the password "ann-pass", made with the
// administration commands; in the folder's own SQLite file unless `database` names another.
void MakeSchool(const std::filesystem::path& folder, const std::string& database = "") {
    auto run = [&](std::vector<std::string> args, const std::string& input = "") {
        args.insert(args.end(), {"--data", folder.string()});
        if (!database.empty()) args.insert(args.end(), {"--database", database});
        std::ostringstream out, err;
        std::istringstream in(input);
        AdminContext context{out, err, in, SystemNow, PasswordHasher::Minimal()};
        ASSERT_EQ(RunAdminCommand(args, context), 0) << err.str();
    };
    run({"init", "--key-bits", "2048"});
    run({"add-school", "--name", "Hill"});
    run({"add-class", "--school", "1", "--name", "Year 3", "--course", "2"});
    run({"add-pupil", "--class", "1", "--username", "ann", "--password-stdin"}, "ann-pass\n");
}

TEST(SchoolHttpServerTest, ServesTheGameOverLoopbackAndRefusesOversizedBodies) {
    TemporaryFolder folder;
    MakeSchool(folder.Path());
    auto db = Database::Open((folder.Path() / "school.db").string());
    ASSERT_TRUE(db.ok());
    SchoolStore store(**db);
    auto key = ServerKeyFile::Load(folder.Path() / "private-key.pem");
    ASSERT_TRUE(key.ok()) << key.error();
    ServiceSettings settings;
    settings.passwordCost = PasswordHasher::Minimal();
    SchoolService service(store, *key, settings);
    HttpSettings http;
    http.port = 0;
    http.threads = 2;
    SchoolHttpServer server(service, http);
    auto port = server.Bind();
    ASSERT_TRUE(port.ok()) << port.error();
    std::thread serving([&] { server.Serve(); });

    {
        SchoolClient client(key->PublicCertificate());
        client.UseLoopback(*port);
        Outcome login = client.Login("ann", "ann-pass");
        ASSERT_TRUE(login.fields) << login.Text();
        Outcome levels = client.Execute("GetLevelData", {"0", "0.1.0", "Student", ""});
        ASSERT_TRUE(levels.fields) << levels.Text();
        EXPECT_EQ(levels.fields->size(), 26u);
    }

    httplib::Client raw("127.0.0.1", *port);
    auto big = raw.Post(std::string(http.path), std::string(SchoolService::maximumBodyBytes + 1, 'a'),
                        "application/x-www-form-urlencoded");
    ASSERT_TRUE(big);
    EXPECT_EQ(big->status, 413);
    auto garbage = raw.Post(std::string(http.path), "%zz", "application/x-www-form-urlencoded");
    ASSERT_TRUE(garbage);
    EXPECT_TRUE(garbage->body.starts_with("ERROR: "));
    auto page = raw.Get("/");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);

    server.Stop();
    serving.join();
}

// A self-signed certificate for localhost and its key, as PEM files in `folder`.
void MakeCertificate(const std::filesystem::path& folder) {
    EVP_PKEY* key = EVP_RSA_gen(2048);
    X509* certificate = X509_new();
    ASN1_INTEGER_set(X509_get_serialNumber(certificate), 1);
    X509_gmtime_adj(X509_getm_notBefore(certificate), 0);
    X509_gmtime_adj(X509_getm_notAfter(certificate), 3600);
    X509_set_pubkey(certificate, key);
    X509_NAME* name = X509_get_subject_name(certificate);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("localhost"), -1, -1, 0);
    X509_set_issuer_name(certificate, name);
    X509_sign(certificate, key, EVP_sha256());
    FILE* out = std::fopen((folder / "tls.crt").c_str(), "w");
    PEM_write_X509(out, certificate);
    std::fclose(out);
    out = std::fopen((folder / "tls.key").c_str(), "w");
    PEM_write_PrivateKey(out, key, nullptr, nullptr, 0, nullptr, nullptr);
    std::fclose(out);
    X509_free(certificate);
    EVP_PKEY_free(key);
}

TEST(SchoolHttpServerTest, ServesOverHttpsWithTheGivenCertificate) {
    TemporaryFolder folder;
    MakeSchool(folder.Path());
    MakeCertificate(folder.Path());
    auto db = Database::Open((folder.Path() / "school.db").string());
    ASSERT_TRUE(db.ok());
    SchoolStore store(**db);
    SchoolService service(store, *ServerKeyFile::Load(folder.Path() / "private-key.pem"), ServiceSettings{});
    HttpSettings http;
    http.port = 0;
    http.tlsCertificate = folder.Path() / "tls.crt";
    http.tlsKey = folder.Path() / "tls.key";
    SchoolHttpServer server(service, http);
    auto port = server.Bind();
    ASSERT_TRUE(port.ok()) << port.error();
    std::thread serving([&] { server.Serve(); });

    httplib::SSLClient client("127.0.0.1", *port);
    client.set_ca_cert_path((folder.Path() / "tls.crt").c_str());
    client.enable_server_certificate_verification(false);  // the name is localhost, the address 127.0.0.1
    auto answer = client.Post(http.path.c_str(), "Action=News", "application/x-www-form-urlencoded");
    ASSERT_TRUE(answer) << httplib::to_string(answer.error());
    EXPECT_EQ(answer->status, 200);
    EXPECT_TRUE(answer->body.starts_with("ERROR: "));  // a News without its encrypted part
    httplib::Client plain("127.0.0.1", *port);
    EXPECT_FALSE(plain.Get("/"));  // no plain HTTP on an HTTPS server

    server.Stop();
    serving.join();

    http.tlsKey = folder.Path() / "missing.key";
    SchoolHttpServer broken(service, http);
    EXPECT_FALSE(broken.Bind().ok());
}

#ifdef ZIMBLY_SCHOOL_SERVER_PROGRAM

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

// The real server program, started and ended by the test.
class ServerProcess {
public:
    ServerProcess(const std::filesystem::path& folder, int port, const std::string& database) {
        const std::string portText = std::to_string(port);
        const std::string folderText = folder.string();
        std::vector<const char*> argv = {ZIMBLY_SCHOOL_SERVER_PROGRAM, "serve", "--data", folderText.c_str(),
                                         "--database", database.c_str(), "--port", portText.c_str(), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, const_cast<char**>(argv.data()), environ), 0);
        posix_spawn_file_actions_destroy(&actions);
        httplib::Client probe("127.0.0.1", port);
        for (int i = 0; i < 500 && !probe.Get("/"); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ~ServerProcess() { End(SIGTERM); }
    void End(int signal) {
        if (pid <= 0) return;
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
    }

private:
    pid_t pid = -1;
};

// The server is killed while a pupil's results are being uploaded, several at a time, so that
// commits are being made together. Every result whose upload was answered with success must be
// there after the restart.
class SchoolServerCrashTest : public ::testing::TestWithParam<std::string> {};

TEST_P(SchoolServerCrashTest, EveryResultThatWasConfirmedSurvivesAKill) {
    testing::ScratchDatabase database(GetParam());
    if (!database.Available()) GTEST_SKIP() << "PostgreSQL cases skipped: run under scripts/with-postgres";
    TemporaryFolder folder;
    MakeSchool(folder.Path(), database.Location());
    const int port = FreePort();
    auto key = ServerKeyFile::Load(folder.Path() / "private-key.pem");
    ASSERT_TRUE(key.ok());
    SchoolClient client(key->PublicCertificate());
    client.UseLoopback(port);

    std::set<std::string> confirmed;
    {
        ServerProcess server(folder.Path(), port, database.Location());
        ASSERT_TRUE(client.Login("ann", "ann-pass").fields);
        constexpr int inFlight = 8, killAfter = 40;
        std::vector<std::unique_ptr<Outcome>> outcomes;
        std::vector<std::string> moves;
        int next = 0;
        bool killed = false;
        auto send = [&] {
            moves.push_back(std::to_string(1000 + next++));
            outcomes.push_back(std::make_unique<Outcome>());
            client.Start("SendProgressData", {"132", "Program=W,1-Function=", moves.back(), "1", "1", "300", "3.5", "Linux", "0.1.0", "2"},
                         *outcomes.back());
        };
        for (int i = 0; i < inFlight; ++i) send();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            client.Step();
            int pending = 0;
            for (std::size_t i = 0; i < outcomes.size(); ++i) {
                if (!outcomes[i]->Answered()) {
                    ++pending;
                } else if (outcomes[i]->fields) {
                    confirmed.insert(moves[i]);
                }
            }
            if (!killed && static_cast<int>(confirmed.size()) >= killAfter) {
                server.End(SIGKILL);  // mid-stream: requests are on their way
                killed = true;
            }
            if (killed && pending == 0) break;
            if (!killed) {
                for (int i = pending; i < inFlight; ++i) send();
            }
        }
        ASSERT_TRUE(killed);
    }

    ServerProcess restarted(folder.Path(), port, database.Location());
    ASSERT_TRUE(client.Login("ann", "ann-pass").fields);
    Outcome progress = client.Execute("GetProgressData", {"0.1.0", ""});
    ASSERT_TRUE(progress.fields) << progress.Text();
    std::set<std::string> stored;
    for (std::size_t i = 1; i < progress.fields->size(); ++i) {
        const std::string& record = progress.fields->at(i);
        const auto fields = RecordText::SplitFields(record);
        stored.insert(std::string(fields[3]));
    }
    EXPECT_GE(confirmed.size(), 40u);
    RecordProperty("confirmed", static_cast<int>(confirmed.size()));
    RecordProperty("stored", static_cast<int>(stored.size()));
    for (const std::string& m : confirmed) EXPECT_TRUE(stored.contains(m)) << "confirmed result " << m << " is lost";
}

ZIMBLY_ON_BOTH_BACKENDS(SchoolServerCrashTest);

#endif

}  // namespace
}  // namespace zimbly::school
