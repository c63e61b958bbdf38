#pragma once
// Types a dialogue line once, when first started (see LineTyper); activated again later, the
// label keeps whatever it showed.

#include "frontend/LineTyper.h"

namespace cb {

class New_Type : public LineTyper {
public:
    void onStarted() override;
};

}  // namespace cb
