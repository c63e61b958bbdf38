#pragma once
// Doors whose animation and sound sit, disabled, on a child of their trigger until the player
// arrives.

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace cb::level {

// Enables the animation controller and the audio source of child `index` of the owner's object.
inline void startChildDoor(const Component& owner, std::size_t index) {
    SceneObject* child = owner.object().child(index);
    if (!child) return;  // the child lookup has logged the miss
    if (Animator* animator = child->getComponent<Animator>()) animator->setEnabled(true);
    else Log::warning(child->path(), ": ", owner.className(), " found no Animator on its door; step skipped");
    if (AudioSource* sound = child->getComponent<AudioSource>()) sound->setEnabled(true);
    else Log::warning(child->path(), ": ", owner.className(), " found no AudioSource on its door; step skipped");
}

}  // namespace cb::level
