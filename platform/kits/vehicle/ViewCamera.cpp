/*
 * Finds the current view by early returns, cheapest first: the main camera, then the two driver
 * cameras, and a walk over the scene when none of those renders.
 */
#include "platform/kits/vehicle/ViewCamera.h"

#include "platform/core/Engine.h"
#include "platform/kits/vehicle/VehicleManager.h"
#include "platform/render/Camera.h"

namespace cb {

const Camera* viewCamera(Engine& engine) {
    if (const Camera* main = Camera::main(engine)) return main;
    if (const VehicleManager* manager = VehicleManager::instance()) {
        for (const Component* holder : {static_cast<const Component*>(manager->playerCamera()),
                                        static_cast<const Component*>(manager->vehicleCamera())})
            if (holder && holder->isActiveAndEnabled())
                if (const Camera* camera = holder->getComponent<Camera>(); camera && camera->rendering()) return camera;
    }
    const Camera* perspective = nullptr;
    const Camera* any = nullptr;
    engine.scene().forEachObject([&](SceneObject& o) {
        if (o.destroyPending() || !o.activeInHierarchy()) return true;
        for (const auto& c : o.components())
            if (const auto* camera = dynamic_cast<const Camera*>(c.get());
                camera && camera->rendering() && !c->destroyPending()) {
                // The first match stays in `any`, while each later perspective camera replaces
                // `perspective`: with an orthographic map, then A, then B, the answer is B; with
                // the map alone it is the map.
                if (!any) any = camera;
                if (!camera->orthographic()) perspective = camera;
            }
        return true;
    });
    return perspective ? perspective : any;
}

}  // namespace cb
