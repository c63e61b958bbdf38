/*
 * Keeps no count or timer of its own, so switching a panel off and on requests another advert.
 */
#include "frontend/ShowIntersetial.h"

#include "platform/core/ClassRegistry.h"
#include "platform/services/ConsentGate.h"

namespace cb {

namespace {
const bool registered = registerClass<ShowIntersetial>("ShowIntersetial", [](auto&) {});
}  // namespace

void ShowIntersetial::onEnabled() { ConsentGate::requestInterstitial(engine()); }

}  // namespace cb
