#pragma once
// What the tapping tasks share (push-ups, beatings, breaking and closing a gate): a tap plays
// one animation cycle, adds a step to a progress bar and locks the button for the cycle; a
// frame-tick test starts one end routine when the bar is full.
//
// Missing references log one line naming the component and the field, and the step is skipped.

#include <string_view>

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/CheckedAccess.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"

namespace cb::level {

// The gates' animation parameters and timings.
inline constexpr const char* kBackIdle = "BackIdle";
inline constexpr const char* kJailGateOpen = "JailGateOpen";
inline constexpr double kGateCycleSeconds = 1.0;
inline constexpr double kGateEndDelay = 3.0;

inline void setBoolOn(const Component& owner, const Ref<Animator>& animator, std::string_view field,
                      std::string_view parameter, bool value) {
    if (Animator* a = refTarget(owner, animator, field)) a->setBool(parameter, value);
}

inline void addToBar(const Component& owner, const Ref<Image>& bar, std::string_view field, float step) {
    if (Image* image = refTarget(owner, bar, field)) image->setFillAmount(image->fillAmount() + step);
}

// True while the bar reads full. A missing bar is reported once by whoever asks every frame.
inline bool barFull(const Ref<Image>& bar) {
    const Image* image = bar.get();
    return image && image->fillAmount() >= 1.0f;
}

inline void setInteractable(const Component& owner, const Ref<Button>& button, std::string_view field, bool value) {
    if (Button* b = refTarget(owner, button, field)) b->setInteractable(value);
}

// One shot of `clip` on the audio source of the owner's own object.
inline void playOnOwnSource(const Component& owner, const ResourceRef& clip) {
    if (AudioSource* source = owner.getComponent<AudioSource>()) source->playOneShot(clip);
    else
        Log::warning(owner.object().path(), ": ", owner.className(), " has no AudioSource to play ", clip.name,
                     "; step skipped");
}

}  // namespace cb::level
