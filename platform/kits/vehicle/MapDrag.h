#pragma once
// "MapDrag": drag and zoom of the big map, usually on the map's ground plane. The map screen
// switches it on when the big map opens and off when it closes.
//
// - Fields: "bigMapView" (the big map's orthographic Camera, looking straight down), "playerIcon"
//   (the icon to centre on; empty: the one the icon source gives), "viewHeight" (pixels of the
//   screen's height, default 1080), "zoomSpeed" (orthographic size per unit of zoom, default 1),
//   "minSize" / "maxSize" (the range zoom holds the size to when minSize < maxSize; default
//   0 and 0: not held, the map screen keeps its own range).
// - Switched on (enabled): the big-map camera moves over the player icon (x and z; its height is
//   kept).
// - drag(dx, dy): the finger moved by that many pixels (x right, y up) and the map follows it: a
//   drag of a whole screen height moves the camera the other way by the view's full height
//   (2 × |orthographic size|). zoom(amount): adds amount × zoomSpeed to the orthographic size.
//   Both do nothing while it is switched off.
// - The icon source is the game's seam: the map screen that spawns the player icon fills the
//   engine's VehicleHooks::playerIcon, since the kit cannot know the game's classes.
// - No camera: one line naming the object and nothing moves. No icon when switched on: one line,
//   and the camera stays where it is.

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace cb {

class MapDrag : public Component {
public:
    void drag(float dx, float dy);
    void zoom(float amount);
    // Moves the big-map camera over the player icon now; false when either is missing.
    bool centreOnPlayer();

    Camera* bigMapView() const { return bigMapView_.get(); }
    void setBigMapView(Camera* camera) { bigMapView_ = camera; }
    void setPlayerIcon(SceneObject* icon) { playerIcon_ = icon; }

    void onEnabled() override;

private:
    Camera* camera(const char* what);
    void dragX(float pixels) { drag(pixels, 0); }
    void dragY(float pixels) { drag(0, pixels); }

    Ref<Camera> bigMapView_;
    Ref<SceneObject> playerIcon_;
    float viewHeight_ = 1080.0f;
    float zoomSpeed_ = 1.0f;
    float minSize_ = 0;
    float maxSize_ = 0;
    static const bool registered_;
};

}  // namespace cb
