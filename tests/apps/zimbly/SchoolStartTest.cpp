// `zimbly --school`: the school edition's settings are checked before any window opens, and a
// start that cannot go on says why on the console and ends with a non-zero code.
#include "engine/FileSystem.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace zimbly {
namespace {

struct GameRun {
    int exitCode = -1;
    std::string output;
};

class SchoolStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = std::filesystem::temp_directory_path() / ("zimbly-school-start-" + std::to_string(getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder / "data");
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // The game with its own data folder and, unless `display`, no display.
    GameRun Zimbly(const std::string& arguments, bool display = false) const {
        const std::string command = std::string(display ? "env" : "env -u DISPLAY -u WAYLAND_DISPLAY") + " ZIMBLY_DATA_DIR=" + (folder / "data").string() +
                                    " " + ZIMBLY_APP_PATH + " " + arguments + " 2>&1";
        GameRun run;
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe) return run;
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
        const int status = pclose(pipe);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return run;
    }
    std::string File(const std::string& name, const std::string& text) const {
        const std::filesystem::path file = folder / name;
        EXPECT_TRUE(WriteFileAtomic(file, text).ok());
        return file.string();
    }

    std::filesystem::path folder;
};

TEST_F(SchoolStartTest, BadSettingsAreRefusedWithAMessageThatSaysWhatIsWrong) {
    const std::string key = "AAAA<CERTIFICATE_SEPARATOR>AQAB";
    const std::string good = File("good.txt", key + "<CERTIFICATE_SEPARATOR>sha256//" + std::string(43, 'Q') + "=");
    const std::string missing = (folder / "missing.txt").string();
    struct Case {
        std::string arguments;
        int exitCode;
        std::string message;
    };
    const std::vector<Case> cases = {
        {"--school 'school example'", 2, "the school server address \"school example\" is refused"},
        {"--school https://school.example", 2, "give it without \"http://\" or \"https://\""},
        {"--school", 2, "--school needs a value"},
        {"--school school.example --public-key " + missing, 1,
         "the school server's public key " + missing + " cannot be read: No such file or directory"},
        // Without --public-key the file is looked for in the data folder.
        {"--school school.example", 1, (folder / "data" / "PublicCertificate.txt").string() + " cannot be read"},
        {"--school school.example --public-key " + folder.string(), 1, "cannot be read: Is a directory"},
        {"--school school.example --public-key " + File("notes.txt", "the key is in the office"), 1,
         "is not the file that 'zimbly-school-server init' writes"},
        {"--school school.example --public-key " + File("bad-pin.txt", key + "<CERTIFICATE_SEPARATOR>sha256//x"), 1,
         "its certificate fingerprint \"sha256//x\""},
        {"--school school.example --public-key " + good + " --course easy", 2, "--course is for the Sampler edition"},
    };
    for (const Case& c : cases) {
        const GameRun run = Zimbly(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
        EXPECT_TRUE(run.output.starts_with("zimbly: ")) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.message), std::string::npos) << c.arguments << "\n" << run.output;
    }

    if (geteuid() != 0) {  // the superuser reads every file
        const std::string locked = File("locked.txt", key);
        ::chmod(locked.c_str(), 0);
        const GameRun run = Zimbly("--school school.example --public-key " + locked);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_NE(run.output.find("cannot be read"), std::string::npos) << run.output;
    }
}

// Good settings open the window on the choice of one or two players, from the command line or the
// settings file; --screenshot draws it, and a tap on the one-player button leads to the login
// screen. The server is not there: that screen only logs its news request's failure.
TEST_F(SchoolStartTest, GoodSettingsOpenTheWindowOnThePlayerChoiceThatLeadsToTheLogin) {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display (run under xvfb-run)";
    const std::string key = File("key.txt", "AAAA<CERTIFICATE_SEPARATOR>AQAB");
    const std::string picture = (folder / "login.png").string();
    for (const std::string& arguments : {"--school 127.0.0.1:9 --public-key " + key, std::string()}) {
        SCOPED_TRACE(arguments.empty() ? "settings file" : arguments);
        File("data/settings.txt", arguments.empty() ? "PublicKeyFile=" + key + "\nURLtoDomain=127.0.0.1:9/zimbly\n" : "");
        std::filesystem::remove(picture);
        const GameRun run = Zimbly(arguments + " --screenshot " + picture +
                                   " --size 640x360 --frames 10 --tap \"One Player Button@3\"", true);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_NE(run.output.find("LoginScript.Start called!"), std::string::npos) << run.output;
        EXPECT_GT(std::filesystem::exists(picture) ? std::filesystem::file_size(picture) : 0, 1000u);
    }
}

}  // namespace
}  // namespace zimbly
