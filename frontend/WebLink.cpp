#include "frontend/WebLink.h"

#include "platform/core/Engine.h"
#include "platform/services/WebOpener.h"

namespace cb {

void WebLink::open(Engine& engine, std::string_view address) {
    if (WebOpener* opener = engine.service<WebOpener>()) {
        opener->open(address);
        return;
    }
    // Logs only; forgets each request so a long run keeps nothing.
    static WebOpener headless;
    headless.open(address);
    headless.forget();
}

}  // namespace cb
