// The big map's drag and zoom, and centring on the player icon when it is switched on.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/kits/vehicle/MapDrag.h"
#include "platform/kits/vehicle/VehicleHooks.h"
#include "platform/render/Camera.h"
#include "tests/platform/kits/KitScene.h"

namespace cb::test {
namespace {

const char* kMap = R"J([
  {"name": "Icon", "position": [120, 5, -40]},
  {"name": "BigMapCam", "position": [0, 300, 0], "rotation": [90, 0, 0],
   "components": [{"class": "Camera", "orthographic": true, "orthographicSize": -540}]},
  {"name": "MapPlane", "components": [{"class": "MapDrag", "enabled": false, "bigMapView": "/BigMapCam",
                                        "viewHeight": 1080}]}])J";

struct MapFixture {
    KitScene scene{kMap};
    MapDrag* drag = scene.component<MapDrag>("/MapPlane");
    Camera* camera = scene.component<Camera>("/BigMapCam");
    // The game's map screen hands its icon over through the engine's hook; the test stands in for it.
    MapFixture() {
        SceneObject* icon = scene.object("/Icon");
        VehicleHooks::of(scene.engine).playerIcon = [icon](MapDrag&) { return icon; };
        EXPECT_TRUE(drag && camera);
    }
    Vec3 at() const { return camera->transform().position(); }
};

TEST(MapDrag, SwitchedOnItCentresTheBigMapOnThePlayerIcon) {
    MapFixture m;
    EXPECT_EQ(m.at(), (Vec3{0, 300, 0})) << "switched off, nothing moved";
    m.drag->setEnabled(true);
    EXPECT_EQ(m.at(), (Vec3{120, 300, -40})) << "over the icon, its height kept";
}

TEST(MapDrag, DragFollowsTheFingerAndZoomChangesTheSize) {
    MapFixture m;
    m.drag->drag(100, 0);
    EXPECT_EQ(m.at(), (Vec3{0, 300, 0})) << "does nothing while off";
    m.drag->setEnabled(true);
    // A whole screen height (1080 px) is the view's full height, 2 x 540 m: 1 m per pixel.
    m.drag->drag(100, -50);
    EXPECT_NEAR(m.at().x, 120.0f - 100.0f, 1e-3f);
    EXPECT_NEAR(m.at().z, -40.0f + 50.0f, 1e-3f);
    m.drag->zoom(-100);
    EXPECT_FLOAT_EQ(m.camera->orthographicSize(), -640.0f);
}

TEST(MapDrag, MissingCameraOrIconLogsAndMovesNothing) {
    LogCapture capture;
    MapFixture m;
    VehicleHooks::of(m.scene.engine).playerIcon = nullptr;
    m.drag->setEnabled(true);
    EXPECT_TRUE(capture.contains("MapDrag on /MapPlane: no player icon"));
    EXPECT_EQ(m.at(), (Vec3{0, 300, 0}));
    m.drag->setBigMapView(nullptr);
    m.drag->drag(10, 10);
    EXPECT_TRUE(capture.contains("MapDrag on /MapPlane: no bigMapView to drag"));
}

}  // namespace
}  // namespace cb::test
