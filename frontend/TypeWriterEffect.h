#pragma once
// Types a dialogue line afresh each time its object becomes active (see LineTyper); hiding the
// object stops the typing in progress.

#include "frontend/LineTyper.h"

namespace cb {

class TypeWriterEffect : public LineTyper {
public:
    void onEnabled() override;
};

}  // namespace cb
