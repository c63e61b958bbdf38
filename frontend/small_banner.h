#pragma once
// Marks where a small banner advert sits; no behaviour of its own.

#include "platform/core/Component.h"

namespace cb {

class small_banner : public Component {};

}  // namespace cb
