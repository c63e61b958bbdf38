#include "platform/timeline/MarkerMover.h"

#include "platform/core/CheckedAccess.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Transform.h"

namespace cb {

namespace {
const bool registered = registerClass<MarkerMover>("MarkerMover", [](auto& c) {
    c.field("markers", &MarkerMover::markers);
    c.op("MoveTo", &MarkerMover::MoveTo);
});
}  // namespace

void MarkerMover::MoveTo(int marker) {
    SceneObject* target = listEntry(*this, markers, marker, "markers");
    if (!target) return;
    transform().setPosition(target->transform().position());
    transform().setRotation(target->transform().rotation());
}

}  // namespace cb
