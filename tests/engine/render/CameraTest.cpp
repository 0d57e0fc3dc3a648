// Camera projection to screen pixels and the main-camera lookup.
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/World.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

// One row of the projection table; what is printed when a check fails, to tell which row it was.
struct ScreenCase {
    const char* what;
    Vec3 cameraPos;
    Vec3 cameraEuler;
    Vec3 point;
    Vec3 expected;  // x, y in pixels (origin bottom-left), z depth
};

// With this view a pixel coordinate is 100 + 100 * offset / depth, offsets taken along the
// camera's own axes. The right edge row gives 100 + 100 * 10 / 10 = 200, the corner row 100 - 100
// * 5 / 5 = 0.
TEST(CameraTest, WorldToScreenPointOnKnownPoints) {
    // 90 degrees vertically on a square 200 x 200 screen: at depth d, ±d spans the screen.
    const ScreenCase cases[] = {
        {"straight ahead is the centre", Vec3(0), Vec3(0), Vec3(0, 0, 10), Vec3(100, 100, 10)},
        {"right edge", Vec3(0), Vec3(0), Vec3(10, 0, 10), Vec3(200, 100, 10)},
        {"top edge (y up)", Vec3(0), Vec3(0), Vec3(0, 10, 10), Vec3(100, 200, 10)},
        {"bottom-left corner", Vec3(0), Vec3(0), Vec3(-5, -5, 5), Vec3(0, 0, 5)},
        {"camera moved", Vec3(3, 2, 1), Vec3(0), Vec3(3, 2, 11), Vec3(100, 100, 10)},
        {"turned to look along +x", Vec3(0), Vec3(0, 90, 0), Vec3(10, 0, 0), Vec3(100, 100, 10)},
        {"looking down", Vec3(0, 10, 0), Vec3(90, 0, 0), Vec3(0, 0, 0), Vec3(100, 100, 10)},
        {"behind the camera has negative depth", Vec3(0), Vec3(0), Vec3(0, 0, -4), Vec3(100, 100, -4)},
    };
    for (const ScreenCase& c : cases) {
        // A fresh world per row, so no camera or pose carries over to the next one.
        World world;
        Object& o = world.CreateObject("cam");
        o.transform().SetPositionAndRotation(c.cameraPos, math::Euler(c.cameraEuler));
        Camera& cam = o.AddComponent<Camera>();
        cam.fieldOfView = 90;
        Vec3 s = cam.WorldToScreenPoint(c.point, Vec2(200, 200));
        EXPECT_NEAR(s.x, c.expected.x, 1e-3) << c.what;
        EXPECT_NEAR(s.y, c.expected.y, 1e-3) << c.what;
        EXPECT_NEAR(s.z, c.expected.z, 1e-4) << c.what;
    }
}

// The field of view is vertical, so only the horizontal extent grows with the aspect: 10 * 400 /
// 200 = 20 units at depth 10. No size is passed here, so the projection has to take it from the
// world's Screen service.
TEST(CameraTest, ScreenAspectWidensTheHorizontalViewAndTheServiceSizeIsUsed) {
    World world;
    world.Service<Screen>().SetSize(400, 200);
    Camera& cam = world.CreateObject("cam").AddComponent<Camera>();
    cam.fieldOfView = 90;
    // Twice as wide as high: at depth 10 the right edge is x = 20.
    Vec3 s = cam.WorldToScreenPoint(Vec3(20, 0, 10));
    EXPECT_NEAR(s.x, 400.0f, 1e-3);
    EXPECT_NEAR(s.y, 100.0f, 1e-3);
}

// The second camera's main flag is left at its default, which must already rank it above the one
// that cleared the flag.
TEST(CameraTest, MainCameraPrefersMainThenAnyEnabledActiveCamera) {
    World world;
    EXPECT_EQ(Camera::Main(world), nullptr);
    Camera& side = world.CreateObject("side").AddComponent<Camera>();
    side.main = false;
    EXPECT_EQ(Camera::Main(world), &side);
    Camera& main = world.CreateObject("main").AddComponent<Camera>();
    EXPECT_EQ(Camera::Main(world), &main);
    main.SetEnabled(false);
    EXPECT_EQ(Camera::Main(world), &side);
    // Enabled again first, so that the fallback below can only come from the inactive object, not
    // from the disabled component.
    main.SetEnabled(true);
    main.object().SetActive(false);
    EXPECT_EQ(Camera::Main(world), &side);
}

}  // namespace
}  // namespace engine
