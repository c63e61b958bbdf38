#include "platform/kits/fps/FirstPersonHooks.h"

namespace cb {

FirstPersonHooks& FirstPersonHooks::get() {
    static FirstPersonHooks hooks;
    return hooks;
}

}  // namespace cb
