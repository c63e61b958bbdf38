#pragma once
// The one door through which the game reaches the analytics and advertising services.
//
// - Nothing is sent before the player has agreed on the consent screen: "agree", read as an int,
//   is not 0 (the one rule the splash uses too). Until then every event and every interstitial
//   request is dropped, with a debug line naming it; nothing is queued for later.
// - A service the engine does not provide skips the call silently (a build without adverts).
// - Main thread only; allocates nothing beyond what the services keep.

#include <string_view>

namespace cb {

class Engine;

class ConsentGate {
public:
    // True once "agree" reads other than 0 (absent, or stored as a float, reads 0).
    static bool agreed(Engine& engine);
    // Logs one analytics event, when agreed.
    static void logEvent(Engine& engine, std::string_view name);
    // Asks the advertising service for one interstitial, when agreed.
    static void requestInterstitial(Engine& engine);
};

}  // namespace cb
