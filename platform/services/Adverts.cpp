/*
 * Stores one frame number per interstitial request, so the list's length is also the count.
 */
#include "platform/services/Adverts.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace cb {

void Adverts::requestInterstitial() {
    frames_.push_back(clock_ ? clock_->frameCount() : 0);
    Log::info("advert: interstitial requested (", frames_.size(), " so far)");
}

}  // namespace cb
