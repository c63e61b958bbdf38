#pragma once
// What a fight shows over the scene: a small bar over each fighter's head once it has been hurt,
// dropping with its hit points; a white flash on the fighter for a tenth of a second after each
// hit; and a red cross over a fighter that has died, until it is put away.
//
// - The fighters are the characters with hit points (HealthManager_AA) of the scene, found once
//   when the scene changes; each frame reads their hit points and places.
// - Drawn in window pixels through the camera's view-projection; a fighter behind the camera is
//   not drawn.
// - Nothing is allocated in a steady frame.

#include <vector>

#include "app/window/GlSceneRenderer.h"

struct ImDrawList;

namespace cb {

class Engine;
class HealthManager_AA;
class Scene;

class FighterBars {
public:
    static constexpr double kFlashSeconds = 0.1;

    // Finds the scene's fighters when the scene changed, and notes the hits since the last call.
    void update(Engine& engine);
    void paint(ImDrawList& list, const Mat4& viewProjection, int width, int height) const;

    // For tests: how many fighters show a bar, a flash or a cross now.
    int barsShown() const { return bars_; }
    int flashing() const { return flashing_; }
    int deathsShown() const { return deaths_; }

private:
    struct Fighter {
        const HealthManager_AA* health = nullptr;
        int lastHp = 0;
        double flashUntil = -1;
        bool hurt = false;
    };
    const Scene* scene_ = nullptr;
    std::vector<Fighter> fighters_;
    double now_ = 0;
    mutable int bars_ = 0, flashing_ = 0, deaths_ = 0;
};

}  // namespace cb
