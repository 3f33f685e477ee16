#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/PopupOpener.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/StarPopup.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zimbly {
namespace {

// Notes the messages its object receives, with the simulated time of each.
class MessageLog : public Component {
public:
    std::vector<std::pair<std::string, float>> received;

protected:
    bool OnMessage(std::string_view name) override {
        received.emplace_back(std::string(name), Time::time());
        return true;
    }
};

// A scene with a canvas and an opener, and two templates: a plain popup placed off-centre at
// twice the unit size, and a star popup.
class PopupTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine().Templates().Register("Plain Popup", [](Scene& scene, GameObject* parent) {
            GameObject* root = scene.CreateObject("Plain Popup", parent);
            root->AddComponent<RectTransform>().SetSizeDelta({400, 300});
            root->transform.SetLocalPosition({10, 20, 0});
            root->transform.SetLocalScale({2, 2, 1});
            root->AddComponent<Popup>();
            return root;
        });
        engine().Templates().Register("Star Popup", [](Scene& scene, GameObject* parent) {
            GameObject* root = scene.CreateObject("Star Popup", parent);
            root->AddComponent<RectTransform>();
            auto& popup = root->AddComponent<StarPopup>();
            root->AddComponent<MessageLog>();
            auto star = [&](const char* name) {
                GameObject* image = scene.CreateObject(name, root);
                image->AddComponent<RectTransform>();
                return &image->AddComponent<Image>();
            };
            popup.leftStarImage = star("Left");
            popup.middleStarImage = star("Middle");
            popup.rightStarImage = star("Right");
            popup.starShownMessages = {"Left shown", "", "Right shown"};
            popup.openingEvents = {{0.1f, "Early"}};
            return root;
        });
        engine().Templates().Register("Not A Popup", [](Scene& scene, GameObject* parent) {
            return scene.CreateObject("Not A Popup", parent);
        });
        engine().Scenes().Register("Screen", [this](Scene& scene) {
            canvas = scene.CreateObject("Canvas");
            canvas->AddComponent<Canvas>();
            scene.CreateObject("Board", canvas)->AddComponent<RectTransform>();
            opener = &scene.CreateObject("Opener", canvas)->AddComponent<PopupOpener>();
            opener->popupTemplate = "Plain Popup";
        });
        engine().Scenes().Register("Elsewhere", [](Scene&) {});
        engine().LoadScene("Screen");
        platform.Step();
    }
    Engine& engine() { return platform.engine(); }

    HeadlessPlatform platform;
    GameObject* canvas = nullptr;
    PopupOpener* opener = nullptr;
};

TEST_F(PopupTest, OpensUnderTheCanvasBehindABackdropAndGrowsToItsTemplateSize) {
    Popup* popup = opener->OpenPopup();
    ASSERT_NE(popup, nullptr);
    GameObject& object = popup->gameObject();
    EXPECT_EQ(object.Parent(), canvas);
    EXPECT_EQ(object.transform.LocalPosition(), (Vector3{10, 20, 0}));
    EXPECT_EQ(object.transform.LocalScale(), Vector3::zero());
    EXPECT_TRUE(popup->IsOpen());

    // The backdrop sits directly behind the popup, over the rest of the canvas, and takes the
    // pointer from the moment it exists.
    GameObject* backdrop = popup->Backdrop();
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->Parent(), canvas);
    EXPECT_EQ(backdrop->SiblingIndex() + 1, object.SiblingIndex());
    EXPECT_EQ(engine().Find("Board")->SiblingIndex(), 0);
    auto* group = backdrop->GetComponent<CanvasGroup>();
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->blocksRaycasts);
    EXPECT_EQ(backdrop->GetComponent<Image>()->color, popup->backdropColor);

    platform.RunSeconds(popup->openDuration / 2);
    EXPECT_GT(object.transform.LocalScale().x, 0);
    EXPECT_GT(group->alpha, 0);
    EXPECT_LT(group->alpha, 1);
    platform.RunSeconds(popup->openDuration);
    EXPECT_EQ(object.transform.LocalScale(), (Vector3{2, 2, 1}));
    EXPECT_EQ(group->alpha, 1);
    EXPECT_TRUE(popup->HasFinishedOpening());

    // Every call makes a new popup.
    Popup* second = opener->OpenPopup();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, popup);
    EXPECT_EQ(engine().FindObjectsOfType<Popup>().size(), 2u);
}

TEST_F(PopupTest, ClosesItselfWithItsBackdrop) {
    Popup* popup = opener->OpenPopup();
    ASSERT_NE(popup, nullptr);
    ObjectRef<GameObject> object = &popup->gameObject();
    ObjectRef<GameObject> backdrop = popup->Backdrop();
    platform.RunSeconds(1);
    // Closing half way through the opening works just as well; here it is fully open.
    popup->Close();
    EXPECT_FALSE(popup->IsOpen());
    platform.Step();
    EXPECT_TRUE(object);
    EXPECT_LT(object->transform.LocalScale().x, 2);
    platform.RunSeconds(popup->closeDuration + 0.05f);
    EXPECT_FALSE(object);
    EXPECT_FALSE(backdrop);

    // Destroyed from outside (a scene change), it still leaves no backdrop behind.
    Popup* other = opener->OpenPopup();
    ASSERT_NE(other, nullptr);
    ObjectRef<GameObject> otherBackdrop = other->Backdrop();
    engine().Destroy(&other->gameObject());
    platform.StepFrames(2);
    EXPECT_FALSE(otherBackdrop);
}

TEST_F(PopupTest, AMissingTemplateCanvasOrPopupOpensNothing) {
    LogCapture log;
    opener->popupTemplate = "No Such Popup";
    EXPECT_EQ(opener->OpenPopup(), nullptr);
    EXPECT_TRUE(log.Contains("Opener"));

    opener->popupTemplate = "Not A Popup";
    EXPECT_EQ(opener->OpenPopup(), nullptr);
    EXPECT_TRUE(log.Contains("has no Popup"));
    platform.Step();
    EXPECT_EQ(engine().Find("Not A Popup"), nullptr);

    GameObject* loose = engine().ActiveScene().CreateObject("Loose Opener");
    auto& noCanvas = loose->AddComponent<PopupOpener>();
    noCanvas.popupTemplate = "Plain Popup";
    EXPECT_EQ(noCanvas.OpenPopup(), nullptr);
    EXPECT_TRUE(log.Contains("no canvas"));
    EXPECT_EQ(engine().FindObjectsOfType<Popup>().size(), 0u);
}

TEST_F(PopupTest, TheActivePopupsAreTheSearchsOwnInCreationOrder) {
    Scene& scene = engine().ActiveScene();
    // Made first but woken last: its object starts inactive.
    GameObject* late = scene.CreateObject("Late");
    late->SetActive(false);
    Popup& lateWaking = late->AddComponent<Popup>();
    Popup& plain = scene.CreateObject("Plain")->AddComponent<Popup>();
    Popup& star = scene.CreateObject("Star")->AddComponent<StarPopup>();
    auto same = [&](const std::vector<Popup*>& expected, const char* when) {
        EXPECT_EQ(Popup::ActiveIn(engine()), engine().FindObjectsOfType<Popup>()) << when;
        EXPECT_EQ(Popup::ActiveIn(engine()), expected) << when;
    };
    same({&plain, &star}, "the inactive one left out");
    late->SetActive(true);
    same({&lateWaking, &plain, &star}, "woken, in the order they were made");
    plain.gameObject().SetActive(false);
    same({&lateWaking, &star}, "deactivated");
    engine().Destroy(&star.gameObject());
    platform.Step();
    same({&lateWaking}, "destroyed");
    plain.gameObject().SetActive(true);
    same({&lateWaking, &plain}, "active again");
}

TEST_F(PopupTest, StarPopupColoursTheAchievedStars) {
    opener->popupTemplate = "Star Popup";
    GameObject* object = opener->CreatePopup();
    ASSERT_NE(object, nullptr);
    auto& popup = *object->GetComponent<StarPopup>();
    const Color on = popup.enabledColor, off = popup.disabledColor;
    struct Case {
        int achieved;
        Color left, middle, right;
    };
    const Case cases[] = {{0, off, off, off}, {1, on, off, off}, {2, on, on, off},
                          {3, on, on, on},    {-1, off, off, off}, {7, on, on, on}};
    for (const Case& c : cases) {
        popup.SetAchievedStars(c.achieved);
        EXPECT_EQ(popup.leftStarImage->color, c.left) << c.achieved;
        EXPECT_EQ(popup.middleStarImage->color, c.middle) << c.achieved;
        EXPECT_EQ(popup.rightStarImage->color, c.right) << c.achieved;
    }
}

TEST_F(PopupTest, TheOpeningAnimationBringsInTheStarsAndSendsItsEventsOnce) {
    opener->popupTemplate = "Star Popup";
    Popup* opened = opener->OpenPopup();
    ASSERT_NE(opened, nullptr);
    auto& popup = static_cast<StarPopup&>(*opened);
    const float openedAt = Time::time();
    auto& messages = popup.gameObject().GetComponent<MessageLog>()->received;

    platform.RunSeconds(popup.StarShownTime(1));
    // The left star is growing or grown; the right one has not appeared.
    EXPECT_GT(popup.leftStarImage->transform().LocalScale().x, 0);
    EXPECT_EQ(popup.rightStarImage->transform().LocalScale(), Vector3::zero());

    platform.RunSeconds(3);
    ASSERT_EQ(messages.size(), 3u);
    const float frame = HeadlessPlatform::kFrameTime;
    EXPECT_EQ(messages[0].first, "Early");
    EXPECT_NEAR(messages[0].second - openedAt, 0.1f, frame);
    EXPECT_EQ(messages[1].first, "Left shown");
    EXPECT_NEAR(messages[1].second - openedAt, popup.StarShownTime(0), frame);
    EXPECT_EQ(messages[2].first, "Right shown");
    EXPECT_NEAR(messages[2].second - openedAt, popup.StarShownTime(2), frame);
    for (Image* star : {popup.leftStarImage.Get(), popup.middleStarImage.Get(), popup.rightStarImage.Get()}) {
        EXPECT_EQ(star->transform().LocalScale(), Vector3::one());
    }
    EXPECT_TRUE(popup.HasFinishedOpening());
}

}  // namespace
}  // namespace zimbly
