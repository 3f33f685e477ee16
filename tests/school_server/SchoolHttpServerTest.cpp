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
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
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
    auto big = raw.Post(std::string(http.path), std::string(SchoolHttpServer::maximumBodyBytes + 1, 'a'),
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

using namespace std::chrono_literals;

// A school served over loopback by a server in this process, with the settings the test chooses.
class LoopbackSchool {
public:
    explicit LoopbackSchool(const std::function<void(HttpSettings&)>& adjust = {}, bool serve = true) {
        MakeSchool(folder.Path());
        auto opened = Database::Open((folder.Path() / "school.db").string());
        EXPECT_TRUE(opened.ok());
        db = std::move(*opened);
        store = std::make_unique<SchoolStore>(*db);
        ServiceSettings settings;
        settings.passwordCost = PasswordHasher::Minimal();
        auto key = ServerKeyFile::Load(folder.Path() / "private-key.pem");
        EXPECT_TRUE(key.ok());
        service = std::make_unique<SchoolService>(*store, std::move(*key), settings);
        http.port = 0;
        if (adjust) adjust(http);
        server = std::make_unique<SchoolHttpServer>(*service, http);
        auto bound = server->Bind();
        EXPECT_TRUE(bound.ok()) << bound.error();
        port = bound.ok() ? *bound : 0;
        if (serve) Serve();
    }
    ~LoopbackSchool() {
        server->Stop();
        if (serving.joinable()) serving.join();
    }
    void Serve() {
        serving = std::thread([this] { server->Serve(); });
    }

    HttpSettings http;
    int port = 0;

private:
    TemporaryFolder folder;
    std::unique_ptr<Database> db;
    std::unique_ptr<SchoolStore> store;
    std::unique_ptr<SchoolService> service;
    std::unique_ptr<SchoolHttpServer> server;
    std::thread serving;
};

// A client socket on loopback, for what the game's HTTP clients never send. Each send and
// receive gives up after three seconds.
class RawClient {
public:
    explicit RawClient(int port) : fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        const timeval limit{3, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    }
    ~RawClient() { ::close(fd); }
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool Send(std::string_view bytes) {
        while (!bytes.empty()) {
            const ssize_t n = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }
    // The status of the server's answer; 0 when it sent none within the time-out.
    int Status() {
        std::string head;
        char c = 0;
        while (head.find("\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1) head += c;
        return head.starts_with("HTTP/1.1 ") && head.size() >= 12 ? std::stoi(head.substr(9, 3)) : 0;
    }

private:
    int fd;
};

// Clients that send their requests a byte at a time, more of them than there are request
// threads, must not keep the game waiting: the game's requests are answered meanwhile, and each
// slow client is cut off at the time limit for a whole request.
TEST(SchoolHttpServerTest, ASecondServerOnATakenPortRefusesToStartAndTheFirstKeepsEveryRequest) {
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
    SchoolHttpServer first(service, http);
    auto port = first.Bind();
    ASSERT_TRUE(port.ok()) << port.error();
    std::thread serving([&] { first.Serve(); });

    http.port = *port;
    SchoolHttpServer second(service, http);
    auto refused = second.Bind();
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("port " + std::to_string(*port) + " is already in use"), std::string::npos) << refused.error();
    // Every request still reaches the first server.
    httplib::Client raw("127.0.0.1", *port);
    for (int i = 0; i < 4; ++i) {
        auto page = raw.Get("/");
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
    }
    first.Stop();
    serving.join();

    // Once it has stopped, its port is free for the next server at once.
    SchoolHttpServer again(service, http);
    auto rebound = again.Bind();
    EXPECT_TRUE(rebound.ok()) << rebound.error();
}

TEST(SchoolHttpServerTest, ClientsDrippingTheirRequestsAreCutOffAndHoldNoThreads) {
    LoopbackSchool school([](HttpSettings& http) {
        http.threads = 2;
        http.requestTimeLimit = 1s;
    });
    constexpr int dripping = 6;
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < dripping; ++i) slow.push_back(std::make_unique<RawClient>(school.port));
    std::atomic<int> cutOff{0};
    std::thread drip([&] {
        const std::string request = "POST " + school.http.path + " HTTP/1.1\r\nHost: school\r\nContent-Length: 200\r\n\r\n" +
                                    std::string(200, 'a');
        std::vector<bool> open(dripping, true);
        const auto until = std::chrono::steady_clock::now() + 4s;
        for (std::size_t at = 0; at < request.size() && cutOff < dripping && std::chrono::steady_clock::now() < until; ++at) {
            for (int i = 0; i < dripping; ++i) {
                if (open[i] && !slow[i]->Send(request.substr(at, 1))) {
                    open[i] = false;
                    ++cutOff;
                }
            }
            std::this_thread::sleep_for(50ms);
        }
    });

    std::this_thread::sleep_for(200ms);  // the slow ones have begun
    httplib::Client game("127.0.0.1", school.port);
    game.set_read_timeout(3, 0);
    for (int i = 0; i < 3; ++i) {
        auto answer = game.Post(school.http.path, "Action=News", "application/x-www-form-urlencoded");
        if (!answer) {
            ADD_FAILURE() << "a request waited behind the slow clients";
            break;
        }
        EXPECT_TRUE(answer->body.starts_with("ERROR: "));  // answered by the service
    }
    drip.join();
    EXPECT_EQ(cutOff, dripping);
}

// Connections kept open between requests, more of them than there are request threads, leave
// the threads to new clients while they wait.
TEST(SchoolHttpServerTest, KeptConnectionsWaitingForTheirNextRequestLeaveTheThreadsFree) {
    LoopbackSchool school([](HttpSettings& http) {
        http.threads = 2;
        http.keepAliveIdle = 60s;
    });
    std::vector<std::unique_ptr<httplib::Client>> kept;
    for (int i = 0; i < 4; ++i) {
        kept.push_back(std::make_unique<httplib::Client>("127.0.0.1", school.port));
        kept.back()->set_keep_alive(true);
        ASSERT_TRUE(kept.back()->Get("/"));
    }
    httplib::Client fresh("127.0.0.1", school.port);
    fresh.set_read_timeout(3, 0);
    EXPECT_TRUE(fresh.Get("/")) << "a new client waited behind idle kept connections";
    for (auto& client : kept) EXPECT_TRUE(client->Get("/"));
}

TEST(SchoolHttpServerTest, OneAddressHoldsNoMoreThanItsShareOfConnections) {
    LoopbackSchool school([](HttpSettings& http) { http.connectionsPerAddress = 3; });
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i) held.push_back(std::make_unique<RawClient>(school.port));
    RawClient extra(school.port);
    extra.Send("GET / HTTP/1.1\r\nHost: school\r\n\r\n");
    EXPECT_EQ(extra.Status(), 0) << "a connection past the address's share was answered";

    held.pop_back();
    bool answered = false;  // once the server has seen the close, the place is free again
    for (int i = 0; i < 100 && !answered; ++i) {
        httplib::Client client("127.0.0.1", school.port);
        answered = static_cast<bool>(client.Get("/"));
        if (!answered) std::this_thread::sleep_for(20ms);
    }
    EXPECT_TRUE(answered);
}

// Every body is cut off at the limit, however it is sent and whatever it claims to be, and the
// limit is the one the server states.
TEST(SchoolHttpServerTest, EveryBodyIsCutOffAtTheLimit) {
    LoopbackSchool school;
    const std::string post = "POST " + school.http.path + " HTTP/1.1\r\nHost: school\r\n";
    const std::string form = "Content-Type: application/x-www-form-urlencoded\r\n";
    auto chunked = [](std::size_t chunks, std::size_t bytes) {
        std::string body;
        for (std::size_t i = 0; i < chunks; ++i) {
            char size[16];
            std::snprintf(size, sizeof size, "%zx\r\n", bytes);
            body += size + std::string(bytes, 'a') + "\r\n";
        }
        return body + "0\r\n\r\n";
    };
    const std::size_t limit = SchoolHttpServer::maximumBodyBytes;
    const std::string between = "Action=News&padding=" + std::string(20 * 1024, 'a');  // over cpp-httplib's own 8 KiB
    struct Case {
        const char* what;
        std::string request;
        int status;
    };
    const std::vector<Case> cases = {
        {"a chunked form of 2 MiB", post + form + "Transfer-Encoding: chunked\r\n\r\n" + chunked(32, 64 * 1024), 413},
        {"a body of another type, one byte too long",
         post + "Content-Type: text/plain\r\nContent-Length: " + std::to_string(limit + 1) + "\r\n\r\n" + std::string(limit + 1, 'a'), 413},
        {"a form of 20 KiB", post + form + "Content-Length: " + std::to_string(between.size()) + "\r\n\r\n" + between, 200},
        {"a chunked form within the limit", post + form + "Transfer-Encoding: chunked\r\n\r\nb\r\nAction=News\r\n0\r\n\r\n", 200},
        {"a form without a length, which would be read until the client closes", post + form + "\r\nAction=News", 411},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawClient client(school.port);
        std::thread sending([&] { client.Send(c.request); });  // stops when the server does
        EXPECT_EQ(client.Status(), c.status);
        sending.join();
    }
}

// A class logging in at once opens its connections together: none of them may be dropped to
// wait for its client's resend while the server takes the others in.
TEST(SchoolHttpServerTest, ABurstOfNewConnectionsIsAllTakenIn) {
    // Bound, not yet taking connections in; every one of them from this one address.
    LoopbackSchool school([](HttpSettings& http) { http.connectionsPerAddress = 0; }, false);
    constexpr int burst = 120;
    std::vector<pollfd> sockets;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<std::uint16_t>(school.port));
    for (int i = 0; i < burst; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        sockets.push_back({fd, POLLOUT, 0});
    }
    // A dropped connection request is resent after a second; these all get through long before.
    int connected = 0;
    const auto until = std::chrono::steady_clock::now() + 700ms;
    while (connected < burst && std::chrono::steady_clock::now() < until) {
        ::poll(sockets.data(), sockets.size(), 50);
        connected = 0;
        for (const pollfd& s : sockets) {
            int error = 0;
            socklen_t length = sizeof error;
            ::getsockopt(s.fd, SOL_SOCKET, SO_ERROR, &error, &length);
            connected += (s.revents & POLLOUT) && error == 0 ? 1 : 0;
        }
    }
    EXPECT_EQ(connected, burst);
    school.Serve();
    httplib::Client client("127.0.0.1", school.port);
    EXPECT_TRUE(client.Get("/"));
    for (const pollfd& s : sockets) ::close(s.fd);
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
                                         "--database", database.c_str(), "--port", portText.c_str(),
                                         "--no-tls", nullptr};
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
