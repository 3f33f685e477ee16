// The level screen as a child with one of the three common colour vision deficiencies sees it:
// the real frame, drawn by the game's renderer, seen through a standard simulation of
// protanopia, deuteranopia and tritanopia. Every two kinds of command block that a level screen
// of the built-in courses can show side by side, and the white and the blue condition tiles,
// must still differ in lightness.
#include "engine/GameObject.h"
#include "engine/Preferences.h"
#include "engine/ui/UiList.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "game_state/LevelProgress.h"
#include "game_state/LevelRecords.h"
#include "game_state/SamplerLevelData.h"
#include "platform/desktop/DesktopPlatform.h"
#include "scenes/LevelScene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

namespace zimbly {
namespace {

using Rgb = std::array<double, 3>;

// Machado, Oliveira and Fernandes (2009), severity 1: the simulation matrices most tools use,
// applied to linear RGB.
struct Vision {
    const char* name;
    double m[3][3];
};
const Vision kVisions[] = {
    {"normal vision", {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    {"protanopia", {{0.152286, 1.052583, -0.204868}, {0.114503, 0.786281, 0.099216}, {-0.003882, -0.048116, 1.051998}}},
    {"deuteranopia", {{0.367322, 0.860646, -0.227968}, {0.280085, 0.672501, 0.047413}, {-0.011820, 0.042940, 0.968881}}},
    {"tritanopia", {{1.255528, -0.076749, -0.178779}, {-0.078411, 0.930809, 0.147602}, {0.004733, 0.691367, 0.303900}}},
};

// Two large coloured areas side by side, each with its own white symbol, are told apart at a
// glance when their luminance differs by a fifth: 1.2:1 is about the step between neighbouring
// greys of a 10-step scale that viewers name apart without hesitation. WCAG's 3:1 is meant for
// reading text on a background, which the symbols (white on each block) are there for.
constexpr double kLeastContrast = 1.2;

double Linear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

double Luminance(const Rgb& srgb, const Vision& vision) {
    const Rgb linear{Linear(srgb[0]), Linear(srgb[1]), Linear(srgb[2])};
    Rgb seen{};
    for (int i = 0; i < 3; ++i) {
        double sum = 0;
        for (int j = 0; j < 3; ++j) sum += vision.m[i][j] * linear[static_cast<std::size_t>(j)];
        seen[static_cast<std::size_t>(i)] = std::clamp(sum, 0.0, 1.0);
    }
    return 0.2126 * seen[0] + 0.7152 * seen[1] + 0.0722 * seen[2];
}

double Contrast(const Rgb& a, const Rgb& b, const Vision& vision) {
    const double la = Luminance(a, vision), lb = Luminance(b, vision);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Every command letter that a level of the built-in courses puts in its palette.
std::set<std::string> CourseCommands() {
    std::set<std::string> letters;
    for (const auto* course : {&SamplerLevelData::courseEasy, &SamplerLevelData::courseHard}) {
        for (std::string_view record : *course) {
            if (record.empty()) continue;
            Result<LevelProgress> level = ParseLevelRecord(record, LevelRecordForm::Sampler);
            if (!level) continue;
            std::string_view rest = level->Commands;
            while (!rest.empty()) {
                const std::size_t comma = rest.find(',');
                letters.emplace(rest.substr(0, comma));
                if (comma == std::string_view::npos) break;
                rest.remove_prefix(comma + 1);
            }
        }
    }
    return letters;
}

class LevelFrame {
public:
    explicit LevelFrame(bool highContrast) {
        auto made = DesktopPlatform::Create(DesktopOptions::Offscreen(1280, 720));
        if (!made) {
            error = made.error();
            return;
        }
        platform = std::move(*made);
        Preferences::Current().highContrast = highContrast;
    }
    explicit operator bool() const { return platform != nullptr; }
    Engine& engine() { return platform->engine(); }

    // The first Forward level's screen with every course command in its palette and the two
    // condition tiles' pictures on its canvas, as an If block shows them.
    void Open(const std::string& commands) {
        engine().Scenes().Register("Level", [commands](Scene& scene) {
            LevelSceneOptions options;
            options.levelFile = std::filesystem::path(ZIMBLY_SOURCE_DIR) / "content" / "levels" / "Sampler-Forward-Demo.level";
            options.level = std::make_shared<LevelProgress>();
            options.level->Commands = commands;
            options.program = "Program=-Function=";
            BuildLevelScene(scene, options);
        });
        engine().LoadScene("Level");
        Frames(3);
        GameObject* canvas = engine().Find("Commands")->Parent();
        while (canvas->Parent()) canvas = canvas->Parent();
        float x = -100;
        for (const char* tile : {"condition-white-tile", "condition-blue-tile"}) {
            GameObject* picture = engine().ActiveScene().CreateObject(tile, canvas);
            auto& rect = picture->AddComponent<RectTransform>();
            rect.SetSizeDelta({44, 44});
            rect.SetAnchoredPosition({x, 0});
            picture->AddComponent<Image>().sprite = tile;
            x += 100;
        }
        Frames(3);
        pixels = platform->renderer().ReadPixels(platform->FramebufferWidth(), platform->FramebufferHeight());
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            platform->KeepFramePixels(i == count - 1);
            ASSERT_TRUE(platform->RunFrame());
        }
    }

    Rgb PixelAt(Vector2 point) const {
        const CanvasSpace space = CanvasSpace::ForScreen(platform->FramebufferWidth(), platform->FramebufferHeight());
        const Vector2 at = space.ToScreen(point);
        const int width = platform->FramebufferWidth(), height = platform->FramebufferHeight();
        const int px = std::clamp(static_cast<int>(at.x), 0, width - 1);
        const int py = std::clamp(height - 1 - static_cast<int>(at.y), 0, height - 1);
        const std::uint8_t* p = &pixels[(static_cast<std::size_t>(py) * static_cast<std::size_t>(width) + static_cast<std::size_t>(px)) * 4];
        return {p[0] / 255.0, p[1] / 255.0, p[2] / 255.0};
    }
    // The colour that covers most of an object's drawn rectangle, leaving out its white symbol
    // and the symbol's soft shadow: a block's own colour.
    Rgb MainColour(const GameObject& object) const {
        const CanvasRect area = object.GetComponent<RectTransform>()->CanvasBounds();
        std::map<std::array<int, 3>, int> counts;
        for (float y = area.bottom + area.Height() * 0.15f; y < area.top - area.Height() * 0.15f; y += 1) {
            for (float x = area.left + area.Width() * 0.15f; x < area.right - area.Width() * 0.15f; x += 1) {
                const Rgb p = PixelAt({x, y});
                if (p[0] > 0.85 && p[1] > 0.85 && p[2] > 0.85) continue;
                ++counts[{static_cast<int>(p[0] * 255) / 4, static_cast<int>(p[1] * 255) / 4, static_cast<int>(p[2] * 255) / 4}];
            }
        }
        auto most = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
        if (most == counts.end()) return {1, 1, 1};
        return {most->first[0] * 4 / 255.0, most->first[1] * 4 / 255.0, most->first[2] * 4 / 255.0};
    }
    // The top of a condition tile picture: its centre.
    Rgb TileTop(const GameObject& object) const {
        const CanvasRect area = object.GetComponent<RectTransform>()->CanvasBounds();
        return PixelAt({area.Centre().x, area.bottom + area.Height() * 0.52f});
    }
    void Keep(const std::string& name) {
        if (const char* folder = std::getenv("ZIMBLY_SCREENSHOT_DIR")) {
            EXPECT_TRUE(platform->SaveScreenshot(std::filesystem::path(folder) / (name + ".png")));
        }
    }

    std::string error;

private:
    std::unique_ptr<DesktopPlatform> platform;
    std::vector<std::uint8_t> pixels;
};

bool HaveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

std::string Joined(const std::set<std::string>& letters) {
    std::string text;
    for (const std::string& letter : letters) text += (text.empty() ? "" : ",") + letter;
    return text;
}

TEST(ColourVisionTest, BlockKindsAndConditionTilesDifferInLightnessForEveryColourVision) {
    if (!HaveDisplay()) GTEST_SKIP() << "no display (run under xvfb-run)";
    const std::set<std::string> commands = CourseCommands();
    ASSERT_GE(commands.size(), 5u);
    LevelFrame frame(false);
    ASSERT_TRUE(frame) << frame.error;
    frame.Open(Joined(commands));
    frame.Keep("colour-vision-palette");

    // Each kind's colour as drawn: the picture of its header is the kind.
    std::map<std::string, Rgb> kinds;
    for (GameObject* element : frame.engine().Find("Commands")->Children()) {
        GameObject* header = element->ActiveInHierarchy() ? element->Find("Button") : nullptr;
        if (!header) continue;
        kinds[header->GetComponent<Image>()->sprite] = frame.MainColour(*header);
    }
    EXPECT_EQ(kinds.size(), commands.size()) << "every command is in the palette";

    int pairs = 0;
    for (auto a = kinds.begin(); a != kinds.end(); ++a) {
        for (auto b = std::next(a); b != kinds.end(); ++b) {
            // One family shares one colour (the two turns): those differ by their symbols.
            if (Contrast(a->second, b->second, kVisions[0]) < 1.001 &&
                std::fabs(a->second[0] - b->second[0]) + std::fabs(a->second[2] - b->second[2]) < 0.05) {
                continue;
            }
            ++pairs;
            for (const Vision& vision : kVisions) {
                EXPECT_GE(Contrast(a->second, b->second, vision), kLeastContrast)
                    << a->first << " and " << b->first << " in " << vision.name;
            }
        }
    }
    EXPECT_GE(pairs, 10);

    const Rgb white = frame.TileTop(*frame.engine().Find("condition-white-tile"));
    const Rgb blue = frame.TileTop(*frame.engine().Find("condition-blue-tile"));
    for (const Vision& vision : kVisions) {
        EXPECT_GE(Contrast(white, blue, vision), kLeastContrast) << "the condition tiles in " << vision.name;
    }
}

}  // namespace
}  // namespace zimbly
