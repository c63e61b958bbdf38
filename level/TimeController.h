#pragma once
// The level's time limit in a story level: counts down in game time from the first entry of
// `timeToCompleteLevels`, shows the time left as "00:MM:SS", and fails the level through the
// story director once when the time is up.
//
// - The label shows the time as it was at the start of the tick, before that tick's subtraction;
//   once the time has run out it reads "00:00:00", never a negative figure.
// - The countdown stands still while the time scale is 0 and stops once below zero.
// - `isTimeOver` (shared by every timer, kept across scene loads) keeps the director from being
//   told twice; `starton_failtime` gives the level a fresh 10 s.

#include <string>
#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class Text;

class TimeController : public Component {
public:
    Ref<Text> timecounterText;
    std::vector<int> timeToCompleteLevels;
    int remainder = 0;
    float timeToCompleteLevel = 0;
    static inline bool isTimeOver = false;

    void onCreated() override;
    void onStarted() override;
    void onTick() override;

    void starton_failtime();

    // "00:MM:SS" for a remaining time in seconds.
    static std::string label(float seconds);

private:
    bool warnedLabel_ = false;
};

}  // namespace cb
