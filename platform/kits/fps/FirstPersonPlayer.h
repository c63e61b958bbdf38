#pragma once
// The first-person player: hit points, damage, death, the weapons it carries and the slow-motion
// moment. Registered as "FirstPersonPlayer"; sits on the player's object (tag "Player") beside
// its FirstPersonWalker.
//
// Health:
// - "maxHitPoints" (default 100); hit points start full when the component is created.
// - applyDamage(amount, attacker, melee): amount in hit points; attacker may be null; melee tells
//   a strike from a shot. A non-positive or non-finite amount, or a hit on a dead player, changes
//   nothing. Hit points do not go below 0; reaching 0 is death.
// - Death, once: the walker stops, weapons stop. Any death but drowning writes the line
//   "Player died" and then calls FirstPersonHooks::playerDied. Drowning writes "Player drowned"
//   and calls nothing: the level in the water decides what follows.
// - An optional "healthBar" image shows hitPoints / maxHitPoints.
//
// Weapons:
// - "weapons" lists the FirstPersonWeapon components the player can hold, by index; only the
//   carried ones can be selected; the selected one's object is active, the others' inactive.
// - fire() fires the selected weapon from "viewCamera" (no camera: one line, nothing fired).
//
// Slow motion:
// - startSlowMotion(seconds) sets the time scale to "slowMotionScale" (default 0.35) and puts back
//   the scale it found after `seconds` of real time. A new request while one runs starts the
//   wait again. If something else changed the time scale meanwhile (a pause, a fail panel), that
//   change is kept. Ignored while the game is paused (time scale 0) and for seconds <= 0.
// - Disabling the player or deactivating its object ends a running slow motion at once.
//
// `current()` is the player created last that still exists, as the NPCs find their quarry.

#include <string_view>
#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace cb {

class Camera;
class FirstPersonWalker;
class FirstPersonWeapon;
class Image;
class Transform;

class FirstPersonPlayer : public Component {
public:
    static FirstPersonPlayer* current();

    // --- Health ---
    float hitPoints() const { return hitPoints_; }
    float maxHitPoints() const { return maxHitPoints_; }
    void setHitPoints(float hitPoints);
    bool dead() const { return dead_; }
    void applyDamage(float amount, Transform* attacker, bool melee);
    // Death by drowning: no "Player died", no hook.
    void drown();
    // Where the last hit came from (the attacker's position, or the player's own without one).
    Vec3 lastAttackerPosition() const { return lastAttackerPosition_; }
    bool lastHitWasMelee() const { return lastHitMelee_; }

    // --- Weapons ---
    const std::vector<Ref<FirstPersonWeapon>>& weapons() const { return weapons_; }
    FirstPersonWeapon* weapon(int index) const;  // checked: null (and one line) out of range
    FirstPersonWeapon* currentWeapon() const;
    int currentWeaponIndex() const { return currentWeapon_; }
    // Marks the weapon carried, adds ammunition (to a weapon that counts it) and selects it.
    bool giveWeapon(int index, int ammo);
    bool selectWeapon(int index);
    void nextWeapon();
    bool fire();
    void toggleZoom();
    bool zoomed() const { return zoomed_; }
    Camera* viewCamera() const;
    FirstPersonWalker* walker() const;

    // --- Slow motion ---
    void startSlowMotion(float seconds);
    bool slowMotionActive() const { return slowMotion_.active; }

    void onCreated() override;
    void onDisabled() override;
    void onDestroyed() override;

private:
    void die(bool drowned);
    void showHealth();
    void endSlowMotion();
    Routine slowMotionRoutine(double seconds);
    void damageOp(float amount) { applyDamage(amount, nullptr, false); }
    void slowMotionOp(float seconds) { startSlowMotion(seconds); }
    void fireOp() { fire(); }
    void selectOp(int index) { selectWeapon(index); }

    float maxHitPoints_ = 100.0f;
    float hitPoints_ = 100.0f;
    float slowMotionScale_ = 0.35f;
    float zoomFieldOfView_ = 30.0f;
    Ref<Camera> viewCamera_;
    Ref<Image> healthBar_;
    std::vector<Ref<FirstPersonWeapon>> weapons_;
    int currentWeapon_ = -1;

    bool dead_ = false;
    bool zoomed_ = false;
    float normalFieldOfView_ = 60.0f;
    Vec3 lastAttackerPosition_;
    bool lastHitMelee_ = false;
    struct SlowMotion {
        bool active = false;
        float restoreScale = 1.0f;
        float appliedScale = 1.0f;
        RoutineId routine;
    } slowMotion_;
    bool warnedCamera_ = false;
    static Ref<FirstPersonPlayer> current_;
    static const bool registered_;
};

}  // namespace cb
