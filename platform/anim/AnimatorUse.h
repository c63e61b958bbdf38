#pragma once
// What a component sets on an animator, said once in its class's registration so that
// `cellblock validate` can hold the content to it: an animator the component is given (or finds
// on its own object) must play a graph that has each parameter, of the type set. An animator
// without a graph would take every call quietly and show nothing, so it is reported too.
//
//   c.check(cb::animatorTakes(&Punishment::_anim, "_anim", {{"DoPushUp", AnimationParameterType::Bool}}));
//   c.check(cb::ownAnimatorTakes<HealthManager_AA>({{"Dead", AnimationParameterType::Trigger}}));
//
// - A reference left empty is not this check's concern (a missing reference is reported, or
//   logged when used, by the component's own rules); neither is an object without an Animator.
// - Bindings that call an Animator's operations with a parameter or state named in content
//   ("setTrigger", "resetTrigger", "play") are checked the same way by the Animator's own
//   registration.

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/content/AnimationGraph.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Handle.h"

namespace cb {

struct AnimatorUse {
    std::string parameter;
    AnimationParameterType type = AnimationParameterType::Bool;
};

// Reports on `field` each use `animator`'s graph cannot take; `setter` names the class that sets them.
void checkAnimatorTakes(const Animator& animator, const std::vector<AnimatorUse>& uses, const std::string& setter,
                        const std::string& field, CheckContext& ctx);

template <typename C>
auto animatorTakes(Ref<Animator> C::*member, std::string field, std::initializer_list<AnimatorUse> uses) {
    return [member, field = std::move(field), uses = std::vector<AnimatorUse>(uses)](const C& c, CheckContext& ctx) {
        if (const Animator* animator = (c.*member).get())
            checkAnimatorTakes(*animator, uses, c.className(), field, ctx);
    };
}

template <typename C> auto ownAnimatorTakes(std::initializer_list<AnimatorUse> uses) {
    return [uses = std::vector<AnimatorUse>(uses)](const C& c, CheckContext& ctx) {
        if (const Animator* animator = c.template getComponent<Animator>())
            checkAnimatorTakes(*animator, uses, c.className(), "", ctx);
    };
}

}  // namespace cb
