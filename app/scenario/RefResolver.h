#pragma once
// References of a scenario script (`Type`, `Type.field[i]`, `/A/B`, `REF/#N`, `REF/Name`,
// `REF:Type`) turned into the objects and components of the loaded scene.
//
// - Checks before the run (`validate...`) need no scene: they catch unknown classes, fields of a
//   known class and operations, which make the script unusable (exit 2).
// - Resolving happens when a command runs. A reference that names nothing is a failed
//   expectation (exit 1) that says which step found nothing; a reference of the wrong shape for
//   what it names (a field that is not a reference, a list without an index) is unusable.
// - Objects being destroyed are never found.

#include <cstddef>
#include <string>

#include "app/scenario/ScenarioValues.h"
#include "app/scenario/ScenarioWiring.h"
#include "app/scenario/ScriptParser.h"

namespace cb {
class Component;
class Engine;
class Object;
class SceneObject;
}  // namespace cb

namespace cb::scenario {

// What a reference named, or why it named nothing.
struct Found {
    Object* object = nullptr;
    Outcome problem;  // set when object is null
    bool good() const { return object != nullptr; }
};

// A plain field (or an entry of a list of them) that a script reads or writes.
struct FieldTarget {
    Component* component = nullptr;
    const FieldInfo* field = nullptr;
    int index = -1;
    Scalar kind = Scalar::None;
    Outcome problem;
};

// The object a reference means: the object itself, or the one carrying a component.
SceneObject* objectOf(Object* o);

class RefResolver {
public:
    explicit RefResolver(Engine& engine) : engine_(engine) {}

    // ---- before the run: classes, fields after a class, operations
    Outcome validateRef(const RefPath& ref) const;
    Outcome validateOp(const OpRef& op) const;

    // ---- while it runs
    Found resolve(const RefPath& ref) { return resolve(ref, ref.steps.size()); }
    // The first `stepCount` steps only.
    Found resolve(const RefPath& ref, std::size_t stepCount);
    // The component a command takes: REF itself, or the one component of the kind on its object.
    Found widget(const RefPath& ref, WidgetKind kind);
    // A component named by REF; an object counts when it carries exactly one component.
    Found component(const RefPath& ref);
    FieldTarget fieldTarget(const RefPath& ref);

private:
    Engine& engine_;
};

}  // namespace cb::scenario
