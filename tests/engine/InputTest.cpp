#include "engine/Input.h"

#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

namespace zimbly {
namespace {

TEST(InputTest, KeysGoDownStayHeldAndGoUpFrameByFrame) {
    HeadlessPlatform platform;
    platform.PressKey(Key::Space);
    EXPECT_FALSE(Input::GetKey(Key::Space));  // not before the next frame
    platform.Step();
    EXPECT_TRUE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    EXPECT_TRUE(Input::anyKeyDown());
    platform.Step();
    EXPECT_FALSE(Input::GetKeyDown(Key::Space));
    EXPECT_TRUE(Input::GetKey(Key::Space));
    platform.ReleaseKey(Key::Space);
    platform.Step();
    EXPECT_TRUE(Input::GetKeyUp(Key::Space));
    EXPECT_FALSE(Input::GetKey(Key::Space));
    platform.Step();
    EXPECT_FALSE(Input::GetKeyUp(Key::Space));

    // A tap between two frames is seen as down and up in the next one.
    platform.TapKey(Key::Escape);
    platform.Step();
    EXPECT_TRUE(Input::GetKeyDown(Key::Escape));
    EXPECT_TRUE(Input::GetKeyUp(Key::Escape));
    EXPECT_FALSE(Input::GetKey(Key::Escape));
    EXPECT_FALSE(Input::GetKeyDown(Key::A));
}

TEST(InputTest, MouseButtonsPositionMovementAndText) {
    HeadlessPlatform platform;
    platform.MoveMouse({100, 50});
    platform.PressMouseButton();
    platform.engine().PlatformInput().PushText("hé");
    // Wheel notches between two frames add up and count for the next frame alone.
    platform.engine().PlatformInput().PushScroll(1);
    platform.engine().PlatformInput().PushScroll(0.5f);
    platform.Step();
    EXPECT_EQ(Input::mouseScrollDelta(), 1.5f);
    EXPECT_TRUE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButton(1));
    EXPECT_FALSE(Input::GetMouseButton(7));
    EXPECT_EQ(Input::mousePosition(), Vector2(100, 50));
    EXPECT_EQ(Input::GetAxis(Axis::MouseX), 100);
    EXPECT_EQ(Input::inputString(), "hé");

    platform.MoveMouse({90, 60});
    platform.ReleaseMouseButton();
    platform.Step();
    EXPECT_TRUE(Input::GetMouseButtonUp(0));
    EXPECT_EQ(Input::GetAxis(Axis::MouseX), -10);
    EXPECT_EQ(Input::GetAxis(Axis::MouseY), 10);
    EXPECT_EQ(Input::inputString(), "");
    EXPECT_EQ(Input::mouseScrollDelta(), 0);

    platform.Step();
    EXPECT_EQ(Input::GetAxis(Axis::MouseX), 0);  // no movement, no axis
}

TEST(InputTest, TouchesKeepOnePhasePerFrameSoThatNoTapIsLost) {
    HeadlessPlatform platform;
    InputState& input = platform.engine().PlatformInput();
    auto phases = [&] {
        std::string out;
        for (const Touch& t : input.Touches()) {
            static const char* names[] = {"began", "moved", "stationary", "ended", "canceled"};
            out += std::to_string(t.fingerId) + ":" + names[static_cast<int>(t.phase)] + " ";
        }
        return out;
    };
    // A tap between two frames: down in one frame, up in the next.
    input.PushTouch(0, TouchPhase::Began, {10, 10});
    input.PushTouch(0, TouchPhase::Ended, {10, 10});
    platform.Step();
    EXPECT_EQ(phases(), "0:began ");
    platform.Step();
    EXPECT_EQ(phases(), "0:ended ");
    platform.Step();
    EXPECT_EQ(Input::touchCount(), 0);

    // A second finger, moves that add up in one frame, a finger resting.
    input.PushTouch(0, TouchPhase::Began, {10, 10});
    platform.Step();
    input.PushTouch(1, TouchPhase::Began, {50, 50});
    input.PushTouch(0, TouchPhase::Moved, {15, 10});
    input.PushTouch(0, TouchPhase::Moved, {20, 13});
    platform.Step();
    EXPECT_EQ(phases(), "0:moved 1:began ");
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(10, 3));
    EXPECT_EQ(Input::GetTouch(0).position, Vector2(20, 13));
    platform.Step();
    EXPECT_EQ(phases(), "0:stationary 1:stationary ");
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(0, 0));

    // A lift of a finger never seen is dropped; a move of one begins it.
    input.PushTouch(5, TouchPhase::Ended, {1, 1});
    input.PushTouch(1, TouchPhase::Canceled, {50, 50});
    input.PushTouch(2, TouchPhase::Moved, {70, 70});
    platform.Step();
    EXPECT_EQ(phases(), "0:stationary 1:canceled 2:began ");
}

TEST(InputTest, ComponentsReadThisFramesInputInUpdate) {
    HeadlessPlatform platform;
    struct BackKey : Component {
        void Update() override {
            if (Input::GetKeyDown(Key::Escape)) Application::Quit();
        }
    };
    platform.engine().ActiveScene().CreateObject("manager")->AddComponent<BackKey>();
    platform.Step();
    EXPECT_FALSE(platform.engine().QuitRequested());
    platform.TapKey(Key::Escape);
    platform.Step();
    EXPECT_TRUE(platform.engine().QuitRequested());
}

}  // namespace
}  // namespace zimbly
