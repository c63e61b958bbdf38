/*
 * Holds what a component sets on an animator against the animator's graph and reports each
 * mismatch through the CheckContext. Without a graph there is one problem that lists every
 * parameter; with one, each use is looked up by name and then compared by type.
 */
#include "platform/anim/AnimatorUse.h"

#include "platform/core/SceneObject.h"

namespace cb {

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

std::string graphOf(const Animator& animator) {
    return "the animation graph " + quoted(animator.controller().name) + " of " + quoted(animator.object().path());
}

}  // namespace

void checkAnimatorTakes(const Animator& animator, const std::vector<AnimatorUse>& uses, const std::string& setter,
                        const std::string& field, CheckContext& ctx) {
    const auto& graph = animator.stateMachine().graph();
    if (!graph) {
        std::string names;
        for (const AnimatorUse& use : uses) names += (names.empty() ? "" : ", ") + quoted(use.parameter);
        ctx.problem(field, "the Animator of " + quoted(animator.object().path()) + " has no graph, so what " + setter +
                               " sets on it (" + names + ") shows nothing");
        return;
    }
    // A mismatch does not end the loop, so one run reports them all. A parameter that exists with
    // another type, say a trigger set as a bool, is reported as a type problem and not as missing.
    for (const AnimatorUse& use : uses) {
        const auto index = graph->findParameter(use.parameter);
        const char* wanted = animationParameterTypeName(use.type);
        if (!index) {
            ctx.problem(field, graphOf(animator) + " has no parameter " + quoted(use.parameter) + " (" + wanted +
                                   ") that " + setter + " sets");
        } else if (const AnimationParameterType type = graph->parameters()[*index].type; type != use.type) {
            ctx.problem(field, graphOf(animator) + " has " + quoted(use.parameter) + " as a " +
                                   animationParameterTypeName(type) + ", but " + setter + " sets it as a " + wanted);
        }
    }
}

}  // namespace cb
