/*
 * Finds the hook set of an engine, or registers an empty one as its service.
 */
#include "platform/kits/vehicle/VehicleHooks.h"

#include "platform/core/Engine.h"

namespace cb {

VehicleHooks& VehicleHooks::of(Engine& engine) {
    if (VehicleHooks* hooks = engine.service<VehicleHooks>()) return *hooks;
    return engine.provide(std::make_shared<VehicleHooks>());
}

}  // namespace cb
