#pragma once
// A person built of primitives, about 1.8 m tall: head, torso, upper and lower arms and legs
// joined at shoulders, elbows, hips and knees, hands and feet as small boxes, and the pieces of a
// role's outfit (a cap, a dress, a stripe). `pose` lays the parts out for one moment of a move, in
// the figure's own space: feet on y = 0, facing +z, x to its right.
//
// - The move and its phase come from the character's animation state (see WorldPainter); the
//   model itself knows nothing of the scene, so a test can pose it and measure it.
// - A look is chosen once per figure from the material its renderer names and its object's name
//   (see FigureLook::of): the role's colours first (prisoner orange, guard navy with a cap, police
//   dark blue with white, gang black with a red bandana, civilians muted and mixed, the girlfriend
//   in her dress with long hair, the boss heavy-set in a pale suit with its jacket open on a dark
//   shirt and a chain, grey hair and dark glasses), then build, height, hair and skin from a seed
//   made of the names, so no two civilians are alike.
// - No allocation: the parts live in a fixed array.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "app/window/GlSceneRenderer.h"
#include "platform/core/Math.h"

namespace cb {

enum class FigureRole : std::uint8_t { Prisoner, Guard, Police, Gang, Civilian, Girlfriend, Boss };

enum class FigureMove : std::uint8_t {
    Idle,  // standing, breathing (phase: the breath)
    Walk,  // legs and arms swing (phase: the stride; speed sets the swing)
    Run,
    Punch,   // the right arm thrown forward (phase: 0 wind-up .. 0.5 full reach .. 1 back)
    Hit,     // a lean back (phase: 0 .. 1 of the blow)
    Fall,    // falls over backwards and lies (phase: 0 standing .. 1 on the ground)
    Seated,  // sitting as a driver, hands forward on a wheel (the figure's origin is the seat)
    Riding,  // astride a bike
    PushUp,  // face down on straight arms, the body lowered and raised (phase)
    Blow,    // a tapping task's strike at a door or a man (phase)
    Jump,
};

struct FigureLook {
    FigureRole role = FigureRole::Civilian;
    Color top{0.5f, 0.5f, 0.5f, 1.0f};
    Color legs{0.3f, 0.3f, 0.35f, 1.0f};
    Color skin{0.85f, 0.66f, 0.52f, 1.0f};
    Color hair{0.15f, 0.1f, 0.07f, 1.0f};
    Color shoes{0.12f, 0.1f, 0.1f, 1.0f};
    Color accent{1, 1, 1, 1};  // the stripe, the cap's band, the bandana
    bool cap = false;
    bool stripes = false;
    bool dress = false;
    bool longHair = false;
    bool apron = false;   // the kitchen gang's cook's apron over the gang's black
    float build = 1.0f;   // shoulder width and girth
    float height = 1.8f;  // to the crown

    // The look of a figure whose renderer names `material` (its colour `materialColor`) on an
    // object named `objectName`. Roles by words in either name: "prisoner", "guard", "police" (or a
    // body named "officer" or "jailer"), "gang" (or "ambusher"), "boss", "girlfriend" or a "dress"
    // material; anything else is a civilian. A gang's "kitchen" material adds a cook's apron. The `player` is a prisoner in prison orange, else a
    // civilian in the colour of what he wears.
    static FigureLook of(std::string_view material, Color materialColor, std::string_view objectName,
                         bool player = false);
    static FigureRole roleOf(std::string_view material, std::string_view objectName, bool player = false);
};

struct FigurePose {
    FigureMove move = FigureMove::Idle;
    float phase = 0;  // of the move's cycle or progress, 0..1
    float speed = 0;  // m/s over the ground, for the swing's size
    float flash = 0;  // 0..1: a struck figure lights up white
};

struct FigurePart {
    Shape shape = Shape::Box;
    Vec3 centre;
    Quat rotation;
    Vec3 size{1, 1, 1};  // a box's sides, a capsule's width and length, a sphere's diameter
    Color color;
};

class FigureModel {
public:
    static constexpr std::size_t kMaxParts = 28;

    void pose(const FigurePose& pose, const FigureLook& look);

    std::span<const FigurePart> parts() const { return {parts_.data(), count_}; }
    // Where the joints ended up in the last pose, for tests: the crown, the right hand, the hips.
    Vec3 crown() const { return crown_; }
    Vec3 rightHand() const { return rightHand_; }
    Vec3 hips() const { return hips_; }

private:
    void add(Shape shape, Vec3 centre, Quat rotation, Vec3 size, Color color);
    // A limb from `from` to `to`, `thickness` across.
    void limb(Vec3 from, Vec3 to, float thickness, Color color);

    std::array<FigurePart, kMaxParts> parts_{};
    std::size_t count_ = 0;
    Color flashTo_{1, 1, 1, 1};
    float flash_ = 0;
    Vec3 crown_, rightHand_, hips_;
};

}  // namespace cb
