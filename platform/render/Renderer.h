#pragma once
// What the mesh renderers share: a material or a list of them, and visibility.
//
// - Fields "material" (one named material) and "materials" (a list). The list, when it holds
//   anything, is the renderer's materials; otherwise "material" alone is a list of one. The first
//   of the list is `material()`. Setting one keeps the other in step.
// - Headless nothing is drawn: the renderer keeps what it was last asked to show, and counts
//   the changes for tests.
// - The component's enabled flag is its visibility (`visible` also asks for an active object).
// - A material name the resources do not know is still set, with a warning line naming the
//   object (content checks normally catch it at load).

#include <span>
#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class Renderer : public Component {
public:
    const ResourceRef& material() const;
    std::span<const ResourceRef> materials() const;
    void setMaterial(ResourceRef material);
    void setMaterials(std::vector<ResourceRef> materials);

    bool visible() const { return isActiveAndEnabled(); }
    // How many times a material was set since the renderer was made.
    std::size_t materialChanges() const { return changes_; }

protected:
    Renderer() = default;
    template <typename T> static void describeFields(ClassBuilder<T>& c) {
        c.field("material", &Renderer::material_);
        c.field("materials", &Renderer::materials_);
    }

private:
    void checkKnown(const ResourceRef& material) const;

    ResourceRef material_;
    std::vector<ResourceRef> materials_;
    std::size_t changes_ = 0;
};

}  // namespace cb
