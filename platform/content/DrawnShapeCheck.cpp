/*
 * Judges one renderer component through the fields its class registers, read as JSON, and reports
 * what would leave it undrawn. checkDrawnShape first tests the material names, then walks from the
 * object up through its parents for a bad scale, and looks at the collider only when all the
 * scales pass. A field that the class lacks reads as null, which the type tests here skip, so it
 * raises no problem.
 */
#include "platform/content/DrawnShapeCheck.h"

#include <nlohmann/json.hpp>

#include <string>

#include "platform/content/Resources.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/MessageText.h"
#include "platform/core/SceneObject.h"

namespace cb {
namespace {

using json = nlohmann::json;

// Saves plain values; the fields read here hold no references.
class PlainSave final : public SaveContext {
public:
    json refTo(const SceneObject*) override { return nullptr; }
    json refTo(const Component*) override { return nullptr; }
};

json fieldOf(const Component& c, std::string_view name) {
    const ClassInfo* info = c.classInfo();
    const FieldInfo* field = info ? info->field(name) : nullptr;
    if (!field) return nullptr;
    PlainSave save;
    return field->save(c, save);
}

// Both fields must be registered; a class with just one of them is left unchecked, and so is a
// component without class information.
bool isRenderer(const Component& c) {
    const ClassInfo* info = c.classInfo();
    return info && info->field("material") && info->field("materials");
}

void checkMaterial(const json& name, const std::string& field, const Resources& resources, CheckContext& check) {
    if (!name.is_string() || name.get<std::string>().empty()) return;
    const std::string n = name.get<std::string>();
    // A name that is no resource at all is refused where it is read; one of another kind is caught here.
    if (resources.has(n) && !resources.isMaterial(n))
        check.problem(field, quoteForMessage(n) + " is not a material: nothing to draw with");
}

std::string axes(Vec3 v) { return json::array({v.x, v.y, v.z}).dump(); }

// The size the shape of `object` is taken from, and why it draws nothing (empty when it draws).
std::string colliderProblem(const SceneObject& object) {
    // The first collider in component order decides and ends the loop, even when nothing is wrong
    // with it: a box of size [1,1,1] followed by a sphere of radius 0 gives no problem.
    for (const auto& c : object.components()) {
        const std::string name = c->className();
        if (name == "BoxCollider") {
            const json size = fieldOf(*c, "size");
            if (size.is_array())
                for (const json& side : size)
                    if (side.is_number() && side.get<double>() <= 0)
                        return "its BoxCollider's size " + size.dump() + " has a side of zero or below";
            return {};
        }
        if (name == "SphereCollider" || name == "CapsuleCollider") {
            const json radius = fieldOf(*c, "radius");
            if (radius.is_number() && radius.get<double>() <= 0)
                return "its " + name + "'s radius " + radius.dump() + " is zero or below";
            // A height of 0 passes where a radius of 0 does not: a capsule without height still
            // has its round ends.
            const json height = fieldOf(*c, "height");
            if (name == "CapsuleCollider" && height.is_number() && height.get<double>() < 0)
                return "its CapsuleCollider's height " + height.dump() + " is below zero";
            return {};
        }
    }
    return {};
}

}  // namespace

void checkDrawnShape(const Component& component, const Resources& resources, CheckContext& check) {
    if (!isRenderer(component)) return;
    checkMaterial(fieldOf(component, "material"), "material", resources, check);
    const json list = fieldOf(component, "materials");
    if (list.is_array())
        for (std::size_t i = 0; i < list.size(); ++i)
            checkMaterial(list[i], "materials/" + std::to_string(i), resources, check);
    const SceneObject& object = component.object();
    for (const SceneObject* o = &object; o; o = o->parent()) {
        // Each scale is tested alone, not the product: an x of -1 on both parent and child would
        // multiply to 1, yet is refused. The first bad scale from the object upwards ends the
        // check, so the chain gives one problem at most.
        const Vec3 s = o->transform().localScale();
        if (s.x <= 0 || s.y <= 0 || s.z <= 0) {
            check.problem("", "draws nothing: " + std::string(o == &object ? "its object's" : "a parent's") +
                                  " scale " + axes(s) + " has an axis of zero or below");
            return;
        }
    }
    if (const std::string why = colliderProblem(object); !why.empty()) check.problem("", "draws nothing: " + why);
}

}  // namespace cb
