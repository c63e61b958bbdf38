/*
 * Plays an animation graph for a scene object by owning a state machine and feeding it frame time.
 * The graph is found by the controller's name on first use, through the accessor that playing and
 * ticking share; changing the controller forgets that result and looks again at once. Registration
 * also adds a check that compares the names in bindings with the graph's own triggers and states.
 */
#include "platform/anim/Animator.h"

#include "platform/content/Resources.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace cb {

const bool Animator::registered_ = registerClass<Animator>("Animator", [](auto& c) {
    c.field("controller", &Animator::controller_);
    c.field("speed", &Animator::speed_);
    c.op("setTrigger", &Animator::setTriggerOp);
    c.op("resetTrigger", &Animator::resetTriggerOp);
    c.op("play", &Animator::playOp);
    // A binding that names a trigger or a state names one of the graph's.
    c.checkBinding([](const Animator& a, const Binding& b, const std::string& where, CheckContext& ctx) {
        const auto* name = std::get_if<std::string>(&b.arg);
        if (!b.op || !name) return;
        const bool state = b.op->name == "play";
        if (!state && b.op->name != "setTrigger" && b.op->name != "resetTrigger") return;
        // The branches below depend on their order: the parameter list is indexed only once the
        // earlier tests have shown that the graph and the parameter exist.
        const auto& graph = a.stateMachine().graph();
        const std::string target = "\"" + a.object().path() + "\"";
        if (!graph)
            ctx.problem(where, "the Animator of " + target + " has no graph, so " + b.op->name + " \"" + *name +
                                   "\" does nothing");
        else if (state ? !graph->findState(*name) : !graph->findParameter(*name))
            ctx.problem(where, "the animation graph \"" + a.controller().name + "\" of " + target + " has no " +
                                   (state ? "state" : "trigger") + " \"" + *name + "\" for " + b.op->name);
        else if (!state && graph->parameters()[*graph->findParameter(*name)].type != AnimationParameterType::Trigger)
            ctx.problem(where, "the animation graph \"" + a.controller().name + "\" of " + target + " has \"" + *name +
                                   "\" as a " +
                                   animationParameterTypeName(graph->parameters()[*graph->findParameter(*name)].type) +
                                   ", not a trigger for " + b.op->name);
    });
});

AnimationStateMachine& Animator::machine() const {
    if (!resolved_) {
        // Set before the lookup, so a name without a graph is looked up and logged once, not on
        // every tick.
        resolved_ = true;
        const Resources* resources = Resources::of(engine());
        auto graph = resources && controller_ ? resources->animationGraph(controller_.name) : nullptr;
        if (controller_ && !graph)
            Log::debug("Animator ", object().path(), ": \"", controller_.name,
                       "\" is no animation graph; no animation");
        // A null graph is passed on too, so a controller that resolves to nothing also drops the
        // graph used before.
        machine_.setGraph(std::move(graph));
    }
    return machine_;
}

bool Animator::play(std::string_view state, float normalizedTime) {
    AnimationStateMachine& m = machine();
    return m.hasGraph() && m.play(state, normalizedTime);
}

void Animator::setController(ResourceRef controller) {
    controller_ = std::move(controller);
    resolved_ = false;
    machine();
}

void Animator::onTick() {
    // A zero or negative speed gives dt 0, which freezes the animation and never runs it
    // backwards. At speed 0.5, a 0.02 s frame advances it by 0.01 s.
    const float dt = engine().time().deltaTime() * (speed_ > 0.0f ? speed_ : 0.0f);
    if (dt > 0.0f) machine().update(dt);
}

}  // namespace cb
