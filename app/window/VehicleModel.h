#pragma once
// A car or a bike built of primitives over the box its collider gives (see WorldPainter): a car's
// body, its cabin with windows and roof, four wheels that turn with the distance driven and whose
// front pair steers, lights front and back; a bike's frame, seat, bars and two wheels. Parts are
// in the vehicle's own space (the box's frame, +z forward), no allocation.

#include <array>
#include <span>

#include "app/window/FigureModel.h"

namespace cb {

struct VehiclePose {
    bool bike = false;
    float steer = 0;      // degrees, positive to the right
    float wheelTurn = 0;  // degrees the wheels have rolled
};

class VehicleModel {
public:
    static constexpr std::size_t kMaxParts = 24;

    // `centre` and `size` are the collider box; `paint` the body's colour.
    void pose(const VehiclePose& pose, Vec3 centre, Vec3 size, Color paint);

    std::span<const FigurePart> parts() const { return {parts_.data(), count_}; }
    // The parts that glow (lights), drawn unlit: the last `glowing` of `parts`.
    std::size_t glowing() const { return glowing_; }
    // Where the wheels are, for tests: the front right wheel's rotation.
    Quat frontRightWheel() const { return frontRight_; }

private:
    void add(Shape shape, Vec3 centre, Quat rotation, Vec3 size, Color color);

    std::array<FigurePart, kMaxParts> parts_{};
    std::size_t count_ = 0;
    std::size_t glowing_ = 0;
    Quat frontRight_;
};

}  // namespace cb
