#include "app/scenario/ScenarioRunner.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <typeindex>

#include <nlohmann/json.hpp>

#include "app/GameHost.h"
#include "app/scenario/ScenarioWiring.h"
#include "app/scenario/TraceFile.h"
#include "mission/GlobalScripts.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PrefStore.h"
#include "platform/prefs/SqlitePrefStore.h"

namespace cb {

using namespace scenario;

namespace {

constexpr double kTimeEpsilon = 1e-9;  // absorbs the rounding of summed frame deltas

std::string fixed6(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.6f", v);
    return buf;
}

// A number as a person writes it: "3", "0.5", "-0.333333"; the same text on every machine.
std::string num(double v) {
    if (std::isnan(v)) return "nan";
    if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
    std::string s = fixed6(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    if (s == "-0") s = "0";
    return s;
}

std::string jsonQuoted(std::string_view s) { return nlohmann::json(std::string(s)).dump(); }

bool near(double a, double b, double tolerance) { return std::fabs(a - b) <= tolerance; }

// How a command came out. `expected` empty: the clause or command as written.
struct Outcome {
    int code = kScenarioPassed;
    std::string expected;
    std::string got;

    static Outcome ok() { return {}; }
    static Outcome fail(std::string got) { return {kScenarioFailed, {}, std::move(got)}; }
    static Outcome unusable(std::string expected, std::string got) {
        return {kScenarioUnusable, std::move(expected), std::move(got)};
    }
    bool good() const { return code == kScenarioPassed; }
    Outcome& orExpect(const std::string& what) {
        if (expected.empty()) expected = what;
        return *this;
    }
};

struct Found {
    Object* object = nullptr;
    Outcome problem;  // set when object is null
    bool good() const { return object != nullptr; }
};

SceneObject* objectOf(Object* o) {
    if (auto* object = dynamic_cast<SceneObject*>(o)) return object;
    if (auto* component = dynamic_cast<Component*>(o)) return &component->object();
    return nullptr;
}

bool isOfClass(const Component& c, const ClassInfo& info) {
    if (c.classInfo()) return c.classInfo() == &info;
    return std::type_index(typeid(c)) == info.type;
}

std::string describe(Object* o) {
    if (auto* object = dynamic_cast<SceneObject*>(o)) return object->path();
    if (auto* component = dynamic_cast<Component*>(o)) return component->object().path() + ":" + component->className();
    return "nothing";
}

const ClassInfo* knownClass(const std::string& name, Outcome& problem) {
    const ClassInfo* info = ClassInfo::find(std::string_view(name));
    if (!info) problem = Outcome::unusable("a registered class", jsonQuoted(name));
    return info;
}

enum class Scalar { Int, Float, Bool, Text, None };

Scalar scalarOf(const FieldInfo& f) {
    std::string_view t = f.typeName;
    if (t.starts_with("list of ")) t.remove_prefix(8);
    if (t == "int") return Scalar::Int;
    if (t == "float") return Scalar::Float;
    if (t == "bool") return Scalar::Bool;
    if (t == "text") return Scalar::Text;
    return Scalar::None;
}

bool isReferenceField(const FieldInfo& f) {
    std::string_view t = f.typeName;
    if (t.starts_with("list of ")) t.remove_prefix(8);
    return t == "object" || t == "component";
}

std::optional<double> wordNumber(const Word& w) { return w.quoted ? std::nullopt : parseNumber(w.text); }
std::optional<int> wordInt(const Word& w) { return w.quoted ? std::nullopt : parseInt(w.text); }

std::optional<ScalarValue> toScalar(const Word& w, Scalar kind) {
    switch (kind) {
        case Scalar::Int:
            if (auto v = wordInt(w)) return ScalarValue(*v);
            return std::nullopt;
        case Scalar::Float:
            if (auto v = wordNumber(w)) return ScalarValue(static_cast<float>(*v));
            return std::nullopt;
        case Scalar::Bool:
            if (!w.quoted && (w.text == "true" || w.text == "false")) return ScalarValue(w.text == "true");
            return std::nullopt;
        case Scalar::Text: return ScalarValue(w.text);
        case Scalar::None: return std::nullopt;
    }
    return std::nullopt;
}

const char* scalarName(Scalar kind) {
    switch (kind) {
        case Scalar::Int: return "an int";
        case Scalar::Float: return "a float";
        case Scalar::Bool: return "true or false";
        case Scalar::Text: return "a text";
        case Scalar::None: return "nothing";
    }
    return "?";
}

std::string scalarText(const ScalarValue& v) {
    if (auto* i = std::get_if<int>(&v)) return std::to_string(*i);
    if (auto* f = std::get_if<float>(&v)) return num(*f);
    if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    return jsonQuoted(std::get<std::string>(v));
}

bool scalarEqual(const ScalarValue& a, const ScalarValue& b) {
    if (a.index() != b.index()) return false;
    if (auto* f = std::get_if<float>(&a)) return near(*f, std::get<float>(b), 1e-4);
    return a == b;
}

std::optional<Arg> toArg(const Word& w, ArgKind kind) {
    Scalar s = kind == ArgKind::Int     ? Scalar::Int
               : kind == ArgKind::Float ? Scalar::Float
               : kind == ArgKind::Bool  ? Scalar::Bool
               : kind == ArgKind::Text  ? Scalar::Text
                                        : Scalar::None;
    auto v = toScalar(w, s);
    if (!v) return std::nullopt;
    return std::visit([](const auto& x) { return Arg(x); }, *v);
}

std::string vecText(Vec3 v) { return "(" + num(v.x) + ", " + num(v.y) + ", " + num(v.z) + ")"; }

std::string prefText(const PrefValue& v) {
    return std::string(prefTypeName(v.type())) + " " +
           (v.isInt() ? std::to_string(*v.intValue()) : num(*v.floatValue()));
}

}  // namespace

// ---- one run of a script --------------------------------------------------------------------

class ScenarioRunner::Run {
public:
    Run(ScenarioRunner& owner, const Script& script)
        : engine_(owner.engine_), prefs_(owner.prefs_), trace_(owner.trace_), script_(script) {}

    ScenarioResult go() {
        ScenarioResult result;
        for (const Command& command : script_.commands) {
            if (Outcome o = validate(command); !o.good()) return stop(result, command, o);
        }
        for (const Command& command : script_.commands) {
            Outcome o = std::visit([&](const auto& body) { return exec(body); }, command.body);
            ++result.commandsRun;
            writeTrace(command, o);
            if (!o.good()) return stop(result, command, o);
        }
        return result;
    }

private:
    ScenarioResult stop(ScenarioResult& result, const Command& command, Outcome& o) {
        result.exitCode = o.code;
        result.line = command.line;
        result.message = script_.file + ":" + std::to_string(command.line) + ": expected " +
                         (o.expected.empty() ? command.text : o.expected) + ", got " + o.got;
        return result;
    }

    void writeTrace(const Command& command, const Outcome& o) {
        if (!trace_) return;
        const Time& t = engine_.time();
        std::string line = "{\"line\":" + std::to_string(command.line) + ",\"command\":" + jsonQuoted(command.text) +
                           ",\"frame\":" + std::to_string(t.frameCount()) + ",\"time\":" + fixed6(t.time()) +
                           ",\"realTime\":" + fixed6(t.realTime()) + ",\"result\":";
        if (o.good()) {
            line += "\"ok\"";
        } else {
            line += o.code == kScenarioFailed ? "\"failed\"" : "\"error\"";
            line += ",\"message\":" +
                    jsonQuoted("expected " + (o.expected.empty() ? command.text : o.expected) + ", got " + o.got);
        }
        *trace_ << line << "}\n";
        trace_->flush();
    }

    // ---- checks that need no scene: classes, fields after a class, operations -------------

    Outcome validateRef(const RefPath& ref) {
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
                default: last = nullptr; break;
            }
        }
        return Outcome::ok();
    }

    static Outcome checkIndexing(const ClassInfo& info, const FieldInfo& f, int index) {
        if (f.isList && index < 0)
            return Outcome::unusable("an entry [i] of the list " + info.name + "." + f.name, "the whole list");
        if (!f.isList && index >= 0)
            return Outcome::unusable("a list", info.name + "." + f.name + " (" + f.typeName + ")");
        return Outcome::ok();
    }

    Outcome validateOp(const OpRef& op) {
        if (Outcome o = validateRef(op.target); !o.good()) return o;
        const auto& steps = op.target.steps;
        if (!steps.empty() &&
            (steps.back().kind == RefStep::Kind::Class || steps.back().kind == RefStep::Kind::Component)) {
            const ClassInfo* info = ClassInfo::find(std::string_view(steps.back().name));
            if (info && !info->op(op.op)) return Outcome::unusable("an operation of " + info->name, jsonQuoted(op.op));
        }
        return Outcome::ok();
    }

    Outcome validate(const Command& command) {
        return std::visit(
            [&](const auto& c) -> Outcome {
                using T = std::decay_t<decltype(c)>;
                if constexpr (std::is_same_v<T, Tap>)
                    return validateRef(c.button);
                else if constexpr (std::is_same_v<T, Slide>)
                    return validateRef(c.slider);
                else if constexpr (std::is_same_v<T, SetField>)
                    return validateRef(c.field);
                else if constexpr (std::is_same_v<T, Touch>)
                    return validateRef(c.trigger);
                else if constexpr (std::is_same_v<T, Move>)
                    return validateRef(c.object);
                else if constexpr (std::is_same_v<T, Expect>)
                    return validateRef(c.what.ref);
                else if constexpr (std::is_same_v<T, Until>)
                    return validateRef(c.condition.ref);
                else if constexpr (std::is_same_v<T, Call>)
                    return validateOp(c.op);
                else if constexpr (std::is_same_v<T, TapOp>) {
                    Outcome problem;
                    const ClassInfo* info = knownClass(c.className, problem);
                    if (!info) return problem;
                    if (!info->op(c.op)) return Outcome::unusable("an operation of " + info->name, jsonQuoted(c.op));
                    return Outcome::ok();
                } else
                    return Outcome::ok();
            },
            command.body);
    }

    // ---- references ---------------------------------------------------------------------

    Found resolve(const RefPath& ref, std::size_t stepCount) {
        Found found;
        Object* at = nullptr;
        Scene& scene = engine_.scene();
        for (std::size_t i = 0; i < stepCount && i < ref.steps.size(); ++i) {
            const RefStep& step = ref.steps[i];
            switch (step.kind) {
                case RefStep::Kind::Class: {
                    const ClassInfo* info = knownClass(step.name, found.problem);
                    if (!info) return found;
                    scene.forEachObject([&](SceneObject& o) {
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
                        return missing(found, "no root object " + jsonQuoted(step.name) + " in the scene " +
                                                  jsonQuoted(scene.name()));
                    break;
                case RefStep::Kind::ChildIndex:
                case RefStep::Kind::ChildName: {
                    SceneObject* parent = objectOf(at);
                    SceneObject* child = nullptr;
                    if (step.kind == RefStep::Kind::ChildIndex) {
                        if (static_cast<std::size_t>(step.index) < parent->childCount())
                            child = parent->children()[static_cast<std::size_t>(step.index)];
                        if (!child)
                            return missing(found, "no child #" + std::to_string(step.index) + " of " + parent->path() +
                                                      ", which has " + std::to_string(parent->childCount()));
                    } else {
                        child = parent->findChild(step.name);
                        if (!child)
                            return missing(found, "no child " + jsonQuoted(step.name) + " of " + parent->path());
                    }
                    at = child;
                    break;
                }
                case RefStep::Kind::Component: {
                    const ClassInfo* info = knownClass(step.name, found.problem);
                    if (!info) return found;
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
                case RefStep::Kind::Field: {
                    auto* component = dynamic_cast<Component*>(at);
                    if (!component) {
                        found.problem =
                            Outcome::unusable("a component before ." + step.name + " (say REF:Type." + step.name + ")",
                                              "the object " + describe(at));
                        return found;
                    }
                    const ClassInfo* info = component->classInfo();
                    const FieldInfo* f = info ? info->field(step.name) : nullptr;
                    if (!f) {
                        found.problem =
                            Outcome::unusable("a field of " + component->className(), jsonQuoted(step.name));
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
                    if (f->isList && step.index >= f->size(*component))
                        return missing(found, "no entry " + std::to_string(step.index) + " in " + info->name + "." +
                                                  f->name + ", which has " + std::to_string(f->size(*component)));
                    Object* target = f->getRef(*component, step.index);
                    if (!target)
                        return missing(found, info->name + "." + step.name +
                                                  (step.index >= 0 ? "[" + std::to_string(step.index) + "]" : "") +
                                                  " on " + component->object().path() + " refers to nothing");
                    at = target;
                    break;
                }
            }
        }
        found.object = at;
        if (!at) found.problem = Outcome::fail("nothing");
        return found;
    }
    Found resolve(const RefPath& ref) { return resolve(ref, ref.steps.size()); }

    static Found missing(Found& found, std::string why) {
        found.object = nullptr;
        found.problem = Outcome::fail(std::move(why));
        return found;
    }

    // The component a command takes: REF itself, or the one component of the kind on its object.
    Found widget(const RefPath& ref, WidgetKind kind) {
        if (std::string why = unavailable(kind); !why.empty())
            return {nullptr, Outcome::unusable(widgetKindName(kind) + std::string(" widgets"), why)};
        Found found = resolve(ref);
        if (!found.good()) return found;
        if (auto* c = dynamic_cast<Component*>(found.object); c && isWidget(*c, kind)) return found;
        SceneObject* object = objectOf(found.object);
        Component* only = nullptr;
        int count = 0;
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

    // A component named by REF; an object counts when it carries exactly one component.
    Found component(const RefPath& ref) {
        Found found = resolve(ref);
        if (!found.good() || dynamic_cast<Component*>(found.object)) return found;
        auto* object = static_cast<SceneObject*>(found.object);
        if (object->components().size() == 1) return {object->components()[0].get(), {}};
        return {nullptr, Outcome::unusable("a component (say REF:Type)",
                                           "the object " + object->path() + " with " +
                                               std::to_string(object->components().size()) + " components")};
    }

    struct FieldTarget {
        Component* component = nullptr;
        const FieldInfo* field = nullptr;
        int index = -1;
        Scalar kind = Scalar::None;
        Outcome problem;
    };

    FieldTarget fieldTarget(const RefPath& ref) {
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
        t.index = last.index;
        if (t.index >= 0 && t.index >= t.field->size(*t.component)) {
            t.problem = Outcome::fail("no entry " + std::to_string(t.index) + " in " + info->name + "." + last.name +
                                      ", which has " + std::to_string(t.field->size(*t.component)));
            return t;
        }
        return t;
    }

    // ---- expectations -------------------------------------------------------------------

    Outcome check(const Expectation& e) {
        switch (e.kind) {
            case ExpectKind::Active:
            case ExpectKind::Inactive: {
                Found f = resolve(e.ref);
                if (!f.good()) return f.problem;
                SceneObject* o = objectOf(f.object);
                bool want = e.kind == ExpectKind::Active;
                if (o->activeInHierarchy() == want) return Outcome::ok();
                return Outcome::fail(o->activeSelf() ? (want ? "inactive (a parent is inactive)" : "active")
                                                     : "inactive");
            }
            case ExpectKind::Text: {
                Found f = widget(e.ref, WidgetKind::Text);
                if (!f.good()) return f.problem;
                std::string text = labelText(*static_cast<Component*>(f.object));
                return text == e.name ? Outcome::ok() : Outcome::fail(jsonQuoted(text));
            }
            case ExpectKind::Fill: return numberOf(e, WidgetKind::Image, [](Component& c) { return imageFill(c); });
            case ExpectKind::Value: return numberOf(e, WidgetKind::Slider, [](Component& c) { return sliderValue(c); });
            case ExpectKind::Volume:
                return numberOf(e, WidgetKind::AudioSource, [](Component& c) { return audioVolume(c); });
            case ExpectKind::Interactable:
            case ExpectKind::NotInteractable: {
                Found f = widget(e.ref, WidgetKind::Button);
                if (!f.good()) return f.problem;
                bool is = buttonInteractable(*static_cast<Component*>(f.object));
                if (is == (e.kind == ExpectKind::Interactable)) return Outcome::ok();
                return Outcome::fail(is ? "interactable" : "not interactable");
            }
            case ExpectKind::Enabled:
            case ExpectKind::Disabled: {
                Found f = component(e.ref);
                if (!f.good()) return f.problem;
                bool is = static_cast<Component*>(f.object)->enabled();
                if (is == (e.kind == ExpectKind::Enabled)) return Outcome::ok();
                return Outcome::fail(is ? "enabled" : "disabled");
            }
            case ExpectKind::Pref: {
                auto v = prefs_.find(e.name);
                if (!v) return Outcome::fail("no pref " + jsonQuoted(e.name));
                return near(v->number(), e.number, 1e-4) ? Outcome::ok() : Outcome::fail(prefText(*v));
            }
            case ExpectKind::NoPref: {
                auto v = prefs_.find(e.name);
                return v ? Outcome::fail(prefText(*v)) : Outcome::ok();
            }
            case ExpectKind::Scene:
                return engine_.scene().name() == e.name ? Outcome::ok()
                                                        : Outcome::fail("scene " + jsonQuoted(engine_.scene().name()));
            case ExpectKind::TimeScale: {
                double scale = engine_.time().timeScale();
                return near(scale, e.number, 1e-4) ? Outcome::ok() : Outcome::fail(num(scale));
            }
            case ExpectKind::Field: {
                FieldTarget t = fieldTarget(e.ref);
                if (!t.problem.good()) return t.problem;
                auto want = toScalar(e.value, t.kind);
                if (!want)
                    return Outcome::unusable(std::string(scalarName(t.kind)) + " for " + e.ref.text,
                                             jsonQuoted(e.value.text));
                auto have = t.field->getScalar(*t.component, t.index);
                if (!have) return Outcome::fail("nothing");
                return scalarEqual(*have, *want) ? Outcome::ok() : Outcome::fail(scalarText(*have));
            }
            case ExpectKind::Level: {
                int level = GlobalScripts::CurrLevelIndex;
                return level == static_cast<int>(e.number) ? Outcome::ok() : Outcome::fail(std::to_string(level));
            }
            case ExpectKind::Event:
            case ExpectKind::NoEvent: {
                if (std::string why = analyticsUnavailable(engine_); !why.empty()) return Outcome::unusable("", why);
                int n = analyticsCount(engine_, e.name);
                bool holds = e.kind == ExpectKind::NoEvent ? n == 0 : e.count ? n == *e.count : n >= 1;
                return holds ? Outcome::ok() : Outcome::fail(std::to_string(n) + (n == 1 ? " event" : " events"));
            }
            case ExpectKind::Interstitials: {
                if (std::string why = advertsUnavailable(engine_); !why.empty()) return Outcome::unusable("", why);
                int n = interstitialCount(engine_);
                return n == e.count.value_or(0) ? Outcome::ok() : Outcome::fail(std::to_string(n));
            }
            case ExpectKind::Log:
                return capture_.contains(e.name)
                           ? Outcome::ok()
                           : Outcome::fail("none among " + std::to_string(capture_.lines().size()) + " log lines");
            case ExpectKind::Param: {
                Found f = widget(e.ref, WidgetKind::Animator);
                if (!f.good()) return f.problem;
                auto v = animatorParameter(*static_cast<Component*>(f.object), e.name);
                if (!v) return Outcome::fail("no parameter " + jsonQuoted(e.name));
                double want = e.value.text == "true"    ? 1
                              : e.value.text == "false" ? 0
                                                        : wordNumber(e.value).value_or(0);
                return near(*v, want, 1e-4) ? Outcome::ok() : Outcome::fail(num(*v));
            }
            case ExpectKind::Position: {
                Found f = resolve(e.ref);
                if (!f.good()) return f.problem;
                Vec3 p = objectOf(f.object)->transform().position();
                bool holds = near(p.x, e.position.x, e.tolerance) && near(p.y, e.position.y, e.tolerance) &&
                             near(p.z, e.position.z, e.tolerance);
                return holds ? Outcome::ok() : Outcome::fail(vecText(p));
            }
        }
        return Outcome::unusable("a known expectation", e.clause);
    }

    template <typename Read>
    Outcome numberOf(const Expectation& e, WidgetKind kind, Read read) {
        Found f = widget(e.ref, kind);
        if (!f.good()) return f.problem;
        double v = read(*static_cast<Component*>(f.object));
        return near(v, e.number, 1e-4) ? Outcome::ok() : Outcome::fail(num(v));
    }

    // ---- commands -----------------------------------------------------------------------

    Outcome exec(const PrefsClear&) {
        prefs_.clear();
        return Outcome::ok();
    }
    Outcome exec(const PrefsSet& c) {
        prefs_.set(c.key, c.value);
        return Outcome::ok();
    }
    Outcome exec(const SetLevel& c) {
        GlobalScripts::CurrLevelIndex = c.index;
        return Outcome::ok();
    }
    Outcome exec(const SetSeed& c) {
        engine_.random().setSeed(c.seed);
        return Outcome::ok();
    }
    Outcome exec(const Start& c) {
        const ContentLibrary* library = engine_.service<const ContentLibrary>();
        if (!library) return Outcome::unusable("content to load scenes from", "none installed");
        const auto& list = library->buildList();
        std::string name = c.scene.value_or(list.empty() ? std::string() : list.front().name);
        int index = -1;
        for (std::size_t i = 0; i < list.size(); ++i)
            if (list[i].name == name) index = static_cast<int>(i);
        if (index < 0) return Outcome::unusable("a scene of the build list", jsonQuoted(name));
        ContentErrors errors;
        auto scene = library->buildScene(engine_, name, index, errors);
        if (!scene) {
            std::string got = std::to_string(errors.size()) + (errors.size() == 1 ? " problem" : " problems");
            for (const auto& err : errors.all()) got += "\n  " + err.str();
            return Outcome::unusable("a usable scene " + jsonQuoted(name), got);
        }
        engine_.activateScene(std::move(scene));
        return Outcome::ok();
    }
    Outcome exec(const Forget&) {
        capture_.clear();
        forgetServiceRecords(engine_);
        return Outcome::ok();
    }
    Outcome exec(const Frames& c) {
        for (int i = 0; i < c.count; ++i) engine_.runFrame();
        return Outcome::ok();
    }
    Outcome exec(const Wait& c) {
        const double end = engine_.time().realTime() + c.seconds;
        while (engine_.time().realTime() < end - kTimeEpsilon) engine_.runFrame();
        return Outcome::ok();
    }
    Outcome exec(const Until& c) {
        const double deadline = engine_.time().realTime() + c.within;
        for (;;) {
            Outcome o = check(c.condition);
            if (o.good() || o.code == kScenarioUnusable) return o.orExpect(c.condition.clause);
            if (engine_.time().realTime() >= deadline - kTimeEpsilon)
                return o.orExpect(c.condition.clause + " within " + num(c.within) + " s");
            engine_.runFrame();
        }
    }
    Outcome exec(const Tap& c) {
        Found f = widget(c.button, WidgetKind::Button);
        if (!f.good()) return f.problem.orExpect("a button to tap at " + c.button.text);
        auto& button = *static_cast<Component*>(f.object);
        const std::string what = "a tappable button at " + c.button.text;
        if (!button.object().activeInHierarchy())
            return Outcome::fail(button.object().path() + ", inactive").orExpect(what);
        if (!button.enabled()) return Outcome::fail(button.object().path() + ", its Button disabled").orExpect(what);
        if (!buttonInteractable(button))
            return Outcome::fail(button.object().path() + ", not interactable").orExpect(what);
        if (!clickButton(button))
            return Outcome::fail(button.object().path() + ", which refused the click").orExpect(what);
        return Outcome::ok();
    }
    Outcome exec(const TapOp& c) {
        if (std::string why = unavailable(WidgetKind::Button); !why.empty())
            return Outcome::unusable("Button widgets", why);
        std::vector<Component*> buttons;
        engine_.scene().forEachObject([&](SceneObject& o) {
            if (o.destroyPending() || !o.activeInHierarchy()) return;
            for (const auto& comp : o.components()) {
                if (comp->destroyPending() || !comp->enabled() || !isWidget(*comp, WidgetKind::Button)) continue;
                const BindingList* bindings = buttonBindings(*comp);
                if (buttonInteractable(*comp) && bindings && bindings->includes(c.className, c.op))
                    buttons.push_back(comp.get());
            }
        });
        const std::string what = "one active interactable button bound to " + c.className + "." + c.op;
        if (buttons.empty()) return Outcome::fail("none").orExpect(what);
        if (buttons.size() > 1) {
            std::string got = std::to_string(buttons.size()) + ":";
            for (Component* b : buttons) got += " " + b->object().path();
            return Outcome::fail(got).orExpect(what);
        }
        if (!clickButton(*buttons[0]))
            return Outcome::fail(buttons[0]->object().path() + ", which refused the click").orExpect(what);
        return Outcome::ok();
    }
    Outcome exec(const Slide& c) {
        Found f = widget(c.slider, WidgetKind::Slider);
        if (!f.good()) return f.problem.orExpect("a slider at " + c.slider.text);
        slideTo(*static_cast<Component*>(f.object), static_cast<float>(c.value));
        return Outcome::ok();
    }
    Outcome exec(const Call& c) {
        const std::string what = "a component with the operation " + c.op.op + " at " + c.op.target.text;
        Found f = resolve(c.op.target);
        if (!f.good()) return f.problem.orExpect(what);
        Component* target = dynamic_cast<Component*>(f.object);
        const OpInfo* op = nullptr;
        if (target) {
            op = target->classInfo() ? target->classInfo()->op(c.op.op) : nullptr;
            if (!op) return Outcome::unusable("an operation of " + target->className(), jsonQuoted(c.op.op));
        } else {
            SceneObject* object = objectOf(f.object);
            for (const auto& comp : object->components()) {
                const OpInfo* o = comp->classInfo() ? comp->classInfo()->op(c.op.op) : nullptr;
                if (!o || comp->destroyPending()) continue;
                if (op)
                    return Outcome::unusable(
                        "one component with " + c.op.op + " on " + object->path() + " (say REF:Type)", "several");
                op = o;
                target = comp.get();
            }
            if (!op) return Outcome::unusable(what, "none on " + object->path());
        }
        Arg arg;
        if (op->arg == ArgKind::None) {
            if (c.arg) return Outcome::unusable(c.op.op + " without an argument", jsonQuoted(c.arg->text));
        } else {
            if (!c.arg)
                return Outcome::unusable(std::string(argKindName(op->arg)) + " argument for " + c.op.op, "none");
            auto a = toArg(*c.arg, op->arg);
            if (!a)
                return Outcome::unusable(std::string(argKindName(op->arg)) + " argument for " + c.op.op,
                                         jsonQuoted(c.arg->text));
            arg = *a;
        }
        op->call(*target, arg);
        return Outcome::ok();
    }
    Outcome exec(const SetField& c) {
        FieldTarget t = fieldTarget(c.field);
        if (!t.problem.good()) return t.problem.orExpect("a field to set at " + c.field.text);
        auto value = toScalar(c.value, t.kind);
        if (!value)
            return Outcome::unusable(std::string(scalarName(t.kind)) + " for " + c.field.text,
                                     jsonQuoted(c.value.text));
        if (!t.field->setScalar(*t.component, t.index, *value))
            return Outcome::unusable("a field that takes " + scalarText(*value), c.field.text);
        return Outcome::ok();
    }
    Outcome exec(const Touch& c) {
        Found f = resolve(c.trigger);
        if (!f.good()) return f.problem.orExpect("a trigger at " + c.trigger.text);
        std::string why;
        if (!touchTrigger(engine_, *objectOf(f.object), c.tag, c.entering, why)) return Outcome::unusable("", why);
        return Outcome::ok();
    }
    Outcome exec(const Move& c) {
        Found f = resolve(c.object);
        if (!f.good()) return f.problem.orExpect("an object to move at " + c.object.text);
        objectOf(f.object)->transform().setPosition(c.position);
        return Outcome::ok();
    }
    Outcome exec(const Key& c) {
        engine_.input().setKey(c.code, c.down);
        return Outcome::ok();
    }
    Outcome exec(const Expect& c) {
        Outcome o = check(c.what);
        return o.orExpect(c.what.clause);
    }

    Engine& engine_;
    PrefStore& prefs_;
    std::ostream* trace_;
    const Script& script_;
    LogCapture capture_{true};
};

ScenarioRunner::ScenarioRunner(Engine& engine, PrefStore& prefs) : engine_(engine), prefs_(prefs) {}
ScenarioRunner::~ScenarioRunner() = default;

ScenarioResult ScenarioRunner::run(const Script& script) {
    Run run(*this, script);
    return run.go();
}

// ---- the program --------------------------------------------------------------------------

int runScenarioFile(const ScenarioOptions& options) { return runScenarioFile(options, std::cout, std::cerr); }

int runScenarioFile(const ScenarioOptions& options, std::ostream& out, std::ostream& err) {
    ParseResult parsed = parseScriptFile(options.script);
    if (!parsed.ok()) {
        for (const auto& e : parsed.errors) err << e.str() << '\n';
        return kScenarioUnusable;
    }
    if (!(options.fps > 0) || !std::isfinite(options.fps)) {
        err << options.script << ": expected --fps above 0, got " << num(options.fps) << '\n';
        return kScenarioUnusable;
    }
    // The trace is checked first: a refused one leaves everything as it was, the store too.
    std::unique_ptr<TraceFile> trace;
    if (options.trace) {
        std::vector<std::filesystem::path> keep = {options.script};
        if (options.prefs)
            for (auto& file : SqlitePrefStore::filesOf(*options.prefs)) keep.push_back(std::move(file));
        std::string why;
        if (!(trace = TraceFile::create(*options.trace, keep, why))) {
            err << options.script << ": " << why << '\n';
            return kScenarioUnusable;
        }
    }
    // A scripted run never touches the player's files unless told: its store is the one it names
    // or a fresh one in memory, and its events stay in memory.
    GameHostSettings settings;
    settings.contentRoot = options.contentRoot;
    settings.prefsFile = options.prefs;
    settings.fps = options.fps;
    settings.seed = options.seed;
    GameHostOpening opening = GameHost::open(settings);
    if (!opening.host && !opening.storeRefusal.empty()) {
        err << options.script << ": " << opening.storeRefusal << '\n';
        return kScenarioUnusable;
    }
    if (!opening.host) {
        const std::filesystem::path root =
            options.contentRoot.empty() ? ContentLibrary::defaultRoot() : options.contentRoot;
        const ContentErrors& contentErrors = opening.contentErrors;
        err << options.script << ": expected usable content in " << root.string() << ", got " << contentErrors.size()
            << (contentErrors.size() == 1 ? " problem" : " problems") << '\n'
            << contentErrors.str();
        return kScenarioUnusable;
    }
    ScenarioResult result;
    {
        ScenarioRunner runner(opening.host->engine(), opening.host->prefs());
        runner.setTrace(trace ? &trace->stream() : nullptr);
        result = runner.run(parsed.script);
    }
    opening.host.reset();  // the store's last commit, before the verdict
    std::string traceProblem;
    const bool traced = !trace || trace->finish(traceProblem);
    if (result.exitCode != kScenarioPassed) {
        err << result.message << '\n';
    } else if (traced) {
        out << options.script << ": passed, " << result.commandsRun
            << (result.commandsRun == 1 ? " command" : " commands") << '\n';
    }
    if (!traced) {
        err << options.script << ": " << traceProblem << '\n';
        if (result.exitCode == kScenarioPassed) return kScenarioUnusable;
    }
    return result.exitCode;
}

}  // namespace cb
