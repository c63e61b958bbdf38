#pragma once
// An advert icon linking to another app: `Ad_icon` opens the address given in the button's
// binding (only http and https addresses are opened).

#include <string>

#include "platform/core/Component.h"

namespace cb {

class Adiconscript : public Component {
public:
    void Ad_icon(std::string url);
};

}  // namespace cb
