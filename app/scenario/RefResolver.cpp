/*
 * Walks a script reference step by step, keeping one current object that each step replaces, and
 * turns the first step that fails into an Outcome saying what was expected there. The validate
 * functions make the same class, field and index checks on names alone, through the class
 * registry, before a scene is needed. resolve() does the walk against the engine's current scene;
 * widget(), component() and fieldTarget() call it and then narrow the result to what a command can
 * take. No result is kept between calls, so a reference used twice is looked up twice and follows
 * changes in the scene.
 */
#include "app/scenario/RefResolver.h"

#include <typeindex>

#include "platform/core/Engine.h"

namespace cb::scenario {

namespace {

// Matches the exact class: a reference that names a base class does not find a component of a
// derived one. A component without class info is compared by its run-time C++ type instead.
bool isOfClass(const Component& c, const ClassInfo& info) {
    if (c.classInfo()) return c.classInfo() == &info;
    return std::type_index(typeid(c)) == info.type;
}

// Names an object for messages in the form a script could use, path:Type for a component. A null
// pointer fails both casts and comes out as "nothing".
std::string describe(Object* o) {
    if (auto* object = dynamic_cast<SceneObject*>(o)) return object->path();
    if (auto* component = dynamic_cast<Component*>(o)) return component->object().path() + ":" + component->className();
    return "nothing";
}

// Returns null and fills in problem when the name is not registered; problem is left alone
// otherwise, so the caller tests the pointer.
const ClassInfo* knownClass(const std::string& name, Outcome& problem) {
    const ClassInfo* info = ClassInfo::find(std::string_view(name));
    if (!info) problem = Outcome::unusable("a registered class", jsonQuoted(name));
    return info;
}

// A negative index means that the script gave no [i]. A list without an index and a plain field
// with one, even [0], are both refused. The upper bound is not tested here because it depends on a
// live component; resolve() and fieldTarget() test it against size().
Outcome checkIndexing(const ClassInfo& info, const FieldInfo& f, int index) {
    if (f.isList && index < 0)
        return Outcome::unusable("an entry [i] of the list " + info.name + "." + f.name, "the whole list");
    if (!f.isList && index >= 0) return Outcome::unusable("a list", info.name + "." + f.name + " (" + f.typeName + ")");
    return Outcome::ok();
}

// Clears the object as well as setting the reason, because Found::good() looks at the object
// alone.
Found missing(Found& found, std::string why) {
    found.object = nullptr;
    found.problem = Outcome::nothingAt(std::move(why));
    return found;
}

}  // namespace

// Gives null for a null pointer and for an object that is neither a scene object nor a component.
SceneObject* objectOf(Object* o) {
    if (auto* object = dynamic_cast<SceneObject*>(o)) return object;
    if (auto* component = dynamic_cast<Component*>(o)) return &component->object();
    return nullptr;
}

// Checks as much as the names allow. In Type.first.second, first is looked up in Type, but what
// first points to is unknown before the run, so second passes here and is checked by resolve() or
// fieldTarget().
Outcome RefResolver::validateRef(const RefPath& ref) const {
    const ClassInfo* last = nullptr;  // the class of the component the steps name, when known
    for (const RefStep& step : ref.steps) {
        Outcome problem;
        switch (step.kind) {
            case RefStep::Kind::Class:
            case RefStep::Kind::Component:
                last = knownClass(step.name, problem);
                if (!last) return problem;
                break;
            case RefStep::Kind::Field:
                if (last) {
                    const FieldInfo* f = last->field(step.name);
                    if (!f) return Outcome::unusable("a field of " + last->name, jsonQuoted(step.name));
                    if (Outcome o = checkIndexing(*last, *f, step.index); !o.good()) return o;
                }
                last = nullptr;  // what a reference points to is known only when it runs
                break;
            // A root or child step leads to an object, not to a class, so a field right after it
            // cannot be checked yet.
            default: last = nullptr; break;
        }
    }
    return Outcome::ok();
}

// The operation is checked when the last step names a class. After a field, a root or a child the
// class is not known, and the operation passes here unchecked.
Outcome RefResolver::validateOp(const OpRef& op) const {
    if (Outcome o = validateRef(op.target); !o.good()) return o;
    const auto& steps = op.target.steps;
    if (!steps.empty() &&
        (steps.back().kind == RefStep::Kind::Class || steps.back().kind == RefStep::Kind::Component)) {
        const ClassInfo* info = ClassInfo::find(std::string_view(steps.back().name));
        if (info && !info->op(op.op)) return Outcome::unusable("an operation of " + info->name, jsonQuoted(op.op));
    }
    return Outcome::ok();
}

// The early returns leave found.object null, since it is set once, after the last step. A child or
// component step starts from what the step before it found, so it cannot come first. A stepCount
// below the full length lets fieldTarget() stop at the component that owns the final field.
Found RefResolver::resolve(const RefPath& ref, std::size_t stepCount) {
    Found found;
    Object* at = nullptr;
    Scene& scene = engine_.scene();
    for (std::size_t i = 0; i < stepCount && i < ref.steps.size(); ++i) {
        const RefStep& step = ref.steps[i];
        switch (step.kind) {
            // Takes the first live component of the class in the scene's order; further ones are
            // not reported as ambiguous. Here and in the root step, at doubles as the found flag,
            // which relies on it being null when the step begins, as it is for a first step.
            case RefStep::Kind::Class: {
                const ClassInfo* info = knownClass(step.name, found.problem);
                if (!info) return found;
                scene.forEachObject([&](SceneObject& o) {
                    // Returning true moves on to the next object, false ends the search. An object
                    // being destroyed is passed over together with its components.
                    if (o.destroyPending()) return true;
                    for (const auto& c : o.components())
                        if (!c->destroyPending() && isOfClass(*c, *info)) {
                            at = c.get();
                            return false;
                        }
                    return true;
                });
                if (!at) return missing(found, "no " + step.name + " in the scene " + jsonQuoted(scene.name()));
                break;
            }
            case RefStep::Kind::Root:
                for (SceneObject* root : scene.roots())
                    if (!root->destroyPending() && root->name() == step.name) {
                        at = root;
                        break;
                    }
                if (!at)
                    return missing(
                        found, "no root object " + jsonQuoted(step.name) + " in the scene " + jsonQuoted(scene.name()));
                break;
            case RefStep::Kind::ChildIndex:
            case RefStep::Kind::ChildName: {
                // After a component, a child step means a child of the object that carries it.
                SceneObject* parent = objectOf(at);
                SceneObject* child = nullptr;
                if (step.kind == RefStep::Kind::ChildIndex) {
                    // Child indices count from zero: with two children, #1 is the last and #2 is
                    // reported as missing. The cast turns a negative index into a huge one, so it
                    // fails the same test.
                    if (static_cast<std::size_t>(step.index) < parent->childCount())
                        child = parent->children()[static_cast<std::size_t>(step.index)];
                    if (!child)
                        return missing(found, "no child #" + std::to_string(step.index) + " of " + parent->path() +
                                                  ", which has " + std::to_string(parent->childCount()));
                } else {
                    child = parent->findChild(step.name);
                    if (!child) return missing(found, "no child " + jsonQuoted(step.name) + " of " + parent->path());
                }
                at = child;
                break;
            }
            case RefStep::Kind::Component: {
                const ClassInfo* info = knownClass(step.name, found.problem);
                if (!info) return found;
                // Going through objectOf() lets :Type follow a component too, and then it finds
                // another component on the same object. With several of one class the first wins.
                SceneObject* object = objectOf(at);
                Object* component = nullptr;
                for (const auto& c : object->components())
                    if (!c->destroyPending() && isOfClass(*c, *info)) {
                        component = c.get();
                        break;
                    }
                if (!component) return missing(found, "no " + step.name + " on " + object->path());
                at = component;
                break;
            }
            // A field step inside the walk is followed as a reference, so it has to hold one. A
            // plain value can only be the last step, and fieldTarget() handles that without coming
            // here.
            case RefStep::Kind::Field: {
                auto* component = dynamic_cast<Component*>(at);
                if (!component) {
                    found.problem =
                        Outcome::unusable("a component before ." + step.name + " (say REF:Type." + step.name + ")",
                                          "the object " + describe(at));
                    return found;
                }
                // A component without class info has no fields that a script can name, so each
                // name is refused as unknown. Once f is found, info is known to be set and can be
                // dereferenced below.
                const ClassInfo* info = component->classInfo();
                const FieldInfo* f = info ? info->field(step.name) : nullptr;
                if (!f) {
                    found.problem = Outcome::unusable("a field of " + component->className(), jsonQuoted(step.name));
                    return found;
                }
                if (Outcome o = checkIndexing(*info, *f, step.index); !o.good()) {
                    found.problem = o;
                    return found;
                }
                if (!isReferenceField(*f)) {
                    found.problem = Outcome::unusable("a reference in " + info->name + "." + step.name,
                                                      "a field of type " + f->typeName);
                    return found;
                }
                // Too high an index is a failed expectation, not a script mistake, because the
                // size is that of the list at this moment. With three entries, [2] is the last and
                // [3] fails.
                if (f->isList && step.index >= f->size(*component))
                    return missing(found, "no entry " + std::to_string(step.index) + " in " + info->name + "." +
                                              f->name + ", which has " + std::to_string(f->size(*component)));
                Object* target = f->getRef(*component, step.index);
                if (!target)
                    return missing(found, info->name + "." + step.name +
                                              (step.index >= 0 ? "[" + std::to_string(step.index) + "]" : "") + " on " +
                                              component->object().path() + " refers to nothing");
                at = target;
                break;
            }
        }
    }
    found.object = at;
    // Reached with a null object when no step was walked, as for an empty reference or a stepCount
    // of 0. Each step that completes leaves at set.
    if (!at) found.problem = Outcome::nothingAt("nothing");
    return found;
}

// Availability comes first, so a kind of widget that cannot be used is reported as such whatever
// the reference names.
Found RefResolver::widget(const RefPath& ref, WidgetKind kind) {
    if (std::string why = unavailable(kind); !why.empty())
        return {nullptr, Outcome::unusable(widgetKindName(kind) + std::string(" widgets"), why)};
    Found found = resolve(ref);
    if (!found.good()) return found;
    // A component of the right kind is taken as named, even if its object carries others. One of
    // another kind is not an error: the search goes on among all components of its object.
    if (auto* c = dynamic_cast<Component*>(found.object); c && isWidget(*c, kind)) return found;
    SceneObject* object = objectOf(found.object);
    Component* only = nullptr;
    int count = 0;
    // Counts all matches instead of stopping at the first, so that two widgets of a kind are
    // refused as ambiguous and the script has to name one.
    for (const auto& c : object->components())
        if (!c->destroyPending() && isWidget(*c, kind)) {
            if (!only) only = c.get();
            ++count;
        }
    if (count == 0) return missing(found, "no " + std::string(widgetKindName(kind)) + " on " + object->path());
    if (count > 1)
        return {nullptr, Outcome::unusable("one " + std::string(widgetKindName(kind)) + " on " + object->path() +
                                               " (name one with :Type)",
                                           std::to_string(count))};
    return {only, {}};
}

Found RefResolver::component(const RefPath& ref) {
    Found found = resolve(ref);
    if (!found.good() || dynamic_cast<Component*>(found.object)) return found;
    // What resolve() found and is not a component is taken to be a scene object; the cast does not
    // check it.
    auto* object = static_cast<SceneObject*>(found.object);
    if (object->components().size() == 1) return {object->components()[0].get(), {}};
    return {nullptr, Outcome::unusable("a component (say REF:Type)", "the object " + object->path() + " with " +
                                                                         std::to_string(object->components().size()) +
                                                                         " components")};
}

// Resolves all steps but the last to get the owner, then looks up the last one without following
// it. For Type.list[2] the owner is the Type component, the field is list and the index 2. On
// failure some members may already be filled in, so callers have to go by problem.
FieldTarget RefResolver::fieldTarget(const RefPath& ref) {
    FieldTarget t;
    if (ref.steps.empty() || ref.steps.back().kind != RefStep::Kind::Field) {
        t.problem = Outcome::unusable("a field (Type.field or Type.field[i])", jsonQuoted(ref.text));
        return t;
    }
    const RefStep& last = ref.steps.back();
    Found owner = resolve(ref, ref.steps.size() - 1);
    if (!owner.good()) {
        t.problem = owner.problem;
        return t;
    }
    t.component = dynamic_cast<Component*>(owner.object);
    if (!t.component) {
        t.problem = Outcome::unusable("a component before ." + last.name + " (say REF:Type." + last.name + ")",
                                      "the object " + describe(owner.object));
        return t;
    }
    const ClassInfo* info = t.component->classInfo();
    t.field = info ? info->field(last.name) : nullptr;
    if (!t.field) {
        t.problem = Outcome::unusable("a field of " + t.component->className(), jsonQuoted(last.name));
        return t;
    }
    if (Outcome o = checkIndexing(*info, *t.field, last.index); !o.good()) {
        t.problem = o;
        return t;
    }
    t.kind = scalarOf(*t.field);
    if (t.kind == Scalar::None) {
        t.problem = Outcome::unusable("an int, float, bool or text field",
                                      info->name + "." + last.name + " (" + t.field->typeName + ")");
        return t;
    }
    // Stays negative for a plain field, which also skips the bounds test below.
    t.index = last.index;
    if (t.index >= 0 && t.index >= t.field->size(*t.component)) {
        t.problem = Outcome::nothingAt("no entry " + std::to_string(t.index) + " in " + info->name + "." + last.name +
                                       ", which has " + std::to_string(t.field->size(*t.component)));
        return t;
    }
    return t;
}

}  // namespace cb::scenario
