/*
 * Spins its object each tick, scaling by the frame time so the speed does not depend on frame
 * rate.
 */
#include "level/Rotator.h"

#include "platform/core/Engine.h"
#include "platform/core/Transform.h"

namespace cb {

namespace {
const bool registered = registerClass<Rotator>("Rotator", [](auto&) {});
}  // namespace

void Rotator::onTick() { transform().rotate(Vec3{15, 30, 45} * engine().time().deltaTime()); }

}  // namespace cb
