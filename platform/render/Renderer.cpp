/*
 * Keeps a single material and a material list in agreement, with the list taking precedence
 * whenever it is not empty.
 */
#include "platform/render/Renderer.h"

#include "platform/content/Resources.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace cb {

const ResourceRef& Renderer::material() const { return materials_.empty() ? material_ : materials_.front(); }

std::span<const ResourceRef> Renderer::materials() const {
    if (!materials_.empty()) return materials_;
    // A view of the member itself, so the single material needs no temporary list.
    if (material_) return {&material_, 1};
    return {};
}

void Renderer::setMaterial(ResourceRef material) {
    checkKnown(material);
    // Copied before the move below empties the argument. Only the first slot changes: {A, B} set
    // to C becomes {C, B}.
    if (!materials_.empty()) materials_.front() = material;
    material_ = std::move(material);
    ++changes_;
}

void Renderer::setMaterials(std::vector<ResourceRef> materials) {
    for (const auto& m : materials) checkKnown(m);
    materials_ = std::move(materials);
    material_ = materials_.empty() ? ResourceRef{} : materials_.front();
    ++changes_;
}

void Renderer::checkKnown(const ResourceRef& material) const {
    // An empty reference clears the material and needs no warning.
    if (!material) return;
    const Resources* resources = Resources::of(engine());
    if (resources && !resources->isMaterial(material.name))
        Log::warning(className(), " ", object().path(), ": no material named \"", material.name, "\"");
}

}  // namespace cb
