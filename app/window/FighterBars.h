#pragma once
// What a fight shows over the scene: a small bar over each fighter's head once it has been hurt,
// dropping with its hit points; a red cross over a fighter that has died, until it is put away.
// A struck fighter glows white for a tenth of a second after each hit.
//
// - The fighters are the characters with hit points (HealthManager_AA) of the scene, found once
//   when the scene changes; each frame reads their hit points and places.
// - Drawn in the scene, turned to face the eye and tested against its depth like any shape: a
//   figure or a wall nearer the eye hides them, so a fighter behind the player never covers him.
// - Nothing is allocated in a steady frame.

#include <vector>

#include "app/window/GlSceneRenderer.h"

namespace cb {

class Engine;
class HealthManager_AA;
class Scene;

class FighterBars {
public:
    static constexpr double kFlashSeconds = 0.1;

    // Finds the scene's fighters when the scene changed, and notes the hits since the last call.
    void update(Engine& engine);
    // Into the 3D pass, after the solid shapes; `eye` is the camera's rotation.
    void paint(GlSceneRenderer& scene, Quat eye) const;

    // For tests: how many fighters show a bar, a flash or a cross now.
    int barsShown() const { return bars_; }
    int flashing() const { return flashing_; }
    int deathsShown() const { return deaths_; }
    // Where the last paint drew crosses (over the fallen), in the world.
    void crossesAt(std::vector<Vec3>& at) const;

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
