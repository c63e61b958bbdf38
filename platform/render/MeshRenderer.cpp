/*
 * Registers the class with the material fields that Renderer describes.
 */
#include "platform/render/MeshRenderer.h"

namespace cb {

const bool MeshRenderer::registered_ =
    registerClass<MeshRenderer>("MeshRenderer", [](auto& c) { Renderer::describeFields(c); });

}  // namespace cb
