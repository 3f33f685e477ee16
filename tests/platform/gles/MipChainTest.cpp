#include "platform/gles/MipChain.h"

#include <gtest/gtest.h>

namespace zimbly {
namespace {

TEST(MipChainTest, EachLevelHalvesTheOneAboveDownToOnePixel) {
    struct Case {
        int width, height;
        std::vector<std::pair<int, int>> sizes;
    };
    for (const Case& test : {Case{8, 2, {{4, 1}, {2, 1}, {1, 1}}}, Case{5, 3, {{2, 1}, {1, 1}}}, Case{1, 4, {{1, 2}, {1, 1}}},
                             Case{1, 1, {}}}) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(test.width * test.height * 2), 100);
        std::vector<MipLevel> levels = ReducedLevels(test.width, test.height, 2, pixels.data());
        ASSERT_EQ(levels.size(), test.sizes.size()) << test.width << " x " << test.height;
        for (std::size_t i = 0; i < levels.size(); ++i) {
            EXPECT_EQ(levels[i].width, test.sizes[i].first);
            EXPECT_EQ(levels[i].height, test.sizes[i].second);
            ASSERT_EQ(levels[i].pixels.size(), static_cast<std::size_t>(levels[i].width * levels[i].height * 2));
            for (std::uint8_t value : levels[i].pixels) EXPECT_EQ(value, 100) << "an even colour stays even";
        }
    }
}

TEST(MipChainTest, ATexelIsTheRoundedAverageOfWhatItCovers) {
    // Even sides: each reduced texel is its 2 x 2 square, rounded to nearest; channels apart.
    const std::vector<std::uint8_t> square = {0, 255, 1, 0, 2, 0, 4, 0,  //
                                              1, 255, 2, 0, 0, 0, 4, 0};
    std::vector<MipLevel> levels = ReducedLevels(4, 2, 2, square.data());
    ASSERT_FALSE(levels.empty());
    EXPECT_EQ(levels[0].pixels, (std::vector<std::uint8_t>{1, 128, 3, 0}));
    // An odd side: the reduced texel samples between its neighbours, the outer texels clamped.
    const std::uint8_t row[] = {0, 30, 90};
    levels = ReducedLevels(3, 1, 1, row);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].pixels, (std::vector<std::uint8_t>{30})) << "the middle of three";
    const std::uint8_t five[] = {0, 40, 80, 120, 160};
    levels = ReducedLevels(5, 1, 1, five);
    EXPECT_EQ(levels[0].pixels, (std::vector<std::uint8_t>{30, 130})) << "at 0.75 and 3.25 texels of five";
}

}  // namespace
}  // namespace zimbly
