/*
 * Turns a collider box, a steering angle and a rolling angle into a fixed array of coloured boxes
 * and cylinders. Each call of pose starts the list afresh and takes either the bike or the car
 * branch, both of which append through add. The lights must be appended last, because glowing only
 * gives a count from the end of the list.
 */
#include "app/window/VehicleModel.h"

#include <algorithm>

namespace cb {
namespace {

constexpr Color kTyre{0.07f, 0.07f, 0.08f, 1.0f};
constexpr Color kHub{0.72f, 0.74f, 0.76f, 1.0f};
constexpr Color kGlass{0.12f, 0.2f, 0.3f, 1.0f};
constexpr Color kTrim{0.1f, 0.1f, 0.11f, 1.0f};
constexpr Color kHeadlight{1.0f, 0.96f, 0.75f, 1.0f};
constexpr Color kTaillight{0.9f, 0.08f, 0.06f, 1.0f};

}  // namespace

void VehicleModel::add(Shape shape, Vec3 centre, Quat rotation, Vec3 size, Color color) {
    // A part beyond kMaxParts is dropped without notice. A car uses 23 of the 24 places and a bike
    // 9, so count again before adding more.
    if (count_ < parts_.size()) parts_[count_++] = {shape, centre, rotation, size, color};
}

void VehicleModel::pose(const VehiclePose& p, Vec3 c, Vec3 size, Color paint) {
    count_ = 0;
    glowing_ = 0;
    // Minimum sizes keep a flat or empty collider from giving parts of zero or negative size.
    const float w = std::max(size.x, 0.2f), h = std::max(size.y, 0.2f), l = std::max(size.z, 0.5f);
    const float bottom = c.y - h / 2;
    // The wheel stands on the box's floor; a cylinder's axis is y, laid along x.
    const Quat axle = Quat::angleAxis(90, {0, 0, 1});
    auto wheel = [&](Vec3 at, float radius, float width, float steer, bool frontRight) {
        // Rolling is applied first and steering second, so a steered wheel still rolls about its
        // own axle.
        const Quat turn = Quat::angleAxis(steer, {0, 1, 0}) * Quat::angleAxis(p.wheelTurn, {1, 0, 0});
        add(Shape::Cylinder, at, turn * axle, {radius * 2, width, radius * 2}, kTyre);
        // A spoke across the hub shows the wheel turning.
        add(Shape::Box, at, turn, {width * 1.06f, radius * 1.3f, radius * 0.28f}, kHub);
        if (frontRight) frontRight_ = turn;
    };
    if (p.bike) {
        // The wheel centres are one radius in from each end, so the tyres end flush with the box:
        // length 2 and radius 0.3 put them 0.7 from the middle.
        const float r = std::min(0.34f, h * 0.3f);
        const float half = l / 2 - r;
        wheel({c.x, bottom + r, c.z + half}, r, 0.1f, p.steer, true);
        wheel({c.x, bottom + r, c.z - half}, r, 0.12f, 0, false);
        add(Shape::Box, {c.x, bottom + r * 1.9f, c.z}, {}, {0.22f, r * 1.1f, l * 0.62f}, paint);  // tank and frame
        add(Shape::Box, {c.x, bottom + r * 2.5f, c.z - l * 0.12f}, {}, {0.26f, 0.08f, l * 0.3f}, kTrim);  // seat
        // Handlebars and fork take the same angle as the front wheel, so they turn together.
        const Quat bars = Quat::angleAxis(p.steer, {0, 1, 0});
        add(Shape::Box, {c.x, bottom + r * 3.0f, c.z + half - 0.12f}, bars, {0.7f, 0.05f, 0.05f}, kTrim);
        add(Shape::Box, {c.x, bottom + r * 2.2f, c.z + half - 0.06f}, bars, {0.06f, r * 1.8f, 0.06f}, kHub);
        glowing_ = 1;
        add(Shape::Box, {c.x, bottom + r * 2.5f, c.z + half + 0.02f}, {}, {0.14f, 0.1f, 0.06f}, kHeadlight);
        return;
    }
    // A car 1.5 high gets wheels of radius 0.36; the limits keep very low or tall boxes plausible.
    const float r = std::clamp(h * 0.24f, 0.22f, 0.45f);
    const float bodyBottom = bottom + r * 0.6f;
    const float bodyTop = bottom + h * 0.58f;
    const float bodyH = bodyTop - bodyBottom;
    add(Shape::Box, {c.x, bodyBottom + bodyH / 2, c.z}, {}, {w, bodyH, l}, paint);
    // The cabin: glass all round, pillars and the roof in the body's colour, set back a little.
    const float cabinH = c.y + h / 2 - bodyTop;
    const float cabinL = l * 0.5f, cabinZ = c.z - l * 0.06f;
    add(Shape::Box, {c.x, bodyTop + cabinH * 0.45f, cabinZ}, {}, {w * 0.86f, cabinH * 0.9f, cabinL}, kGlass);
    // The roof fills the top tenth of the cabin, just where the glass ends.
    add(Shape::Box, {c.x, bodyTop + cabinH * 0.95f, cabinZ}, {}, {w * 0.88f, cabinH * 0.1f, cabinL * 1.02f}, paint);
    // Pillars stand at the rear, front and middle of the cabin, centred on the side faces of the
    // glass so that they show through.
    for (const float z : {cabinZ - cabinL / 2, cabinZ + cabinL / 2, cabinZ})
        for (const float side : {-1.0f, 1.0f})
            add(Shape::Box, {c.x + side * w * 0.43f, bodyTop + cabinH * 0.45f, z}, {}, {0.07f, cabinH * 0.9f, 0.08f},
                paint);
    add(Shape::Box, {c.x, bodyBottom + 0.06f, c.z + l / 2}, {}, {w * 1.02f, 0.14f, 0.1f}, kTrim);  // bumpers
    add(Shape::Box, {c.x, bodyBottom + 0.06f, c.z - l / 2}, {}, {w * 1.02f, 0.14f, 0.1f}, kTrim);
    const float axleZ = l / 2 - r * 1.5f;
    for (const float side : {1.0f, -1.0f}) {
        // A tyre 0.26 wide centred 0.12 inside the side stands out by 0.01, which keeps its face
        // from coinciding with the body's.
        const float x = c.x + side * (w / 2 - 0.12f);
        wheel({x, bottom + r, c.z + axleZ}, r, 0.26f, p.steer, side > 0);
        wheel({x, bottom + r, c.z - axleZ}, r, 0.26f, 0, false);
    }
    glowing_ = 4;
    for (const float side : {1.0f, -1.0f}) {
        // The lamps reach slightly past the body's ends, so the paint does not cover them.
        add(Shape::Box, {c.x + side * w * 0.34f, bodyTop - bodyH * 0.3f, c.z + l / 2 + 0.01f}, {},
            {w * 0.2f, bodyH * 0.22f, 0.04f}, kHeadlight);
        add(Shape::Box, {c.x + side * w * 0.36f, bodyTop - bodyH * 0.3f, c.z - l / 2 - 0.01f}, {},
            {w * 0.16f, bodyH * 0.2f, 0.04f}, kTaillight);
    }
}

}  // namespace cb
