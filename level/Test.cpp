/*
 * Walks the object tree depth first from the component's own object, which is tested too, and logs
 * the path of each object that carries a SkinnedMeshRenderer, a parent before its children.
 */
#include "level/Test.h"

#include <vector>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/SkinnedMeshRenderer.h"

namespace cb {

namespace {
const bool registered = registerClass<Test>("Test", [](auto&) {});

void list(const SceneObject& o) {
    if (o.getComponent<SkinnedMeshRenderer>()) Log::info("skinned mesh: ", o.path());
    for (const SceneObject* child : o.children()) list(*child);
}
}  // namespace

void Test::onStarted() { list(object()); }

}  // namespace cb
