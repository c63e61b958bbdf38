#pragma once
// Turns the drawing view's renderers into what a player sees, through GlSceneRenderer:
//
// - Characters as figures (FigureModel). A SkinnedMeshRenderer is a character's body; the
//   character is its object, or the object's parent when that one holds the Animator (a "Body"
//   child of a walker). An armed guard that has no body of its own but carries its parts under a
//   kit NpcDamage is a figure too. A second body renderer on the same character (a hat) is its cap.
//   The figure stands on the character's capsule's foot, faces the object's way, and is posed
//   from the animation state of the moment (its name says the move: walk, run, jab, body hit,
//   dead, car sit, bike ride, push up, door blow, jump), the speed measured over the ground (legs
//   swing with the distance covered), the punch of a PlayerPunch while its fist is out, and the
//   kit's death and ragdoll. A figure flashes white for a tenth of a second when struck.
//   The look comes from the first material the body names (see FigureLook).
// - Vehicles (a VehicleController on the object) as a body, cabin and wheels over their collider
//   box; the wheels roll with the forward speed and the front pair steers with the last inputs.
// - Blob shadows under figures and vehicles; the big flat boxes (the ground) carry the grid.
// - The guide's arrows (the ZOLM_PathFinding pool) as bright chevrons along each leg, and its
//   current destination as a beam of light with a turning marker over it (the beam left out
//   while the eye stands in it).
// - A coin (a CoinsCollection) as a gold disc on its edge, turning and bobbing.
// - Everything else in the shape and size of its object's collider, a 1 m box without one.
//
// Bad input draws nothing for that renderer: a scale of zero or below on any axis, a collider
// of size zero or below, a material the resources do not define (`cellblock validate` refuses
// all three, with their place in the content).
//
// Per-character state (speed, stride, the strike's clock) is kept in a list that is reserved
// once and reused; a character gone for a while leaves it, a new scene empties it. No heap
// allocation in a steady frame.

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "app/window/FigureModel.h"
#include "app/window/GlSceneRenderer.h"
#include "app/window/VehicleModel.h"

namespace cb {

class DrawView;
class Engine;
class Scene;
class SceneObject;
struct DrawnRenderer;

class WorldPainter {
public:
    WorldPainter();
    // Draws every renderer of `view` and the markers, then the blended shapes; `eye` is the
    // camera's position (a figure whose head holds the eye is not drawn: it is the viewer).
    // What stands under `eyeBody` (the body a first-person eye is carried in) is not drawn.
    void paint(Engine& engine, const DrawView& view, GlSceneRenderer& scene, Vec3 eye,
               const SceneObject* eyeBody = nullptr);

    // For tests: figures and vehicles drawn in the last paint, and whether a guide target was marked.
    int figuresDrawn() const { return figures_; }
    int vehiclesDrawn() const { return vehicles_; }
    // Where the last paint drew cars, bikes left out (the first of them, as many as it keeps).
    std::span<const Vec3> carsDrawn() const {
        return {carsAt_.data(), std::min(carsAt_.size(), static_cast<std::size_t>(cars_))};
    }
    bool targetMarked() const { return targetMarked_; }
    // Where the last paint stood the guide's beam (when it marked a target), and the arrows' legs
    // it laid, start and end on the ground in the order the way runs: what a person follows.
    Vec3 targetAt() const { return targetAt_; }
    struct GuideLeg {
        Vec3 from, to;
    };
    std::span<const GuideLeg> guideLegs() const { return {legs_.data(), legCount_}; }
    // The move the last paint gave to the character `object`, if it drew it.
    const FigurePose* poseOf(const SceneObject* object) const;

    static constexpr std::size_t kMaxTracked = 256;

private:
    struct Tracked {
        const SceneObject* object = nullptr;
        std::uint64_t seen = 0;  // the paint that last drew it
        Vec3 last;               // its position then
        float speed = 0;         // smoothed, m/s over the ground
        float stride = 0;        // walking cycles covered
        float clock = 0;         // seconds in the current move, for moves without a graph's time
        float strike = -1;       // seconds since the punch was thrown; below 0 none
        float flash = 0;         // seconds of white left
        float hitPoints = -1;    // the kit's hit points when last seen
        float wheelTurn = 0;     // degrees a vehicle's wheels have rolled
        std::size_t materialHash = 0;
        FigureLook look;
        const void* graph = nullptr;  // the graph and state the move was read from
        std::size_t state = static_cast<std::size_t>(-1);
        FigureMove stateMove = FigureMove::Idle;
        bool stateLoops = false;
        bool stateKnown = false;  // the state's name says a move
        FigurePose pose;
        bool capDrawn = false;
        bool hidden = false;  // not drawn this paint: it holds the eye
        Vec3 crown;           // where its head's top was drawn, in the world
    };

    Tracked& track(const SceneObject& object, bool& fresh);
    void forgetStale();
    void drawFigure(Engine& engine, const SceneObject& character, const DrawnRenderer& body, bool bodyRenderer,
                    GlSceneRenderer& scene, Vec3 eye, float dt);
    void drawVehicle(const SceneObject& object, Color paint, GlSceneRenderer& scene, float dt);
    void drawCoin(const SceneObject& object, Color gold, GlSceneRenderer& scene, float time);
    void drawGuide(GlSceneRenderer& scene, float time, Vec3 eye);
    bool isGuideArrow(const SceneObject& object) const;

    std::vector<Tracked> tracked_;
    std::uint64_t paints_ = 0;
    const Scene* scene_ = nullptr;
    FigureModel figure_;
    VehicleModel vehicle_;
    int figures_ = 0, vehicles_ = 0, cars_ = 0;
    bool targetMarked_ = false;
    Vec3 targetAt_;
    std::array<Vec3, 16> carsAt_{};
    std::array<GuideLeg, 32> legs_{};
    std::size_t legCount_ = 0;
};

}  // namespace cb
