#pragma once
// A mesh drawn with its materials. See Renderer for the material fields and what headless
// rendering keeps.

#include "platform/render/Renderer.h"

namespace cb {

class MeshRenderer : public Renderer {
private:
    static const bool registered_;
};

}  // namespace cb
