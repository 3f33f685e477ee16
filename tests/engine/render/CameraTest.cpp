#include "engine/GameObject.h"
#include "engine/render/Camera.h"
#include "platform/headless/HeadlessPlatform.h"

#include <gtest/gtest.h>

namespace zimbly {
namespace {

// The ray through the pixel where a point is drawn goes through that point, for cameras turned
// every way and screens of every shape, and the depth is the distance along the camera's view.
TEST(CameraTest, TheRayThroughTheDrawnPixelOfAPointGoesThroughThePoint) {
    HeadlessPlatform platform;
    GameObject* object = platform.engine().ActiveScene().CreateObject("Camera");
    Camera& camera = object->AddComponent<Camera>();
    struct Case {
        Vector3 position;
        Vector3 euler;
        float fieldOfView;
        int width, height;
        Vector3 point;
    };
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, 60, 1280, 720, {0, 0, 5}},
        {{-15, 12, -15}, {30, 45, 0}, 25, 1280, 720, {0.4f, 0.4f, -2}},
        {{15, 12, 15}, {30, 225, 0}, 40, 720, 1280, {-3, 1, 2}},
        {{1, 2, 3}, {-20, 100, 15}, 90, 800, 600, {6, 0, 1}},
    };
    for (const Case& c : cases) {
        object->transform.SetPosition(c.position);
        object->transform.SetEulerAngles(c.euler);
        camera.fieldOfView = c.fieldOfView;
        const Vector3 drawn = camera.WorldToScreenPoint(c.point, c.width, c.height);
        EXPECT_GE(drawn.x, 0);
        EXPECT_LE(drawn.x, c.width);
        EXPECT_GE(drawn.y, 0);
        EXPECT_LE(drawn.y, c.height);
        const Ray ray = camera.ScreenPointToRay({drawn.x, drawn.y}, c.width, c.height);
        const Vector3 along = ray.GetPoint(drawn.z);
        EXPECT_NEAR(Vector3::Distance(along, c.point), 0, 1e-3f) << c.point.x << " " << c.point.y << " " << c.point.z;
        EXPECT_NEAR(Vector3::Dot(ray.direction, object->transform.Forward()), 1, 1e-5f);
    }
    // The screen's centre looks straight ahead; its top edge half the field of view up.
    object->transform.SetPosition({0, 0, 0});
    object->transform.SetEulerAngles({0, 0, 0});
    camera.fieldOfView = 90;
    const Ray centre = camera.ScreenPointToRay({640, 360}, 1280, 720);
    EXPECT_NEAR(Vector3::Distance(centre.direction, {0, 0, 1}), 0, 1e-5f);
    const Ray top = camera.ScreenPointToRay({640, 720}, 1280, 720);
    EXPECT_NEAR(top.direction.y, 1, 1e-5f);
}

}  // namespace
}  // namespace zimbly
