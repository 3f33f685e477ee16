#include "editor/SetObjectScale.h"

#include "tests/world/WorldTestSupport.h"

namespace zimbly::testing {
namespace {

class SetObjectScaleTest : public WorldTest {
protected:
    void Open(int width, int height, bool withButtons) {
        engine().SetScreenSize(width, height);
        std::string name = "Editor " + std::to_string(++opened);
        engine().Scenes().Register(name, [this, withButtons](Scene& scene) {
            editor = scene.CreateObject("Editor");
            editor->transform.SetPosition({640, 200, 0});
            editor->AddComponent<SetObjectScale>();
            left = withButtons ? scene.CreateObject("LeftButton") : nullptr;
            if (left) left->transform.SetPosition({40, 300, 0});
        });
        engine().LoadScene(name);
        platform.Step();
    }
    GameObject* editor = nullptr;
    GameObject* left = nullptr;
    int opened = 0;
};

TEST_F(SetObjectScaleTest, AWideScreenScalesTheEditorAndRaisesTheButtonsWithIt) {
    Open(2200, 1000, true);
    EXPECT_EQ(editor->transform.LocalScale(), (Vector3{1.3f, 1.3f, 1}));
    EXPECT_FLOAT_EQ(editor->transform.Position().y, 200 + 1000.0f / 7);
    EXPECT_FLOAT_EQ(left->transform.Position().y, 300 + 1000.0f / 7);
    EXPECT_FLOAT_EQ(left->transform.Position().x, 40);

    // A narrower screen changes nothing; missing buttons are no trouble.
    Open(1500, 1000, false);
    EXPECT_EQ(editor->transform.LocalScale(), Vector3::one());
    EXPECT_FLOAT_EQ(editor->transform.Position().y, 200);
}

}  // namespace
}  // namespace zimbly::testing
