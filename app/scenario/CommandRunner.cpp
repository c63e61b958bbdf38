/*
 * Carries out parsed script commands against a live engine. A command's type picks both its check
 * in `validate` and its `exec` overload. Commands that name something in the scene look it up when
 * they run, and hand back the resolver's own problem when it is not found. Results come back as an
 * Outcome: broadly, `unusable` means the script asks for something that makes no sense, and `fail`
 * means the game's present state does not allow it. Effects are applied directly between frames,
 * so code that works by frames meets them once a later command lets time move.
 */
#include "app/scenario/CommandRunner.h"

#include <vector>

#include "app/RunRules.h"

#include "mission/GlobalScripts.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Input.h"
#include "platform/core/Log.h"
#include "platform/core/PrefStore.h"
#include "platform/core/SceneAssembly.h"

namespace cb::scenario {

namespace {

constexpr double kTimeEpsilon = 1e-9;  // absorbs the rounding of summed frame deltas

}  // namespace

// The branch is chosen at compile time from the command's type. A type not named here reaches the
// last `else` and passes, so a new command that carries a reference needs its own branch to be
// checked ahead of the run.
Outcome CommandRunner::validate(const Command& command) const {
    return std::visit(
        [&](const auto& c) -> Outcome {
            using T = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<T, Tap>) return refs_.validateRef(c.button);
            else if constexpr (std::is_same_v<T, Slide>) return refs_.validateRef(c.slider);
            else if constexpr (std::is_same_v<T, SetField>) return refs_.validateRef(c.field);
            else if constexpr (std::is_same_v<T, Touch>) return refs_.validateRef(c.trigger);
            else if constexpr (std::is_same_v<T, Move> || std::is_same_v<T, Activate>)
                return refs_.validateRef(c.object);
            else if constexpr (std::is_same_v<T, Expect>) return refs_.validateRef(c.what.ref);
            else if constexpr (std::is_same_v<T, Until>) return refs_.validateRef(c.condition.ref);
            else if constexpr (std::is_same_v<T, Call>) return refs_.validateOp(c.op);
            else if constexpr (std::is_same_v<T, Frames>) {
                // The limit on frames depends on the rate, which is worked back from the engine's
                // present delta: 0.02 s gives 50 frames a second. An empty answer from
                // `framesProblem` means the count is accepted.
                const double fps = 1.0 / engine_.settings().frameDelta;
                if (std::string expected = run_rules::framesProblem(c.count, fps); !expected.empty())
                    return Outcome::unusable("the number of frames " + expected, std::to_string(c.count));
                return Outcome::ok();
            } else if constexpr (std::is_same_v<T, WalkTo> || std::is_same_v<T, DriveTo> || std::is_same_v<T, Fight> ||
                                 std::is_same_v<T, Shoot>)
                return refs_.validateRef(c.target);
            else if constexpr (std::is_same_v<T, TapOp>) {
                // The component is optional, the class and the operation are not. The class has to
                // be found first because the operation is looked up on it.
                if (c.component)
                    if (Outcome o = refs_.validateRef(*c.component); !o.good()) return o;
                const ClassInfo* info = ClassInfo::find(std::string_view(c.className));
                if (!info) return Outcome::unusable("a registered class", jsonQuoted(c.className));
                if (!info->op(c.op)) return Outcome::unusable("an operation of " + info->name, jsonQuoted(c.op));
                return Outcome::ok();
            } else return Outcome::ok();
        },
        command.body);
}

// `std::visit` needs an `exec` that accepts each type of body, so a command added to the variant
// without one stops the build here, whereas `validate` would let it through.
Outcome CommandRunner::run(const Command& command) {
    return std::visit([&](const auto& body) { return exec(body); }, command.body);
}

Outcome CommandRunner::exec(const PrefsClear&) {
    prefs_.clear();
    return Outcome::ok();
}

Outcome CommandRunner::exec(const PrefsSet& c) {
    prefs_.set(c.key, c.value);
    return Outcome::ok();
}

// The index is a static, owned by no engine or scene, so replacing the scene does not by itself
// reset it. The level expectation reads the same variable.
Outcome CommandRunner::exec(const SetLevel& c) {
    GlobalScripts::CurrLevelIndex = c.index;
    return Outcome::ok();
}

Outcome CommandRunner::exec(const SetSeed& c) {
    engine_.random().setSeed(c.seed);
    return Outcome::ok();
}

Outcome CommandRunner::exec(const SetFps& c) {
    // Already the engine's rate when the program made the engine; an engine made elsewhere
    // takes it from here on.
    engine_.setFrameDelta(1.0 / c.fps);
    return Outcome::ok();
}

// With no scene named, the first of the build list is taken. An empty list leaves the name empty
// and the index at -1, which ends as unusable just as an unknown name does.
Outcome CommandRunner::exec(const Start& c) {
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
    // A failed build returns here, before the pending load is dropped and before any other scene
    // is activated. Each content error goes on a line of its own in the message.
    if (!scene) {
        std::string got = std::to_string(errors.size()) + (errors.size() == 1 ? " problem" : " problems");
        for (const auto& err : errors.all()) got += "\n  " + err.str();
        return Outcome::unusable("a usable scene " + jsonQuoted(name), got);
    }
    // A load the scene before asked for would otherwise replace this one at the end of the
    // next frame.
    engine_.scenes().dropPending();
    SceneAssembly::activateScene(engine_, std::move(scene));
    return Outcome::ok();
}

Outcome CommandRunner::exec(const Forget&) {
    log_.clear();
    forgetServiceRecords(engine_);
    return Outcome::ok();
}

Outcome CommandRunner::exec(const Frames& c) {
    for (int i = 0; i < c.count; ++i) engine_.runFrame();
    return Outcome::ok();
}

Outcome CommandRunner::exec(const Wait& c) {
    // Runs whole frames until the end is reached, so a wait that is no multiple of the delta is
    // rounded up: at 50 frames a second, 0.1 s takes 5 frames and 0.11 s takes 6. The epsilon
    // matters in the first case, where five summed deltas may fall a hair short of 0.1 and would
    // cost a sixth frame. A wait of zero runs none.
    const double end = engine_.time().realTime() + c.seconds;
    while (engine_.time().realTime() < end - kTimeEpsilon) engine_.runFrame();
    return Outcome::ok();
}

// The condition is tested before the first frame, so one that already holds costs no time, and it
// is tested once more at the deadline before the command fails. With 1 s at 50 frames a second
// that makes up to 50 frames and 51 checks. An unusable condition ends the loop at once, since
// waiting cannot mend it.
Outcome CommandRunner::exec(const Until& c) {
    const double deadline = engine_.time().realTime() + c.within;
    for (;;) {
        Outcome o = checks_.check(c.condition);
        if (o.good() || o.code == kScenarioUnusable) return o.orExpect(c.condition.clause);
        if (engine_.time().realTime() >= deadline - kTimeEpsilon)
            return o.orExpect(c.condition.clause + " within " + num(c.within) + " s");
        engine_.runFrame();
    }
}

Outcome CommandRunner::exec(const TimeScale& c) {
    engine_.time().setTimeScale(static_cast<float>(c.scale));
    return Outcome::ok();
}

// The states that block a click are tested one by one before clicking, so the message names the
// first that applies: inactive, disabled, not interactable, and last a click that the button
// itself refused.
Outcome CommandRunner::exec(const Tap& c) {
    Found f = refs_.widget(c.button, WidgetKind::Button);
    if (!f.good()) return f.problem.orExpect("a button to tap at " + c.button.text);
    auto& button = *static_cast<Component*>(f.object);
    const std::string what = "a tappable button at " + c.button.text;
    if (!button.object().activeInHierarchy())
        return Outcome::fail(button.object().path() + ", inactive").orExpect(what);
    if (!button.enabled()) return Outcome::fail(button.object().path() + ", its Button disabled").orExpect(what);
    if (!buttonInteractable(button)) return Outcome::fail(button.object().path() + ", not interactable").orExpect(what);
    if (!clickButton(button)) return Outcome::fail(button.object().path() + ", which refused the click").orExpect(what);
    return Outcome::ok();
}

Outcome CommandRunner::exec(const TapOp& c) {
    if (std::string why = unavailable(WidgetKind::Button); !why.empty())
        return Outcome::unusable("Button widgets", why);
    const std::string what =
        "one active interactable button bound to " + (c.component ? c.component->text : c.className) + "." + c.op;
    // Narrowed to one component: only bindings whose target is that very component count.
    const Component* only = nullptr;
    if (c.component) {
        Found f = refs_.resolve(*c.component);
        if (!f.good()) return f.problem.orExpect(what);
        only = dynamic_cast<Component*>(f.object);
    }
    // With a component given, the binding must point at that very instance and name the operation.
    // Otherwise any binding to the class and operation counts, whichever instance it targets. A
    // binding may have no operation, hence the test of `b.op` before its name is read.
    auto boundHere = [&](const BindingList& bindings) {
        if (!only) return bindings.includes(c.className, c.op);
        for (const Binding& b : bindings.entries())
            if (b.target.get() == only && b.op && b.op->name == c.op) return true;
        return false;
    };
    // Matches are gathered first and clicked after the walk, because a click can run game code
    // that alters the objects being walked. Nothing runs between the two, so the plain pointers
    // stay good until then.
    std::vector<Component*> buttons;
    engine_.scene().forEachObject([&](SceneObject& o) {
        if (o.destroyPending() || !o.activeInHierarchy()) return;
        for (const auto& comp : o.components()) {
            if (comp->destroyPending() || !comp->enabled() || !isWidget(*comp, WidgetKind::Button)) continue;
            const BindingList* bindings = buttonBindings(*comp);
            if (buttonInteractable(*comp) && bindings && boundHere(*bindings)) buttons.push_back(comp.get());
        }
    });
    if (buttons.empty()) return Outcome::fail("none").orExpect(what);
    // Two matches are a failure and neither is clicked: picking the first would make the result
    // depend on the order of the scene. The message gives the count and each path, so the script
    // can name the button it means.
    if (buttons.size() > 1) {
        std::string got = std::to_string(buttons.size()) + ":";
        for (Component* b : buttons) got += " " + b->object().path();
        return Outcome::fail(got).orExpect(what);
    }
    if (!clickButton(*buttons[0]))
        return Outcome::fail(buttons[0]->object().path() + ", which refused the click").orExpect(what);
    return Outcome::ok();
}

Outcome CommandRunner::exec(const Slide& c) {
    Found f = refs_.widget(c.slider, WidgetKind::Slider);
    if (!f.good()) return f.problem.orExpect("a slider at " + c.slider.text);
    slideTo(*static_cast<Component*>(f.object), static_cast<float>(c.value));
    return Outcome::ok();
}

// The reference may lead to a component, which must have the operation itself, or to an object,
// whose components are then searched for it.
Outcome CommandRunner::exec(const Call& c) {
    const std::string what = "a component with the operation " + c.op.op + " at " + c.op.target.text;
    Found f = refs_.resolve(c.op.target);
    if (!f.good()) return f.problem.orExpect(what);
    Component* target = dynamic_cast<Component*>(f.object);
    const OpInfo* op = nullptr;
    if (target) {
        op = target->classInfo() ? target->classInfo()->op(c.op.op) : nullptr;
        if (!op) return Outcome::unusable("an operation of " + target->className(), jsonQuoted(c.op.op));
    } else {
        SceneObject* object = objectOf(f.object);
        // The search goes on after the first match so that a second one is noticed. Taking either
        // silently would tie the call to component order. Components about to be destroyed do not
        // count, so a dying one cannot make the call ambiguous.
        for (const auto& comp : object->components()) {
            const OpInfo* o = comp->classInfo() ? comp->classInfo()->op(c.op.op) : nullptr;
            if (!o || comp->destroyPending()) continue;
            if (op)
                return Outcome::unusable("one component with " + c.op.op + " on " + object->path() + " (say REF:Type)",
                                         "several");
            op = o;
            target = comp.get();
        }
        if (!op) return Outcome::unusable(what, "none on " + object->path());
    }
    Arg arg;
    // The operation's declaration decides about the argument: one given to an operation that takes
    // none is refused, as is one missing or of the wrong kind. Without an argument, the default
    // `Arg` is passed on.
    if (op->arg == ArgKind::None) {
        if (c.arg) return Outcome::unusable(c.op.op + " without an argument", jsonQuoted(c.arg->text));
    } else {
        if (!c.arg) return Outcome::unusable(std::string(argKindName(op->arg)) + " argument for " + c.op.op, "none");
        auto a = toArg(*c.arg, op->arg);
        if (!a)
            return Outcome::unusable(std::string(argKindName(op->arg)) + " argument for " + c.op.op,
                                     jsonQuoted(c.arg->text));
        arg = *a;
    }
    op->call(*target, arg);
    return Outcome::ok();
}

// The field is found first because its kind decides how the script's word is read. A word that
// does not convert and a value the field turns down are both unusable, with different messages.
Outcome CommandRunner::exec(const SetField& c) {
    FieldTarget t = refs_.fieldTarget(c.field);
    if (!t.problem.good()) return t.problem.orExpect("a field to set at " + c.field.text);
    auto value = toScalar(c.value, t.kind);
    if (!value)
        return Outcome::unusable(std::string(scalarName(t.kind)) + " for " + c.field.text, jsonQuoted(c.value.text));
    if (!t.field->setScalar(*t.component, t.index, *value))
        return Outcome::unusable("a field that takes " + scalarText(*value), c.field.text);
    return Outcome::ok();
}

Outcome CommandRunner::exec(const Touch& c) {
    Found f = refs_.resolve(c.trigger);
    if (!f.good()) return f.problem.orExpect("a trigger at " + c.trigger.text);
    std::string why;
    if (!touchTrigger(engine_, *objectOf(f.object), c.tag, c.entering, why)) return Outcome::unusable("", why);
    return Outcome::ok();
}

Outcome CommandRunner::exec(const Move& c) {
    Found f = refs_.resolve(c.object);
    if (!f.good()) return f.problem.orExpect("an object to move at " + c.object.text);
    objectOf(f.object)->transform().setPosition(c.position);
    return Outcome::ok();
}

Outcome CommandRunner::exec(const Key& c) {
    engine_.input().setKey(c.code, c.down);
    return Outcome::ok();
}

Outcome CommandRunner::exec(const Drag& c) {
    // As a window hands a finger over: a press where none is held, a move where one is.
    Input& input = engine_.input();
    // Lifting carries no coordinates of its own, so the release happens wherever the pointer last
    // was. `drag 10 20`, `drag 30 20`, `drag up` thus becomes a press, a move and a release.
    if (c.up) input.pointerRelease(input.pointerPosition());
    else if (input.pointerHeld()) input.pointerMove(c.at);
    else input.pointerPress(c.at);
    return Outcome::ok();
}

Outcome CommandRunner::exec(const Activate& c) {
    Found f = refs_.resolve(c.object);
    if (!f.good())
        return f.problem.orExpect("an object to " + std::string(c.active ? "activate" : "deactivate") + " at " +
                                  c.object.text);
    objectOf(f.object)->setActive(c.active);
    return Outcome::ok();
}

// Reached only when a `do` arrives here unexpanded. The overload must exist all the same, as `run`
// has to compile for this body too.
Outcome CommandRunner::exec(const Do& c) {
    return Outcome::unusable("the script that defines " + c.name, "a do without it");
}

// Judged once, against the state as it stands. `until` uses the same check but lets frames run
// between tries.
Outcome CommandRunner::exec(const Expect& c) {
    Outcome o = checks_.check(c.what);
    return o.orExpect(c.what.clause);
}

}  // namespace cb::scenario
