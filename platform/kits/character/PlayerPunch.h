#pragma once
// "PlayerPunch": the player's bare-handed strike. A press of "j" (a key going down) or the
// "Punch" operation (the on-screen button) throws the "fist" object forward by "reach" metres for
// "strikeSeconds"; its trigger collider is switched on only while the fist is out, so whatever it
// meets there is touched by a trigger carrying the fist's tag, once per punch. A new punch waits
// until "cooldown" seconds have passed since the last one was thrown.
//
// - The fist never touches the player itself: every collider on this component's object is kept
//   away from it.
// - Game time: a paused game (time scale 0) holds the fist where it is and the cooldown with it.
// - Without a fist, or one with no collider, a punch does nothing and logs one line (once).
// - Disabling the component pulls the fist back at once.

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"

namespace cb {

class Collider;
class SceneObject;

class PlayerPunch : public Component {
public:
    static constexpr KeyCode kPunchKey = KeyCode::J;

    // Throws a punch; false (nothing happens) while the last one is cooling down or without a fist.
    bool punch();
    // A punch would be thrown now.
    bool ready() const;
    bool striking() const { return strikeLeft_ > 0.0f; }
    // How far ahead of this object's origin the fist's centre goes at full stretch, in metres.
    float reachAhead() const;
    // How many punches were thrown.
    int punches() const { return punches_; }

    float cooldown() const { return cooldown_; }
    float strikeSeconds() const { return strikeSeconds_; }

    void onStarted() override;
    void onTick() override;
    void onDisabled() override;

private:
    Collider* fistCollider() const;
    void keepOffOwner(Collider& fist);
    void pullBack();
    void punchOp() { punch(); }

    Ref<SceneObject> fist_;
    float reach_ = 0.6f;
    float strikeSeconds_ = 0.15f;
    float cooldown_ = 0.6f;

    Vec3 rest_;
    bool restKnown_ = false;
    bool keptOff_ = false;
    bool warned_ = false;
    float strikeLeft_ = 0.0f;
    float cooldownLeft_ = 0.0f;
    int punches_ = 0;
    static const bool registered_;
};

}  // namespace cb
