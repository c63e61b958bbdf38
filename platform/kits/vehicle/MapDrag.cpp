/*
 * Moves and zooms the big map's camera in answer to drags, zooms and being switched on. Each
 * action first fetches the camera through camera(), which logs the missing one, so callers just
 * return on null. Dragging and centring change only the camera's position, and zooming only its
 * orthographic size.
 */
#include "platform/kits/vehicle/MapDrag.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/vehicle/VehicleHooks.h"
#include "platform/render/Camera.h"

namespace cb {

const bool MapDrag::registered_ = registerClass<MapDrag>("MapDrag", [](auto& c) {
    c.field("bigMapView", &MapDrag::bigMapView_);
    c.field("playerIcon", &MapDrag::playerIcon_);
    c.field("viewHeight", &MapDrag::viewHeight_);
    c.field("zoomSpeed", &MapDrag::zoomSpeed_);
    c.field("minSize", &MapDrag::minSize_);
    c.field("maxSize", &MapDrag::maxSize_);
    c.op("zoom", &MapDrag::zoom);
    c.op("dragX", &MapDrag::dragX);
    c.op("dragY", &MapDrag::dragY);
});

Camera* MapDrag::camera(const char* what) {
    Camera* view = bigMapView_.get();
    if (!view) Log::warning("MapDrag on ", object().path(), ": no bigMapView to ", what);
    return view;
}

void MapDrag::onEnabled() { centreOnPlayer(); }

bool MapDrag::centreOnPlayer() {
    Camera* view = camera("centre");
    if (!view) return false;
    SceneObject* icon = playerIcon_.get();
    if (!icon) {
        // The hook is asked only when the field gave no icon, and may itself be unset or return
        // null.
        if (const auto& source = VehicleHooks::of(engine()).playerIcon) icon = source(*this);
    }
    if (!icon) {
        Log::warning("MapDrag on ", object().path(), ": no player icon to centre on");
        return false;
    }
    Transform& t = view->transform();
    const Vec3 at = icon->transform().position();
    t.setPosition({at.x, t.position().y, at.z});
    return true;
}

void MapDrag::drag(float dx, float dy) {
    if (!isActiveAndEnabled()) return;
    Camera* view = camera("drag");
    if (!view) return;
    const float screen = viewHeight_ > 0 ? viewHeight_ : 1080.0f;
    // The orthographic size is half the view's height, hence the 2. With size 50 and a 1000 pixel
    // screen, one pixel is 0.1 m, so a 10 pixel drag moves the camera 1 m.
    const float metresPerPixel = 2.0f * std::fabs(view->orthographicSize()) / screen;
    Transform& t = view->transform();
    // The finger's x and y run along the camera's right and up, laid flat on the map.
    Vec3 right = t.right(), up = t.up();
    right.y = 0;
    up.y = 0;
    // Normalizing after the flattening keeps the drag's scale if the camera is tilted. The minus
    // moves the camera against the finger, so that the map goes with it.
    t.setPosition(t.position() - (right.normalized() * dx + up.normalized() * dy) * metresPerPixel);
}

void MapDrag::zoom(float amount) {
    if (!isActiveAndEnabled()) return;
    Camera* view = camera("zoom");
    if (!view) return;
    float size = view->orthographicSize() + amount * zoomSpeed_;
    // The test also keeps std::clamp within its precondition, as it is undefined when the low
    // bound is above the high one.
    if (minSize_ < maxSize_) size = std::clamp(size, minSize_, maxSize_);
    view->setOrthographicSize(size);
}

}  // namespace cb
