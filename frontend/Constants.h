#pragma once
// Settings shared with the advertising service, which reads them and keeps `isAdPlaying` true
// while an advert is on screen. The game itself only gives them their first values, once per
// run, when the class is first used.

#include <string>

namespace cb {

struct Constants {
    static inline std::string adsRemoteConfigStatus = "1";
    static inline bool isGamePaused = false;
    static inline bool isAdPlaying = false;
    static inline bool showInterstitial = true;
};

}  // namespace cb
