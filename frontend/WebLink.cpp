#include "frontend/WebLink.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/WebOpener.h"

namespace cb {

void WebLink::open(Engine& engine, std::string_view address) {
    if (WebOpener* opener = engine.service<WebOpener>()) {
        opener->open(address);
        return;
    }
    // Every program's host provides one; an engine without it is a test that did not ask for one.
    Log::warning("web address not opened: no web opener in this engine");
}

}  // namespace cb
