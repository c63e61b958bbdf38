/*
 * Keeps the player's health, weapon choice, zoom and slow motion, and carries each over to the
 * health bar, weapon objects, view camera or engine time scale. setHitPoints(), applyDamage() and
 * drown() all end in die(), which takes effect once; from then on dead_ refuses further damage,
 * healing and firing. Weapon changes go through selectWeapon(), which switches off the other
 * listed weapons. Slow motion is a routine that restores the earlier time scale unless something
 * else has changed it meanwhile.
 */
#include "platform/kits/fps/FirstPersonPlayer.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/kits/fps/FirstPersonHooks.h"
#include "platform/kits/fps/FirstPersonWalker.h"
#include "platform/kits/fps/FirstPersonWeapon.h"
#include "platform/render/Camera.h"
#include "platform/ui/Image.h"

namespace cb {

Ref<FirstPersonPlayer> FirstPersonPlayer::current_;

const bool FirstPersonPlayer::registered_ = registerClass<FirstPersonPlayer>("FirstPersonPlayer", [](auto& c) {
    c.field("maxHitPoints", &FirstPersonPlayer::maxHitPoints_);
    c.field("slowMotionScale", &FirstPersonPlayer::slowMotionScale_);
    c.field("zoomFieldOfView", &FirstPersonPlayer::zoomFieldOfView_);
    c.field("viewCamera", &FirstPersonPlayer::viewCamera_);
    c.field("healthBar", &FirstPersonPlayer::healthBar_);
    c.field("weapons", &FirstPersonPlayer::weapons_);
    c.field("currentWeapon", &FirstPersonPlayer::currentWeapon_);
    c.op("damage", &FirstPersonPlayer::damageOp);
    c.op("drown", &FirstPersonPlayer::drown);
    c.op("slowMotion", &FirstPersonPlayer::slowMotionOp);
    c.op("fire", &FirstPersonPlayer::fireOp);
    c.op("toggleZoom", &FirstPersonPlayer::toggleZoom);
    c.op("nextWeapon", &FirstPersonPlayer::nextWeapon);
    c.op("selectWeapon", &FirstPersonPlayer::selectOp);
});

FirstPersonPlayer* FirstPersonPlayer::current() { return current_.get(); }

void FirstPersonPlayer::onCreated() {
    // The player created last becomes the current one.
    current_ = Ref<FirstPersonPlayer>(this);
    // Written as a negation so that NaN is caught as well. The maximum has to be positive because
    // showHealth() divides by it.
    if (!(maxHitPoints_ > 0.0f)) {
        Log::warning("FirstPersonPlayer ", object().path(), ": maxHitPoints ", maxHitPoints_,
                     " is not positive; using 100");
        maxHitPoints_ = 100.0f;
    }
    hitPoints_ = maxHitPoints_;
    if (Camera* camera = viewCamera_.get()) normalFieldOfView_ = camera->fieldOfView();
    // The weapon content names is selected if carried; otherwise the first carried one.
    const int wanted = currentWeapon_;
    // Cleared first, so that if nothing can be selected the index reads as no weapon instead of
    // naming one that isn't carried.
    currentWeapon_ = -1;
    if (!selectWeapon(wanted)) {
        for (int i = 0; i < static_cast<int>(weapons_.size()); ++i) {
            if (FirstPersonWeapon* w = weapons_[static_cast<std::size_t>(i)].get();
                w && w->carried() && selectWeapon(i))
                break;
        }
    }
    // selectWeapon() switches the other weapons off only when it succeeds, so with nothing carried
    // they are all switched off here.
    if (currentWeapon_ < 0) {
        for (const auto& w : weapons_)
            if (w) w->object().setActive(false);
    }
    showHealth();
}

void FirstPersonPlayer::onDisabled() {
    // The time scale belongs to the engine and would stay slowed once this player is off. The
    // routine is stopped first so that it can't wake later and end a newer slow motion.
    if (slowMotion_.active) stopRoutine(slowMotion_.routine);
    endSlowMotion();
}

void FirstPersonPlayer::onDestroyed() {
    // A player created later may already have taken the place, and then it must keep it.
    if (current_.get() == this) current_.reset();
}

// ---- health ----------------------------------------------------------------------------------

void FirstPersonPlayer::setHitPoints(float hitPoints) {
    // A dead player can't be revived by setting hit points, and NaN or infinity is refused before
    // it reaches the clamp and the health bar.
    if (dead_ || !std::isfinite(hitPoints)) return;
    hitPoints_ = std::clamp(hitPoints, 0.0f, maxHitPoints_);
    showHealth();
    if (hitPoints_ <= 0.0f) die(false);
}

void FirstPersonPlayer::applyDamage(float amount, Transform* attacker, bool melee) {
    if (dead_) return;
    // The negated test also catches NaN. Negative damage is ignored, so it can't be used to heal.
    if (!(amount > 0.0f) || !std::isfinite(amount)) {
        Log::debug("FirstPersonPlayer ", object().path(), ": damage of ", amount, " ignored");
        return;
    }
    // Recorded before die() so that it is up to date when the playerDied hook runs. Without an
    // attacker the player's own position is stored.
    lastAttackerPosition_ = attacker ? attacker->position() : transform().position();
    lastHitMelee_ = melee;
    hitPoints_ = std::max(0.0f, hitPoints_ - amount);
    showHealth();
    if (hitPoints_ <= 0.0f) die(false);
}

void FirstPersonPlayer::drown() {
    if (dead_) return;
    hitPoints_ = 0.0f;
    showHealth();
    die(true);
}

void FirstPersonPlayer::die(bool drowned) {
    if (dead_) return;
    // Set before the hook is called, so damage dealt from inside the hook returns early and can't
    // report a second death.
    dead_ = true;
    if (FirstPersonWalker* w = walker()) w->setEnabled(false);
    if (FirstPersonWeapon* weapon = currentWeapon()) weapon->setEnabled(false);
    if (drowned) {
        Log::info("Player drowned");
        return;
    }
    Log::info("Player died");
    if (const auto& hook = FirstPersonHooks::of(engine()).playerDied) hook(*this);
}

void FirstPersonPlayer::showHealth() {
    // The bar takes a fraction: 25 of 100 hit points fill 0.25 of it.
    if (Image* bar = healthBar_.get()) bar->setFillAmount(hitPoints_ / maxHitPoints_);
}

// ---- weapons ---------------------------------------------------------------------------------

Camera* FirstPersonPlayer::viewCamera() const { return viewCamera_.get(); }

FirstPersonWalker* FirstPersonPlayer::walker() const { return getComponent<FirstPersonWalker>(); }

FirstPersonWeapon* FirstPersonPlayer::weapon(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) >= weapons_.size()) {
        Log::warning("FirstPersonPlayer ", object().path(), ": weapons[", index, "] is out of range (", weapons_.size(),
                     " weapons)");
        return nullptr;
    }
    FirstPersonWeapon* w = weapons_[static_cast<std::size_t>(index)].get();
    if (!w) Log::warning("FirstPersonPlayer ", object().path(), ": weapons[", index, "] names no weapon");
    return w;
}

// Unlike weapon(), this stays silent when there is nothing to return, since die() and fire() can
// ask while no weapon is selected.
FirstPersonWeapon* FirstPersonPlayer::currentWeapon() const {
    if (currentWeapon_ < 0 || static_cast<std::size_t>(currentWeapon_) >= weapons_.size()) return nullptr;
    return weapons_[static_cast<std::size_t>(currentWeapon_)].get();
}

bool FirstPersonPlayer::selectWeapon(int index) {
    // Tested ahead of weapon(), so an index out of range fails without a warning, while an empty
    // entry within range is still logged. On failure the present selection stays as it was.
    if (index < 0 || static_cast<std::size_t>(index) >= weapons_.size()) return false;
    FirstPersonWeapon* chosen = weapon(index);
    if (!chosen || !chosen->carried()) return false;
    for (std::size_t i = 0; i < weapons_.size(); ++i) {
        // The others go off before the chosen one comes on. Comparing with chosen keeps a weapon
        // already in hand, or one listed twice, from being switched off and on again.
        if (FirstPersonWeapon* w = weapons_[i].get(); w && w != chosen) w->object().setActive(false);
    }
    chosen->object().setActive(true);
    currentWeapon_ = index;
    return true;
}

void FirstPersonPlayer::nextWeapon() {
    const int n = static_cast<int>(weapons_.size());
    for (int step = 1; step <= n; ++step) {
        // Starts after the current weapon and wraps round: with 3 weapons and index 1 it tries 2,
        // 0, 1, and with none selected it begins at 0. The last step comes back to the weapon in
        // hand, and an empty list skips the loop, so n isn't 0 here.
        const int i = ((currentWeapon_ < 0 ? -1 : currentWeapon_) + step) % n;
        if (FirstPersonWeapon* w = weapons_[static_cast<std::size_t>(i)].get(); w && w->carried()) {
            selectWeapon(i);
            return;
        }
    }
}

bool FirstPersonPlayer::giveWeapon(int index, int ammo) {
    FirstPersonWeapon* w = weapon(index);
    if (!w) return false;
    w->setCarried(true);
    // A weapon with a negative ammo count keeps it; adding 10 to -1 would turn it into an ordinary
    // count of 9.
    if (ammo > 0 && w->ammo() >= 0) w->setAmmo(w->ammo() + ammo);
    // A dead player still gets the weapon and its ammo, but nothing is brought into hand, since
    // die() has just put the current weapon out of use.
    if (!dead_) selectWeapon(index);
    return true;
}

bool FirstPersonPlayer::fire() {
    if (dead_) return false;
    FirstPersonWeapon* w = currentWeapon();
    if (!w) {
        Log::debug("FirstPersonPlayer ", object().path(), ": no weapon to fire");
        return false;
    }
    // An inactive object or a disabled weapon component doesn't fire.
    if (!w->isActiveAndEnabled()) return false;
    return w->fire(*this);
}

void FirstPersonPlayer::toggleZoom() {
    Camera* camera = viewCamera_.get();
    if (!camera) {
        if (!warnedCamera_) Log::warning("FirstPersonPlayer ", object().path(), ": no view camera to zoom");
        warnedCamera_ = true;
        return;
    }
    zoomed_ = !zoomed_;
    // Zooming out returns to the field of view read from the camera in onCreated(), not to
    // whatever it was just before zooming in.
    camera->setFieldOfView(zoomed_ ? zoomFieldOfView_ : normalFieldOfView_);
}

// ---- slow motion -----------------------------------------------------------------------------

void FirstPersonPlayer::startSlowMotion(float seconds) {
    Time& time = engine().time();
    // The negated test refuses NaN too. A player that is already off is refused because
    // onDisabled(), which ends slow motion early, has no switching off left to react to.
    if (!(seconds > 0.0f) || !isActiveAndEnabled()) return;
    if (slowMotion_.active && time.timeScale() != slowMotion_.appliedScale) {
        // Something else (a pause, a fail panel) took the time scale over: that one stands.
        stopRoutine(slowMotion_.routine);
        slowMotion_.active = false;
    }
    if (slowMotion_.active) {
        // A repeated call restarts the wait but keeps restoreScale from the first one. Reading it
        // again at a normal scale of 1 slowed to 0.3 would store 0.3 and leave the game slow
        // afterwards.
        stopRoutine(slowMotion_.routine);
    } else {
        if (time.timeScale() <= 0.0f) return;  // paused: the moment is lost
        slowMotion_.restoreScale = time.timeScale();
    }
    time.setTimeScale(slowMotionScale_);
    // Read back instead of copied from slowMotionScale_, so the later equality tests compare with
    // what Time itself reports.
    slowMotion_.appliedScale = time.timeScale();
    slowMotion_.active = true;
    slowMotion_.routine = startRoutine(slowMotionRoutine(seconds));
}

Routine FirstPersonPlayer::slowMotionRoutine(double seconds) {
    // Waits in real time, so the slowed scale doesn't stretch it: at scale 0.5, 2 game seconds
    // would take 4 real ones.
    co_await waitRealSeconds(seconds);
    endSlowMotion();
}

void FirstPersonPlayer::endSlowMotion() {
    if (!slowMotion_.active) return;
    slowMotion_.active = false;
    Time& time = engine().time();
    // A different scale means something else has set it since, and that setting is left in place.
    // The exact comparison works because appliedScale was read from the same getter.
    if (time.timeScale() == slowMotion_.appliedScale) time.setTimeScale(slowMotion_.restoreScale);
}

}  // namespace cb
