#include "app/window/FighterBars.h"

#include <imgui.h>

#include <algorithm>

#include "combat/HealthManager_AA.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace cb {
namespace {

// A world point in window pixels; false when it is behind the eye.
bool project(const Mat4& vp, Vec3 p, int width, int height, ImVec2& out) {
    const auto& m = vp.m;
    const float x = m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13];
    const float w = m[3] * p.x + m[7] * p.y + m[11] * p.z + m[15];
    if (w <= 1e-4f) return false;
    out = ImVec2((x / w * 0.5f + 0.5f) * static_cast<float>(width), (0.5f - y / w * 0.5f) * static_cast<float>(height));
    return true;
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

void FighterBars::paint(ImDrawList& list, const Mat4& viewProjection, int width, int height) const {
    bars_ = flashing_ = deaths_ = 0;
    for (const Fighter& f : fighters_) {
        const SceneObject& o = f.health->object();
        if (!o.activeInHierarchy() || o.destroyPending()) continue;
        const Vec3 at = o.transform().position();
        ImVec2 head, feet;
        if (!project(viewProjection, at + Vec3{0, 2.25f, 0}, width, height, head) ||
            !project(viewProjection, at, width, height, feet))
            continue;
        const float tall = std::clamp(feet.y - head.y, 8.0f, static_cast<float>(height));
        if (now_ < f.flashUntil) {
            const ImVec2 middle((head.x + feet.x) / 2, (head.y + feet.y) / 2);
            const ImVec2 reach(tall * 0.22f, tall * 0.5f);
            list.AddRectFilled(ImVec2(middle.x - reach.x, middle.y - reach.y),
                               ImVec2(middle.x + reach.x, middle.y + reach.y), IM_COL32(255, 255, 255, 150), reach.x);
            ++flashing_;
        }
        if (f.health->hp <= 0) {
            const float s = std::clamp(tall * 0.12f, 6.0f, 30.0f);
            list.AddLine(ImVec2(head.x - s, head.y - s), ImVec2(head.x + s, head.y + s), IM_COL32(230, 40, 30, 255), 4);
            list.AddLine(ImVec2(head.x - s, head.y + s), ImVec2(head.x + s, head.y - s), IM_COL32(230, 40, 30, 255), 4);
            ++deaths_;
            continue;
        }
        if (!f.hurt || f.health->HP <= 0) continue;
        const float share = std::clamp(static_cast<float>(f.health->hp) / static_cast<float>(f.health->HP), 0.0f, 1.0f);
        const float half = std::clamp(tall * 0.25f, 14.0f, 50.0f), thick = std::clamp(tall * 0.04f, 4.0f, 10.0f);
        const ImVec2 from(head.x - half, head.y - thick * 2), to(head.x + half, head.y - thick);
        list.AddRectFilled(ImVec2(from.x - 1, from.y - 1), ImVec2(to.x + 1, to.y + 1), IM_COL32(0, 0, 0, 200));
        list.AddRectFilled(from, ImVec2(from.x + (to.x - from.x) * share, to.y), IM_COL32(230, 60, 40, 255));
        ++bars_;
    }
}

}  // namespace cb
