/*
 * Registers the skinned variant with the same material fields from Renderer.
 */
#include "platform/render/SkinnedMeshRenderer.h"

namespace cb {

const bool SkinnedMeshRenderer::registered_ =
    registerClass<SkinnedMeshRenderer>("SkinnedMeshRenderer", [](auto& c) { Renderer::describeFields(c); });

}  // namespace cb
