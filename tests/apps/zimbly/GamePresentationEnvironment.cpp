#include "presentation/GamePresentation.h"

#include <gtest/gtest.h>

namespace zimbly {
namespace {

// The program's start-up, as the game's own programs have it: the shapes and pictures first.
class GamePresentationEnvironment : public ::testing::Environment {
public:
    void SetUp() override { RegisterGamePresentation(); }
};

const ::testing::Environment* const kGamePresentation = ::testing::AddGlobalTestEnvironment(new GamePresentationEnvironment);

}  // namespace
}  // namespace zimbly
