// The one place where the scenario runner meets widgets, services and physics.
//
// Not wired yet: trigger touches (they need the physics layer's collider components), so
// `enter` / `exit` stop a run with exit 2 instead of passing by accident.
#include "app/scenario/ScenarioWiring.h"

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/services/Adverts.h"
#include "platform/services/Analytics.h"
#include "platform/timeline/CutScene.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace cb::scenario {

namespace {

// The widget itself, or null (and one line) when the runner handed over something else.
template <typename W, typename C> auto* as(C& c, const char* kind) {
    // dynamic_cast cannot drop const, so the target type takes its constness from C: a const
    // component gives a const widget. Classes derived from W pass as well.
    auto* w = dynamic_cast<std::conditional_t<std::is_const_v<C>, const W, W>*>(&c);
    if (!w) Log::warning("scenario: ", c.object().path(), ":", c.className(), " is not a ", kind);
    return w;
}

}  // namespace

// The switch has no default, so a compiler can warn when a new kind is left out; "?" is reached
// only by a value outside the enum.
const char* widgetKindName(WidgetKind kind) {
    switch (kind) {
        case WidgetKind::Text: return "Text";
        case WidgetKind::Image: return "Image";
        case WidgetKind::Button: return "Button";
        case WidgetKind::Slider: return "Slider";
        case WidgetKind::AudioSource: return "AudioSource";
        case WidgetKind::Animator: return "Animator";
        case WidgetKind::CutScene: return "CutScene";
    }
    return "?";
}

// Every kind is wired; a kind whose class leaves the build answers here with the reason.
std::string unavailable(WidgetKind /*kind*/) { return {}; }

// Tests by dynamic_cast, as the accessors do, so a component accepted here for a kind is also
// accepted by the accessor for that kind.
bool isWidget(const Component& c, WidgetKind kind) {
    switch (kind) {
        case WidgetKind::Text: return dynamic_cast<const Text*>(&c) != nullptr;
        case WidgetKind::Image: return dynamic_cast<const Image*>(&c) != nullptr;
        case WidgetKind::Button: return dynamic_cast<const Button*>(&c) != nullptr;
        case WidgetKind::Slider: return dynamic_cast<const Slider*>(&c) != nullptr;
        case WidgetKind::AudioSource: return dynamic_cast<const AudioSource*>(&c) != nullptr;
        case WidgetKind::Animator: return dynamic_cast<const Animator*>(&c) != nullptr;
        case WidgetKind::CutScene: return dynamic_cast<const CutScene*>(&c) != nullptr;
    }
    return false;
}

std::string labelText(const Component& c) {
    // A component of another class gives null here and has been logged already; the empty text
    // keeps the caller going.
    const Text* t = as<Text>(c, "Text");
    return t ? t->text() : std::string();
}
float imageFill(const Component& c) {
    const Image* i = as<Image>(c, "Image");
    return i ? i->fillAmount() : 0.0f;
}

bool cutSceneEnded(const Component& c) {
    const CutScene* cut = as<CutScene>(c, "CutScene");
    // The null test comes first, so a component that is not a CutScene counts as not ended.
    return cut && cut->finished();
}
bool buttonInteractable(const Component& c) {
    const Button* b = as<Button>(c, "Button");
    return b && b->interactable();
}
bool clickButton(Component& c) {
    Button* b = as<Button>(c, "Button");
    // False has two causes: the component is not a Button, which logs a line, or click() itself
    // returned false.
    return b && b->click();
}
const BindingList* buttonBindings(const Component& c) {
    const Button* b = as<Button>(c, "Button");
    // Hands out the address of the button's own list, not a copy, so it must not be used after the
    // button is gone.
    return b ? &b->onClick() : nullptr;
}
float sliderValue(const Component& c) {
    const Slider* s = as<Slider>(c, "Slider");
    return s ? s->value() : 0.0f;
}
void slideTo(Component& c, float value) {
    // Without a Slider nothing is set, and the warning from `as` is the only sign of it.
    if (Slider* s = as<Slider>(c, "Slider")) s->setValue(value);
}
float audioVolume(const Component& c) {
    const AudioSource* a = as<AudioSource>(c, "AudioSource");
    return a ? a->volume() : 0.0f;
}
// Checks in order that there is an animator, a graph and a parameter of that name, and only then
// picks the getter by the parameter's declared type. Any missing link gives nullopt, so "no such
// parameter" stays apart from a value of 0.
std::optional<double> animatorParameter(const Component& c, std::string_view name) {
    const Animator* a = as<Animator>(c, "Animator");
    // hasGraph() must come before graph() is used, because the pointer is dereferenced on the next
    // lines.
    if (!a || !a->hasGraph()) return std::nullopt;
    const auto& graph = a->stateMachine().graph();
    auto index = graph->findParameter(name);
    // The range test guards the indexing into parameters() just below.
    if (!index || *index >= graph->parameters().size()) return std::nullopt;
    // Every type is widened to double so that callers compare one kind of number; a bool or
    // trigger that is set reads as 1.0, otherwise 0.0.
    switch (graph->parameters()[*index].type) {
        case AnimationParameterType::Float: return a->getFloat(name);
        case AnimationParameterType::Int: return a->getInteger(name);
        case AnimationParameterType::Bool:
        case AnimationParameterType::Trigger: return a->getBool(name) ? 1.0 : 0.0;
    }
    return std::nullopt;
}

// ---- services ---------------------------------------------------------------------------------

std::string analyticsUnavailable(Engine& engine) {
    // An empty string means the service is there, so callers test for empty rather than for a
    // flag.
    return engine.service<Analytics>() ? std::string() : "no analytics service in this run";
}
int analyticsCount(Engine& engine, std::string_view eventName) {
    const Analytics* a = engine.service<Analytics>();
    // A missing service also counts as 0; only analyticsUnavailable tells that apart from an event
    // that was never recorded.
    return a ? static_cast<int>(a->count(eventName)) : 0;
}
int analyticsTotal(Engine& engine) {
    const Analytics* a = engine.service<Analytics>();
    // count() without a name gives the total, with the same 0 when there is no service.
    return a ? static_cast<int>(a->count()) : 0;
}
std::string advertsUnavailable(Engine& engine) {
    return engine.service<Adverts>() ? std::string() : "no adverts service in this run";
}
int interstitialCount(Engine& engine) {
    const Adverts* a = engine.service<Adverts>();
    // As with analytics, 0 may mean no service, so ask advertsUnavailable first.
    return a ? static_cast<int>(a->count()) : 0;
}
void forgetServiceRecords(Engine& engine) {
    // The two services are looked up separately, so a run with only one of them still has that one
    // cleared.
    if (Analytics* a = engine.service<Analytics>()) a->forget();
    if (Adverts* a = engine.service<Adverts>()) a->forget();
}

// ---- physics ----------------------------------------------------------------------------------

bool touchTrigger(Engine& engine, SceneObject& trigger, const std::string& tag, bool entering, std::string& why) {
    // The trigger volume itself: a trigger collider on the object, or failing that any collider.
    Collider* volume = nullptr;
    // Prefers the first trigger collider and stops there. With a plain collider followed by a
    // trigger collider, the second one wins; with two plain ones, the first is kept.
    for (const auto& c : trigger.components()) {
        auto* collider = dynamic_cast<Collider*>(c.get());
        if (!collider) continue;
        if (collider->trigger()) {
            volume = collider;
            break;
        }
        // Remembers only the first plain collider as a fallback, while the search for a trigger
        // goes on.
        if (!volume) volume = collider;
    }
    // Checked before physics is touched, so a failed call leaves no probe behind. `why` is written
    // only on this path.
    if (!volume) {
        why = trigger.path() + " has no collider";
        return false;
    }
    auto& physics = PhysicsSystem::of(engine);
    if (entering) physics.probeEnter(*volume, tag);
    else physics.probeExit(*volume, tag);
    // True means that the probe was requested, not that a touch has already been reported.
    return true;
}

}  // namespace cb::scenario
