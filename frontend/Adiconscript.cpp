/*
 * Hands the address from a button's binding to WebLink::open, and registers `Ad_icon` so that
 * bindings can reach it.
 */
#include "frontend/Adiconscript.h"

#include "frontend/WebLink.h"
#include "platform/core/ClassRegistry.h"

namespace cb {

namespace {
const bool registered =
    registerClass<Adiconscript>("Adiconscript", [](auto& c) { c.op("Ad_icon", &Adiconscript::Ad_icon); });
}  // namespace

void Adiconscript::Ad_icon(std::string url) { WebLink::open(engine(), url); }

}  // namespace cb
