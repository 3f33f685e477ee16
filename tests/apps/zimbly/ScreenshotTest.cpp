/*
 * Runs the zimbly program as a separate process and judges it from outside, by its exit code, its
 * console text and the picture it writes. A test passes an argument string to RunZimbly, checks
 * the exit code, then loads the PNG into an Image and compares pixels or counts colours. The
 * picture tests share a temporary folder made and removed around each test, and are skipped where
 * there is no display. The argument test needs neither the folder nor a display check.
 */
#include <stb_image.h>

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace {

struct ProgramRun {
    // Stays -1 when the pipe cannot be opened or the shell does not exit normally, so it matches
    // no code a test expects.
    int exitCode = -1;
    std::string output;
};

// Runs the game's program with fixed arguments (no outside text reaches the shell).
ProgramRun RunZimbly(const std::string& arguments) {
    // Standard error joins standard output, because popen reads only the latter and the tests
    // search one text for messages.
    std::string command = std::string(ZIMBLY_APP_PATH) + " " + arguments + " 2>&1";
    ProgramRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) run.output.append(buffer, n);
    // The output is read to its end first; pclose then waits for the process and gives its status.
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

bool HaveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;

    std::array<int, 3> At(int x, int y) const {
        // Rows are stored from the top, four bytes a pixel. In a picture 640 wide, (320, 30)
        // starts at byte (30 * 640 + 320) * 4 = 78080. Nothing checks the range, so callers must
        // stay inside the picture.
        std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
        return {rgba[i], rgba[i + 1], rgba[i + 2]};
    }
    // Distinct colours (quantised to 5 bits a channel) in a region: a blank or flat picture has few.
    int Colours(int x0, int y0, int x1, int y1) const {
        std::set<int> seen;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                auto p = At(x, y);
                // Packs the three 5-bit values into one 15-bit key: 255, 128, 7 become 31, 16, 0
                // and give 31744 + 512 + 0 = 32256.
                seen.insert((p[0] >> 3) << 10 | (p[1] >> 3) << 5 | (p[2] >> 3));
            }
        }
        return static_cast<int>(seen.size());
    }
};

Image Load(const std::filesystem::path& file) {
    Image image;
    int channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which the indexing in At relies on. If
    // decoding fails, rgba stays empty.
    unsigned char* data = stbi_load(file.c_str(), &image.width, &image.height, &channels, 4);
    if (data) {
        image.rgba.assign(data, data + static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4);
        stbi_image_free(data);
    }
    return image;
}

class ScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folders.
        folder = std::filesystem::temp_directory_path() / ("zimbly-shots-" + std::to_string(getpid()));
        std::filesystem::create_directories(folder);
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(ScreenshotTest, ALevelSceneShowsABoardOverTheBackground) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    std::filesystem::path file = folder / "level.png";
    ProgramRun run = RunZimbly("--screenshot " + file.string() + " --size 640x360 --frames 20 --course easy --level 132");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    Image image = Load(file);
    // The size is asserted before any pixel is read, since the regions below are fixed coordinates
    // for 640x360.
    ASSERT_EQ(image.width, 640);
    ASSERT_EQ(image.height, 360);
    // The open sky between the palette and the stars shows the smooth background; the middle the
    // board, the cat and the shading.
    EXPECT_LT(image.Colours(250, 20, 350, 60), 30);
    EXPECT_GT(image.Colours(260, 150, 380, 210), 60) << "the middle of the picture looks blank";
    auto top = image.At(320, 30), lower = image.At(320, 240);
    EXPECT_NE(top, lower) << "the background is a gradient from the topic's top colour to its bottom colour";
}

TEST_F(ScreenshotTest, TheSameFramesGiveTheSamePicture) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    std::filesystem::path first = folder / "a.png", second = folder / "b.png", later = folder / "c.png";
    // Each run must succeed before the comparison, as two pictures that failed to load would both
    // be empty and count as equal.
    ASSERT_EQ(RunZimbly("--screenshot " + first.string() + " --size 320x200 --frames 30").exitCode, 0);
    ASSERT_EQ(RunZimbly("--screenshot " + second.string() + " --size 320x200 --frames 30").exitCode, 0);
    ASSERT_EQ(RunZimbly("--screenshot " + later.string() + " --size 320x200 --frames 75").exitCode, 0);
    EXPECT_EQ(Load(first).rgba, Load(second).rgba) << "screenshots run on a fixed 1/60 s clock";
    // The coins spin and the cat breathes, so a later frame differs.
    EXPECT_NE(Load(first).rgba, Load(later).rgba);
}

TEST(ZimblyArgumentsTest, MistakesAreReportedWithTheirExitCodes) {
    struct Case {
        const char* arguments;
        int exitCode;
        const char* says;
    };
    // Code 2 goes with arguments that are malformed or unknown, code 1 with well-formed ones
    // naming a level or scene that cannot be opened.
    const Case cases[] = {
        {"--size 12", 2, "--size is WIDTHxHEIGHT"},
        {"--frames 0", 2, "--frames needs a count"},
        {"--course medium", 2, "--course is easy, hard or a course file"},
        {"--screenshot", 2, "--screenshot needs a value"},
        {"--bogus", 2, "unknown argument"},
        {"--level 4242 --screenshot x.png", 1, "has no level 4242"},
        {"--scene ../../etc/passwd --screenshot x.png", 1, "scene"},
        {"--help", 0, "usage: zimbly"},
    };
    for (const Case& c : cases) {
        ProgramRun run = RunZimbly(c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode) << c.arguments << "\n" << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << c.arguments << "\n" << run.output;
    }
}

}  // namespace
