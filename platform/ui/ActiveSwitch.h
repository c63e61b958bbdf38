#pragma once
// Lets a button, slider or scene event switch an object on or off: put it on the object and bind
// "/Path/To/Panel:ActiveSwitch.Hide" (or Show, Toggle, SetActive(true|false)). It works while its
// object is inactive, which is the point of Show.

#include "platform/core/Component.h"

namespace cb {

class ActiveSwitch : public Component {
public:
    void SetActive(bool active);
    void Show() { SetActive(true); }
    void Hide() { SetActive(false); }
    void Toggle();
};

}  // namespace cb
