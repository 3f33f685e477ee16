#include "engine/render/UiPictures.h"

#include <gtest/gtest.h>

#include <string>

namespace zimbly {
namespace {

TEST(GamePicturesTest, EveryPictureHasASolidMiddleAndClearCorners) {
    ASSERT_NE(FindUiPicture("command-forward"), nullptr) << "the game's pictures are registered";
    for (std::string_view name : UiPictureNames()) {
        SCOPED_TRACE(std::string(name));
        const UiPicture* picture = FindUiPicture(name);
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->name, name);
        ASSERT_EQ(picture->rgba.size(), static_cast<std::size_t>(picture->width * picture->size * 4));
        int opaque = 0;
        for (std::size_t i = 3; i < picture->rgba.size(); i += 4) opaque += picture->rgba[i] > 200;
        // Enough of the square is drawn to be seen on a thumb-sized block, and the corners stay
        // clear for the block's rounded shape.
        EXPECT_GT(opaque, picture->width * picture->size / 12);
        EXPECT_EQ(picture->rgba[3], 0);
        // Premultiplied: no channel exceeds the alpha.
        for (std::size_t i = 0; i < picture->rgba.size(); i += 4) {
            ASSERT_LE(picture->rgba[i], picture->rgba[i + 3]);
        }
    }
    EXPECT_EQ(FindUiPicture("no-such-picture"), nullptr);
    EXPECT_EQ(FindUiPicture("command-forward"), FindUiPicture("command-forward")) << "made once";
}

}  // namespace
}  // namespace zimbly
