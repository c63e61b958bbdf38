#pragma once
// A skinned mesh (a character's body) drawn with its materials. See Renderer for the material
// fields and what headless rendering keeps.

#include "platform/render/Renderer.h"

namespace cb {

class SkinnedMeshRenderer : public Renderer {
private:
    static const bool registered_;
};

}  // namespace cb
