#include "execution/CommandBox.h"

#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

namespace zimbly {
namespace {

// The counters c and d, the box last active and the listener belong to one game: a game started
// after another finds c and d at 0 and nobody listening.
TEST(ProgramRunStateTest, ANewGameStartsWithFreshCountersAndNoListener) {
    {
        HeadlessPlatform first;
        CommandBox::varC = 5;
        CommandBox::varD = 7;
        CommandBox::varD += 1;
        CommandBox::lastActiveCommandBoxId = 42;
        CommandBox::commandListener = [](const CommandBox&, const GameObject&, int) {};
        EXPECT_EQ(CommandBox::varC, 5);
        EXPECT_EQ(CommandBox::varD, 8);
        EXPECT_TRUE(CommandBox::commandListener);
        // The same for every box of the game: they are the engine's.
        EXPECT_EQ(first.engine().Services().Get<ProgramRunState>().varD, 8);
    }
    HeadlessPlatform second;
    EXPECT_EQ(CommandBox::varC, 0);
    EXPECT_EQ(CommandBox::varD, 0);
    EXPECT_EQ(CommandBox::lastActiveCommandBoxId, 0u);
    EXPECT_FALSE(CommandBox::commandListener);
}

}  // namespace
}  // namespace zimbly
