/*
 * Connects a scene object's controller name to a state machine. Each access goes through
 * machine(), which finds the graph on first use, and onTick then advances it.
 */
#include "platform/anim/Animator.h"

#include "platform/content/Resources.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cb {

const bool Animator::registered_ = registerClass<Animator>("Animator", [](auto& c) {
    c.field("controller", &Animator::controller_);
    c.field("speed", &Animator::speed_);
    c.op("setTrigger", &Animator::setTriggerOp);
    c.op("resetTrigger", &Animator::resetTriggerOp);
    c.op("play", &Animator::playOp);
});

AnimationStateMachine& Animator::machine() const {
    if (!resolved_) {
        // Set before the lookup, so a name without a graph is tried and logged once, not on each
        // call.
        resolved_ = true;
        const Resources* resources = Resources::of(engine());
        auto graph = resources && controller_ ? resources->animationGraph(controller_.name) : nullptr;
        if (controller_ && !graph)
            Log::debug("Animator ", object().path(), ": \"", controller_.name,
                       "\" is no animation graph; no animation");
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
    // Resolves at once, so the new graph is in place on return.
    machine();
}

void Animator::onTick() {
    const float dt = engine().time().deltaTime() * (speed_ > 0.0f ? speed_ : 0.0f);
    // At zero dt the update is skipped altogether, so a trigger set during a pause waits.
    if (dt > 0.0f) machine().update(dt);
}

}  // namespace cb
