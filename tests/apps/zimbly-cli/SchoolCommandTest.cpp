#include "tests/apps/zimbly-cli/CliRun.h"

#include "engine/Application.h"
#include "engine/FileSystem.h"
#include "server/Keystile_Security.h"
#include "tests/server/FakeSchoolServer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <chrono>
#include <csignal>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace zimbly::KeystileAsset {
namespace {

// Standard output and standard error together.
CliRun RunWithErrors(const std::string& command) { return RunShell(command + " 2>&1"); }

// The real binary against a stand-in school server on loopback, as a member of staff runs it.
class SchoolCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        port = server.Listen();
        ASSERT_GT(port, 0);
        keyFile = std::filesystem::temp_directory_path() / ("zimbly-key-" + std::to_string(getpid()) + ".txt");
        ASSERT_TRUE(WriteFileAtomic(keyFile, server.Certificate()).ok());
    }
    void TearDown() override { std::filesystem::remove(keyFile); }

    std::string School(const std::string& rest) const {
        return std::string(ZIMBLY_CLI_PATH) + " school --server localhost:" + std::to_string(port) + "/zimbly" +
               " --public-key " + keyFile.string() + " " + rest;
    }

    FakeSchoolServer server;
    int port = 0;
    std::filesystem::path keyFile;
};

TEST_F(SchoolCommandTest, LogsInAsTheLoginScreenDoesAndRunsTheActionsInTheSameSession) {
    server.On("GetLevelData", [](const auto&) { return FakeSchoolServer::Answer::With({"levels", "131|1|...", "132|1|..."}); });
    const CliRun run = RunWithErrors(School("--json login Ada-Lovelace 'Se cret!' get-data get-levels 3 get-progress send-data 131"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output,
              "{\"action\":\"login\",\"ok\":true,\"fields\":[\"Login succeeded\",\"(session id, not shown)\",\"Student\","
              "\"pupil@school.example\",\"2024-09-01\",\"2025-01-10\",\"42.5\",\"7\"],\"error\":null}\n"
              "{\"action\":\"get-data\",\"ok\":true,\"fields\":[\"OK\"],\"error\":null}\n"
              "{\"action\":\"get-levels\",\"ok\":true,\"fields\":[\"levels\",\"131|1|...\",\"132|1|...\"],\"error\":null}\n"
              "{\"action\":\"get-progress\",\"ok\":true,\"fields\":[\"OK\"],\"error\":null}\n"
              "{\"action\":\"send-data\",\"ok\":true,\"fields\":[\"OK\"],\"error\":null}\n");

    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 5u);
    EXPECT_EQ(requests[0].url, "/zimbly/Keystile_Server/Game/Server.php");
    // Filtered and lower-cased as the login screen does; the password travels as its hash.
    EXPECT_EQ(requests[0].values, (std::vector<std::string>{"adalovelace", Keystile_Security::hash("secret")}));
    EXPECT_FALSE(requests[0].sid);
    const std::string version = requests[1].values.at(0);
    EXPECT_FALSE(version.empty());
    EXPECT_EQ(requests[2].values, (std::vector<std::string>{"0", version, "Student", "3"}));
    EXPECT_EQ(requests[3].values, (std::vector<std::string>{version, ""}));
    EXPECT_EQ(requests[4].action, "SendData");
    EXPECT_EQ(requests[4].values, (std::vector<std::string>{"131", "", ""}));
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].sid, "sid1");
        EXPECT_EQ(requests[i].fault, "");
    }
}

TEST_F(SchoolCommandTest, ErrorsArePrintedAndExitWithOne) {
    server.On("Login", [](const auto&) { return FakeSchoolServer::Answer::Raw("ERROR: wrong user name or password"); });
    CliRun run = RunWithErrors("printf 'secret\\n' | " + School("login pupil -"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output, "login: error: ERROR: wrong user name or password\n");
    EXPECT_EQ(server.Last().values.at(1), Keystile_Security::hash("secret"));

    server.On("Login", [this](const auto& request) { return server.LoginAnswer(request); });
    server.On("GetData", [](const auto&) { return FakeSchoolServer::Answer::Raw("no delimiter here"); });
    run = RunWithErrors(School("login pupil secret get-data"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("login: ok, 8 fields\n  0: Login succeeded\n  1: (session id, not shown)\n"), std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find("get-data: error: Session tokens don't match!\n"), std::string::npos) << run.output;

    run = RunWithErrors(std::string(ZIMBLY_CLI_PATH) + " school --server localhost:1 --public-key " + keyFile.string() +
                   " login pupil secret");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.output.rfind("login: error: Server can't be reached: ", 0), 0u) << run.output;

    EXPECT_EQ(RunWithErrors(School("login pupil")).exitCode, 2);
    EXPECT_EQ(RunWithErrors(School("login pupil secret send-data")).exitCode, 2);
    EXPECT_EQ(RunWithErrors(std::string(ZIMBLY_CLI_PATH) + " school --server https://x login a b c").exitCode, 2);
}

#ifdef ZIMBLY_SCHOOL_SERVER_PROGRAM

// A school's own server as a technician sets it up: init, a pupil, serve on 127.0.0.1. The
// command that serve prints reaches it over https because the key file pins its certificate; a
// key file with another fingerprint, or with none, is refused with a message that says why.
class SchoolOwnServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("zimbly-own-server-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        const std::string admin = std::string(ZIMBLY_SCHOOL_SERVER_PROGRAM) + " ";
        const std::string data = " --data " + folder.string() + " 2>&1";
        for (const std::string& command : {admin + "init --key-bits 2048" + data, admin + "add-school --name Hill" + data,
                                           admin + "add-class --school 1 --name Y3 --course 2" + data,
                                           "echo ann-pass | " + admin + "add-pupil --class 1 --username ann --password-stdin" + data}) {
            const CliRun run = RunShell(command);
            ASSERT_EQ(run.exitCode, 0) << command << "\n" << run.output;
        }
        const std::string log = (folder / "serve.log").string();
        const std::string serve = admin + "serve --port 0" + data.substr(0, data.size() - 5) + " >" + log + " 2>&1 & echo $!";
        server = std::stoi(RunShell(serve).output);
        std::string printed;
        for (int i = 0; i < 500 && command.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            auto read = ReadFile(log);
            printed = read ? *read : std::string();
            const std::size_t at = printed.find("zimbly --school ");
            if (at != std::string::npos && printed.find('\n', at) != std::string::npos) {
                command = printed.substr(at + 7, printed.find('\n', at) - at - 7);
            }
        }
        ASSERT_FALSE(command.empty()) << "serve printed no game command:\n" << printed;
    }
    void TearDown() override {
        if (server > 0) {
            ::kill(server, SIGTERM);
            ::waitpid(server, nullptr, 0);
        }
        std::filesystem::remove_all(folder);
    }
    // The school command with the address and key file of `printed`.
    static std::string Cli(const std::string& printed, const std::string& rest) {
        std::string options = printed;
        options.replace(0, std::string("--school").size(), "--server");
        return std::string(ZIMBLY_CLI_PATH) + " school " + options + " " + rest + " 2>&1";
    }

    std::filesystem::path folder;
    pid_t server = -1;
    std::string command;  // "--school 127.0.0.1:PORT --public-key FILE", as serve printed it
};

TEST_F(SchoolOwnServerTest, ThePrintedCommandReachesItOverHttpsAndOtherKeysAreRefused) {
    EXPECT_TRUE(command.starts_with("--school 127.0.0.1:")) << command;
    CliRun run = RunShell(Cli(command, "login ann ann-pass get-levels"));
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("login: ok, 8 fields"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("get-levels: ok"), std::string::npos) << run.output;

    const std::filesystem::path keyFile = folder / "PublicCertificate.txt";
    const std::string text = *ReadFile(keyFile);
    const std::size_t pin = text.rfind("sha256//");
    ASSERT_NE(pin, std::string::npos) << text;
    std::string wrong = text;
    wrong[pin + 8] = wrong[pin + 8] == 'A' ? 'B' : 'A';
    ASSERT_TRUE(WriteFileAtomic(folder / "wrong.txt", wrong).ok());
    const std::string withoutPin = text.substr(0, text.rfind("<CERTIFICATE_SEPARATOR>"));
    ASSERT_TRUE(WriteFileAtomic(folder / "old.txt", withoutPin).ok());
    auto with = [&](const std::string& file) {
        std::string options = command;
        options.replace(options.find(keyFile.string()), keyFile.string().size(), (folder / file).string());
        return options;
    };

    run = RunShell(Cli(with("wrong.txt"), "login ann ann-pass"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("login: error: Server can't be reached: the server's certificate has another key than "
                              "the one in the school server's key file"),
              std::string::npos)
        << run.output;
    // An older key file without a fingerprint checks the certificate as usual: nobody vouches for it.
    run = RunShell(Cli(with("old.txt"), "login ann ann-pass"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("self-signed certificate"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("the key file that 'zimbly-school-server init' writes"), std::string::npos) << run.output;
    // localhost is spoken to in plain http, which a server with a certificate cannot answer.
    std::string localhost = command;
    localhost.replace(localhost.find("127.0.0.1"), 9, "localhost");
    run = RunShell(Cli(localhost, "login ann ann-pass"));
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.output.find("give its address, such as 127.0.0.1, in place of localhost"), std::string::npos)
        << run.output;
}

// A certificate given to serve wins over the one init made; when the games' key file pins
// another, serve says so rather than print a command that cannot work.
TEST_F(SchoolOwnServerTest, AGivenCertificateWinsAndAKeyFileThatPinsAnotherIsNamed) {
    const std::filesystem::path other = folder / "other";
    const std::string admin = std::string(ZIMBLY_SCHOOL_SERVER_PROGRAM) + " ";
    ASSERT_EQ(RunShell(admin + "init --key-bits 2048 --data " + other.string() + " 2>&1").exitCode, 0);
    const std::string log = (folder / "given.log").string();
    const std::string serve = "timeout 2 " + admin + "serve --port 0 --data " + folder.string() + " --tls-cert " +
                              (other / "tls-certificate.pem").string() + " --tls-key " + (other / "tls-key.pem").string();
    const CliRun run = RunShell(serve + " 2>&1");
    EXPECT_NE(run.output.find("Serving on https://127.0.0.1:"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("pins another certificate than " + (other / "tls-certificate.pem").string()),
              std::string::npos)
        << run.output;
    EXPECT_EQ(run.output.find("zimbly --school"), std::string::npos) << run.output;
}

#endif

}  // namespace
}  // namespace zimbly::KeystileAsset
