/*
 * Logs the quit request first, then passes it to the engine.
 */
#include "platform/services/Application.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace cb {

void Application::quit(Engine& engine) {
    Log::info("application: quit requested");
    engine.requestQuit();
}

}  // namespace cb
