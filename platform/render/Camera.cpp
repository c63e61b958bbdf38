/*
 * Registers the camera's settings as named fields and looks up the main camera by a fresh scene
 * walk on each call, with no cached pointer to go stale.
 */
#include "platform/render/Camera.h"

#include "platform/core/ClassRegistry.h"
#include "platform/core/Engine.h"

namespace cb {

const bool Camera::registered_ = registerClass<Camera>("Camera", [](auto& c) {
    c.field("farClipPlane", &Camera::farClipPlane_);
    c.field("orthographic", &Camera::orthographic_);
    c.field("orthographicSize", &Camera::orthographicSize_);
    c.field("fieldOfView", &Camera::fieldOfView_);
});

}  // namespace cb

namespace cb {

Camera* Camera::main(Engine& engine) {
    Camera* found = nullptr;
    engine.scene().forEachObject([&](SceneObject& o) {
        // Returning true moves the walk on to the next object; the false below ends it, so a later
        // match cannot replace the first.
        if (o.destroyPending() || !o.activeInHierarchy() || !o.compareTag(kMainTag)) return true;
        for (const auto& c : o.components())
            if (auto* camera = dynamic_cast<Camera*>(c.get()); camera && camera->rendering() && !c->destroyPending()) {
                found = camera;
                return false;
            }
        return true;
    });
    return found;
}

}  // namespace cb
