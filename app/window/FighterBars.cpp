#include "app/window/FighterBars.h"

#include <algorithm>

#include "combat/FightingPed_AA.h"
#include "combat/HealthManager_AA.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace cb {
namespace {

// Down for good: a fighter's own word for it where it fights; else its hit points gone. A
// fighter's hit points may reach 0 a blow before it falls (the blow after is the one that fells).
bool fallen(const HealthManager_AA& health) {
    if (const FightingPed_AA* fighter = health.object().getComponent<FightingPed_AA>()) return fighter->dead;
    return health.hp <= 0;
}

}  // namespace

void FighterBars::update(Engine& engine) {
    const Scene* scene = &engine.scene();
    now_ = engine.time().realTime();
    if (scene != scene_) {
        scene_ = scene;
        fighters_.clear();
        engine.scene().forEachObject([&](SceneObject& o) {
            if (const HealthManager_AA* h = o.getComponent<HealthManager_AA>())
                fighters_.push_back({h, h->hp, -1, false});
            return true;
        });
    }
    for (Fighter& f : fighters_) {
        if (f.health->hp < f.lastHp) {
            f.flashUntil = now_ + kFlashSeconds;
            f.hurt = true;
        }
        f.lastHp = f.health->hp;
    }
}

void FighterBars::crossesAt(std::vector<Vec3>& at) const {
    at.clear();
    for (const Fighter& f : fighters_) {
        const SceneObject& o = f.health->object();
        if (o.activeInHierarchy() && !o.destroyPending() && fallen(*f.health)) at.push_back(o.transform().position());
    }
}

void FighterBars::paint(GlSceneRenderer& scene, Quat eye) const {
    bars_ = flashing_ = deaths_ = 0;
    constexpr Color kBack{0.02f, 0.02f, 0.02f, 1}, kBar{0.9f, 0.24f, 0.16f, 1}, kCross{0.9f, 0.16f, 0.12f, 1};
    // Facing the eye: its right and up axes lay the bar out, its forward axis sets the parts apart.
    const Vec3 right = eye * Vec3{1, 0, 0}, toward = eye * Vec3{0, 0, -1};
    for (const Fighter& f : fighters_) {
        const SceneObject& o = f.health->object();
        if (!o.activeInHierarchy() || o.destroyPending()) continue;
        const float s = std::max(o.transform().lossyScale().y, 0.1f);
        const Vec3 over = o.transform().position() + Vec3{0, 2.25f * s, 0};
        if (now_ < f.flashUntil) {
            // A white glow round the struck body, over its figure's own flash, for the hit to read.
            scene.draw(Shape::Capsule,
                       Mat4::trs(o.transform().position() + Vec3{0, 0.95f * s, 0}, {}, Vec3{0.85f, 0.98f, 0.85f} * s),
                       Color{1, 1, 1, 0.4f}, Surface::Glow);
            ++flashing_;
        }
        if (fallen(*f.health)) {
            for (const float tilt : {45.0f, -45.0f})
                scene.draw(Shape::Box,
                           Mat4::trs(over, eye * Quat::angleAxis(tilt, {0, 0, 1}), Vec3{0.08f, 0.5f, 0.02f} * s),
                           kCross, Surface::Glow);
            ++deaths_;
            continue;
        }
        if (!f.hurt || f.health->HP <= 0) continue;
        const float share = std::clamp(static_cast<float>(f.health->hp) / static_cast<float>(f.health->HP), 0.0f, 1.0f);
        const float wide = 0.8f * s, high = 0.1f * s;
        scene.draw(Shape::Box, Mat4::trs(over, eye, {wide + 0.04f * s, high + 0.04f * s, 0.02f * s}), kBack,
                   Surface::Glow);
        if (share > 0) {
            // Left-aligned, a hair nearer the eye than its back so the two never fight for a pixel.
            const Vec3 fill = over + right * ((share - 1.0f) * wide * 0.5f) + toward * (0.02f * s);
            scene.draw(Shape::Box, Mat4::trs(fill, eye, {wide * share, high, 0.02f * s}), kBar, Surface::Glow);
        }
        ++bars_;
    }
    scene.finish();  // the see-through flashes, depth-tested against what was drawn solid
}

}  // namespace cb
