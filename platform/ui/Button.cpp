/*
 * Turns a press into a run of the click bindings, unless the button is inactive or not
 * interactable.
 */
#include "platform/ui/Button.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace cb {

const bool Button::registered_ = registerClass<Button>("Button", [](auto& c) {
    c.field("interactable", &Button::interactable_);
    c.field("onClick", &Button::onClick_);
});

bool Button::click() {
    if (!isActiveAndEnabled()) {
        Log::debug("button ", object().path(), ": press ignored, the button is not active");
        return false;
    }
    if (!interactable_) {
        Log::debug("button ", object().path(), ": press ignored, the button is not interactable");
        return false;
    }
    // Counted before the bindings run, so one that reads clickCount() finds this press included.
    ++clicks_;
    onClick_.invoke();
    return true;
}

}  // namespace cb
