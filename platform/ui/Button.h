#pragma once
// A button: a press runs its click bindings.
//
// - Fields "interactable" (default true) and "onClick" (bindings, run in order).
// - `click` is a press by the player (or a script): it runs the bindings only when the button is
//   interactable and enabled on an object active in the hierarchy, and says whether it did. A
//   refused press changes nothing and writes one debug line.
// - Bindings may deactivate or destroy the button's own object; destruction waits for the end
//   of the frame, so the press finishes its list.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class Button : public Component {
public:
    bool click();

    bool interactable() const { return interactable_; }
    void setInteractable(bool interactable) { interactable_ = interactable; }
    BindingList& onClick() { return onClick_; }
    const BindingList& onClick() const { return onClick_; }
    // Presses that ran their bindings, for tests and traces.
    std::size_t clickCount() const { return clicks_; }

private:
    bool interactable_ = true;
    BindingList onClick_;
    std::size_t clicks_ = 0;
    static const bool registered_;
};

}  // namespace cb
