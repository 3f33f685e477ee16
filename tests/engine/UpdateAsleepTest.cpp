#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <string>

namespace zimbly {
namespace {

std::string journal;

struct Sleeper : Component {
    char letter = '?';
    Sleeper* wakes = nullptr;
    void Sleep(bool asleep) { SetUpdateAsleep(asleep); }

protected:
    void Update() override {
        journal += letter;
        if (wakes) wakes->Sleep(false);
    }
};

Sleeper& Add(Scene& scene, char letter, bool asleep) {
    Sleeper& s = scene.CreateObject(std::string(1, letter))->AddComponent<Sleeper>();
    s.letter = letter;
    s.Sleep(asleep);
    return s;
}

// A frame's Updates, in creation order, as the components sleep and wake between and within frames.
TEST(UpdateAsleepTest, SleepingComponentsMissOnlyTheUpdatesTheyGaveUp) {
    HeadlessPlatform platform;
    Scene& scene = platform.engine().ActiveScene();
    Sleeper& a = Add(scene, 'a', false);
    Sleeper& b = Add(scene, 'b', true);
    Sleeper& c = Add(scene, 'c', false);
    Sleeper& d = Add(scene, 'd', true);
    auto frame = [&] {
        journal.clear();
        platform.Step();
        return journal;
    };
    EXPECT_EQ(frame(), "ac");
    EXPECT_EQ(frame(), "ac");
    b.Sleep(false);  // woken before the frame: in its place at once
    EXPECT_EQ(frame(), "abc");
    a.Sleep(true);
    b.Sleep(true);
    b.Sleep(false);  // asleep and awake again before the frame: not missed
    EXPECT_EQ(frame(), "bc");
    a.Sleep(false);
    d.Sleep(false);
    EXPECT_EQ(frame(), "abcd");
    // Woken during the update stage by a component before it, and later than it.
    c.Sleep(true);
    d.Sleep(true);
    EXPECT_EQ(frame(), "ab");
    b.wakes = &d;
    a.wakes = &c;
    EXPECT_EQ(frame(), "ab");
    a.wakes = b.wakes = nullptr;
    EXPECT_EQ(frame(), "abcd");
    // Destroyed while waiting to be put back.
    c.Sleep(true);
    EXPECT_EQ(frame(), "abd");
    c.Sleep(false);
    platform.engine().Destroy(&c.gameObject());
    EXPECT_EQ(frame(), "abd");
    EXPECT_EQ(frame(), "abd");
}

}  // namespace
}  // namespace zimbly
