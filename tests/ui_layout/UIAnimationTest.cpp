/*
 * Runs the panel animations frame by frame and compares the panel's percentages, rotation and
 * message with what each frame should have brought. The fixture supplies one canvas with one
 * panel; a test adds animations on objects of their own, points them at the panel, launches them
 * and steps the platform. Slides and alerts write the panel's position fields, which the canvas
 * then turns into a place on screen, while a spin turns the transform directly. Follow-ups, the
 * animator and the canvas's start list are then checked as ways in which one launch leads to
 * another.
 */
#include "ui_layout/UIAnimation.h"

#include "LayoutScene.h"
#include "engine/Log.h"
#include "engine/Preferences.h"
#include "engine/ui/Text.h"
#include "ui_layout/UIAnimation_Alert.h"
#include "ui_layout/UIAnimation_Place.h"
#include "ui_layout/UIAnimation_Rotate.h"
#include "ui_layout/UIAnimator.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zimbly {
namespace {

// A screen's canvas with a panel at 0 % that the animations move.
class UIAnimationTest : public ::testing::Test, public testing::LayoutScene {
protected:
    // The canvas has to come first because it is the panel's parent. The closing step runs the
    // first placement, so that tests start with a placed panel.
    UIAnimationTest() : canvas(AddCanvas()), panel(AddElement(canvas, "Panel", 0, 0, 50, 50)) { platform.Step(); }

    // The object is active when the component is added, so the animation has its default fields at
    // that moment; callers set theirs afterwards and must do so before Launch.
    template <typename T>
    T& AddAnimation(const std::string& name) {
        return engine().ActiveScene().CreateObject(name)->AddComponent<T>();
    }
    UIAnimation_Place& Slide(const std::string& name, float x, int speed) {
        auto& slide = AddAnimation<UIAnimation_Place>(name);
        slide.ElementToMove = &panel;
        slide.HorizontalDestination = x;
        slide.Speed = speed;
        return slide;
    }

    // Members are initialised in the order of declaration, so canvas must stay above panel, which
    // is built from it.
    PlaceCanvas& canvas;
    PlaceUIElement& panel;
};

// Speed 50 moves the panel by 1 of its 20 per frame, and the 19th frame goes from 18 straight to
// 20. The landscape and portrait fields move together, so a turn of the screen on the way would
// not make the panel jump back.
TEST_F(UIAnimationTest, ASlideOfSpeed50TakesNineteenEqualStepsThenTheDestinationAndIgnoresARelaunch) {
    UIAnimation_Place& slide = Slide("Slide", 20, 50);
    auto& next = Slide("Next", 40, 5000);
    slide.AnimationToLaunchWhenFinish = std::vector<ObjectRef<UIAnimation>>{&next};
    slide.Duration = 1;
    slide.Launch();
    for (int frame = 1; frame <= 18; ++frame) {
        platform.Step();
        ASSERT_FLOAT_EQ(panel.horizontalPosition, static_cast<float>(frame)) << "frame " << frame;
        ASSERT_FLOAT_EQ(panel.portraitHorizontalPosition, static_cast<float>(frame));
        // A restart here would show in the next frame, which expects 10.
        if (frame == 9) slide.Launch();  // running: changes nothing
    }
    platform.Step();
    EXPECT_EQ(panel.horizontalPosition, 20) << "the 19th step ends exactly at the destination";
    EXPECT_FLOAT_EQ(At(panel).x, 1280 * 0.2f) << "and the panel is placed there";

    // Duration counts from the arrival: after 0.9 s the follow-up is still held back, after 1.1 s
    // it has run.
    platform.RunSeconds(0.9f);
    EXPECT_EQ(panel.horizontalPosition, 20);
    platform.RunSeconds(0.2f);
    EXPECT_EQ(panel.horizontalPosition, 40) << "the follow-up, a speed above 1000, jumps when the second is over";
    EXPECT_FALSE(slide.currentlyLaunched);
}

// Both alerts write to one text and move one panel, and each start brings its own later hiding.
// The times below are chosen so that the first alert's hiding falls due while the second is still
// showing, and must then do nothing.
TEST_F(UIAnimationTest, OnlyTheAlertStartedLastHidesThePanel) {
    GameObject* label = engine().ActiveScene().CreateObject("Message", &panel.gameObject());
    Text& message = label->AddComponent<Text>();
    auto& hide = AddAnimation<UIAnimation_Alert>("Hide");
    hide.ElementToMove = &panel;
    hide.VerticalDestination = -20;
    hide.Speed = 100;
    hide.MessageField = &message;
    auto& alert = AddAnimation<UIAnimation_Alert>("Alert");
    alert.ElementToMove = &panel;
    alert.VerticalDestination = 10;
    alert.Speed = 100;  // 10 frames
    alert.MessageField = &message;
    alert.HideAnimation = &hide;

    alert.Show("first", 5);
    platform.RunSeconds(2);
    // The first alert is still showing at 2 s, so this call replaces the text but not the
    // duration. With 500 taken over, the panel would still be up at 7.3 s.
    alert.Show("second", 500);  // keeps the duration of 5 s
    EXPECT_EQ(message.text, "second");
    EXPECT_EQ(alert.MessageDuration, 5);
    platform.RunSeconds(4);  // 6 s: the first alert's time is over
    EXPECT_EQ(message.text, "second");
    EXPECT_EQ(panel.verticalPosition, 10);
    platform.RunSeconds(1.3f);  // 7.3 s: the second's 5 s after its slide of 10 frames
    EXPECT_EQ(message.text, "");
    EXPECT_EQ(UIAnimation_Alert::Statics().Message, "");
    EXPECT_EQ(panel.verticalPosition, -20);

    // A duration of 0 hides as soon as the alert is in place.
    alert.Show("brief", 0);
    // Long enough for the slide in and the slide out together, as there is no waiting time between
    // them.
    platform.RunSeconds(0.3f);
    EXPECT_EQ(panel.verticalPosition, -20);
    EXPECT_EQ(message.text, "");

    LogCapture log;
    // Without a text field the alert reports the lack in the log, and does so within Show, before
    // any frame.
    hide.MessageField = nullptr;
    hide.Show("", 0);
    EXPECT_TRUE(log.Contains("[UIAnimation_Alert] MessageField is null."));
}

// One frame is enough here for a slide that takes 19 frames at the same speed in the first test.
TEST_F(UIAnimationTest, WithCalmerMotionSlidesAndAlertsStandAtTheirPlaceAtOnce) {
    Preferences::Current().calmMotion = true;
    UIAnimation_Place& slide = Slide("Slide", 20, 50);
    slide.Launch();
    platform.Step();
    EXPECT_EQ(panel.horizontalPosition, 20) << "no steps on the way";
    EXPECT_FLOAT_EQ(At(panel).x, 1280 * 0.2f);

    GameObject* label = engine().ActiveScene().CreateObject("Message", &panel.gameObject());
    Text& message = label->AddComponent<Text>();
    auto& alert = AddAnimation<UIAnimation_Alert>("Alert");
    alert.ElementToMove = &panel;
    alert.VerticalDestination = 10;
    alert.Speed = 100;
    alert.MessageField = &message;
    alert.Show("calm", 5);
    platform.Step();
    EXPECT_EQ(panel.verticalPosition, 10);
    EXPECT_EQ(message.text, "calm");
    // The preferences are reached through a static call and not through this fixture, so the
    // setting is put back for later tests. The checks above are EXPECTs, which do not leave the
    // test early and skip this line.
    Preferences::Current().calmMotion = false;
}

// At its initial speed the spin turns 0.1 degree per frame: 1800 frames make 180 degrees, and the
// 3600th completes the circle and ends the run.
TEST_F(UIAnimationTest, ASpinTurnsOnceAndTurnsBackWithoutFollowUps) {
    auto& spin = AddAnimation<UIAnimation_Rotate>("Spin");
    spin.ElementToRotate = panel.GetComponent<RectTransform>();
    Transform& turned = panel.transform();
    spin.Launch();
    platform.StepFrames(1800);
    EXPECT_NEAR(Quaternion::Angle(turned.Rotation(), Quaternion::Identity()), 180, 0.5f);
    platform.StepFrames(1799);
    EXPECT_TRUE(spin.currentlyLaunched) << "3600 turns of 0.1 degree: one to go";
    platform.Step();
    EXPECT_FALSE(spin.currentlyLaunched);
    EXPECT_EQ(turned.Rotation(), Quaternion::Identity());

    // With a follow-up it stays as it is, unless End took the follow-ups away meanwhile.
    auto& next = Slide("Next", 30, 5000);
    // 360 degrees do not divide evenly by 100, so the fourth turn overshoots to 400, which reads
    // as an angle of 40. With a follow-up the panel is left at that angle, which tells this ending
    // apart from the one that turns back.
    spin.Speed = 100;  // four turns: 400 degrees
    spin.AnimationToLaunchWhenFinish = std::vector<ObjectRef<UIAnimation>>{&next};
    spin.Launch();
    platform.StepFrames(4);
    EXPECT_NEAR(Quaternion::Angle(turned.Rotation(), Quaternion::Identity()), 40, 0.5f);
    EXPECT_EQ(panel.horizontalPosition, 30);
    spin.Launch();
    // Stop empties the optional list of follow-ups, so the spin now ends like one that never had
    // any, and the panel is upright again within the five frames.
    spin.Stop();
    platform.StepFrames(5);
    EXPECT_EQ(turned.Rotation(), Quaternion::Identity());
    EXPECT_FALSE(spin.AnimationToLaunchWhenFinish);
}

// The two slides have different destinations, so the panel's position tells which one ran last: 50
// after the first ten frames, 10 after the second slide.
TEST_F(UIAnimationTest, AnAnimatorPlaysItsAnimationsInTurnAndTheCanvasItsStartList) {
    auto& there = Slide("There", 50, 100);
    auto& back = Slide("Back", 10, 100);
    auto& animator = AddAnimation<UIAnimator>("Animator");
    animator.Animations = {&there, &back};
    animator.OneAfterTheOther();
    platform.StepFrames(10);
    EXPECT_EQ(panel.horizontalPosition, 50);
    EXPECT_FALSE(back.currentlyLaunched);
    platform.StepFrames(12);
    EXPECT_EQ(panel.horizontalPosition, 10);

    // A canvas launches its start list when its scene starts.
    Engine& e = engine();
    // The start list is filled while the scene is being built, before the canvas starts and reads
    // it. Speed 5000 makes the slide jump, so two frames are enough to see its result.
    e.Scenes().Register("Screen", [](Scene& scene) {
        GameObject* root = scene.CreateObject("Canvas");
        root->AddComponent<Canvas>();
        auto& screen = root->AddComponent<PlaceCanvas>();
        GameObject* box = scene.CreateObject("Box", root);
        box->AddComponent<RectTransform>();
        auto& element = box->AddComponent<PlaceUIElement>();
        auto& slide = scene.CreateObject("Intro")->AddComponent<UIAnimation_Place>();
        slide.ElementToMove = &element;
        slide.HorizontalDestination = 25;
        slide.Speed = 5000;
        screen.AnimationToLaunchAtStartup = {&slide};
    });
    e.LoadScene("Screen");
    platform.StepFrames(2);
    // Looked up by path, because the fixture's canvas and panel belong to the scene that was
    // active before.
    EXPECT_EQ(e.Find("Canvas/Box")->GetComponent<PlaceUIElement>()->horizontalPosition, 25);
}

}  // namespace
}  // namespace zimbly
