/*
 * Moves an object along a Catmull-Rom curve at an even speed by means of a table of cumulative
 * lengths. rebuild() copies the points' positions into knots_ and samples the curve into lengths_;
 * onTick adds to travelled_, and place() turns that distance back into a position through locate()
 * and curve(). An empty lengths_ means there is no path, and onTick then does nothing. Because
 * positions are copied, a point that moves changes the path only at the next rebuild().
 */
#include "platform/kits/character/SplineFollower.h"

#include <algorithm>
#include <cmath>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"

namespace cb {

const bool SplineFollower::registered_ = registerClass<SplineFollower>("SplineFollower", [](auto& c) {
    c.field("points", &SplineFollower::points_);
    c.field("speed", &SplineFollower::speed_);
    c.field("loop", &SplineFollower::loop_);
    c.field("faceAlong", &SplineFollower::faceAlong_);
    c.op("pause", &SplineFollower::pause);
    c.op("resume", &SplineFollower::resume);
});

void SplineFollower::pause(float seconds) {
    paused_ = true;
    // Zero, a negative value or NaN all end up as 0, which onTick reads as a pause without a
    // timer.
    pauseLeft_ = seconds > 0 ? seconds : 0.0f;
}

void SplineFollower::resume() {
    paused_ = false;
    pauseLeft_ = 0;
}

void SplineFollower::onStarted() {
    rebuild();
    travelled_ = 0;
    if (!lengths_.empty()) place();
}

void SplineFollower::rebuild() {
    knots_.clear();
    lengths_.clear();
    for (const Ref<SceneObject>& p : points_)
        if (SceneObject* o = p.get()) knots_.push_back(o->transform().position());
    if (knots_.size() < 2) {
        if (!warned_)
            Log::warning("SplineFollower on ", object().path(), ": needs at least two points, has ", knots_.size());
        warned_ = true;
        // A single leftover knot makes no path; both lists are now empty, the state the other
        // methods test for.
        knots_.clear();
        return;
    }
    // A good build arms the warning again, so a later rebuild that finds too few points is
    // reported too.
    warned_ = false;
    // A closed path has one more span, from the last knot back to the first: 4 knots give 3 spans
    // open and 4 looped.
    const std::size_t spans = loop_ ? knots_.size() : knots_.size() - 1;
    lengths_.reserve(spans * kSamplesPerSpan + 1);
    // The leading 0 is the path's start, so piece k runs from lengths_[k] to lengths_[k + 1]; 3
    // spans of 16 samples make 49 entries.
    lengths_.push_back(0.0f);
    for (std::size_t s = 0; s < spans; ++s) {
        Vec3 previous = curve(s, 0.0f);
        for (int k = 1; k <= kSamplesPerSpan; ++k) {
            Vec3 here = curve(s, static_cast<float>(k) / kSamplesPerSpan);
            lengths_.push_back(lengths_.back() + distance(previous, here));
            previous = here;
        }
    }
    // The new path may be shorter, so the kept distance is wrapped or clamped to it.
    setDistanceTravelled(travelled_);
}

void SplineFollower::setDistanceTravelled(float metres) {
    const float total = pathLength();
    if (total <= 0) {
        travelled_ = 0;
        return;
    }
    // fmod keeps the sign of its first argument, so the total is added and the remainder taken
    // again. On a path of 10, -3 becomes 7 and 23 becomes 3.
    if (loop_) travelled_ = std::fmod(std::fmod(metres, total) + total, total);
    else travelled_ = std::clamp(metres, 0.0f, total);
}

bool SplineFollower::reachedEnd() const { return !loop_ && !lengths_.empty() && travelled_ >= pathLength(); }

Vec3 SplineFollower::curve(std::size_t span, float t) const {
    const std::size_t n = knots_.size();
    // A span needs a neighbour on each side. A loop wraps the index, so with 4 knots -1 reads knot
    // 3; an open path clamps it, so the end knots are used twice.
    auto at = [&](std::ptrdiff_t i) -> Vec3 {
        if (loop_)
            return knots_[static_cast<std::size_t>(
                (i % static_cast<std::ptrdiff_t>(n) + static_cast<std::ptrdiff_t>(n)) %
                static_cast<std::ptrdiff_t>(n))];
        return knots_[static_cast<std::size_t>(std::clamp<std::ptrdiff_t>(i, 0, static_cast<std::ptrdiff_t>(n) - 1))];
    };
    const auto i = static_cast<std::ptrdiff_t>(span);
    const Vec3 p0 = at(i - 1), p1 = at(i), p2 = at(i + 1), p3 = at(i + 2);
    const float t2 = t * t, t3 = t2 * t;
    // At t = 0 this comes to p1 and at t = 1 to p2, so the curve passes through the knots and
    // neighbouring spans meet; p0 and p3 only shape the tangents.
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

void SplineFollower::locate(float metres, std::size_t& span, float& t) const {
    // lengths_ has one entry per sample; find the sample piece holding `metres`.
    const auto it = std::upper_bound(lengths_.begin(), lengths_.end(), metres);
    // upper_bound gives the first entry beyond the distance, so the piece starts one entry
    // earlier: with lengths 0, 2, 5 and a distance of 3 it finds index 2, and k is 1.
    std::size_t k = it == lengths_.begin() ? 0 : static_cast<std::size_t>(it - lengths_.begin()) - 1;
    const std::size_t last = lengths_.size() - 2;  // index of the last piece's start
    // At the full length upper_bound returns the end, which would leave no entry k + 1; the clamp
    // picks the last piece, where f becomes 1. The subtraction above needs at least two entries,
    // which the callers check.
    k = std::min(k, last);
    const float piece = lengths_[k + 1] - lengths_[k];
    // Coincident knots can give a piece of no length, which must not be divided by.
    const float f = piece > 1e-6f ? std::clamp((metres - lengths_[k]) / piece, 0.0f, 1.0f) : 0.0f;
    span = k / kSamplesPerSpan;
    // Pieces are evenly spaced in t within a span: k = 20 with f = 0.5 is span 1 at (4 + 0.5) / 16
    // = 0.28125.
    t = (static_cast<float>(k % kSamplesPerSpan) + f) / kSamplesPerSpan;
}

Vec3 SplineFollower::pointAt(float metres) const {
    if (lengths_.size() < 2) return transform().position();
    const float total = pathLength();
    if (loop_ && total > 0) metres = std::fmod(std::fmod(metres, total) + total, total);
    std::size_t span = 0;
    float t = 0;
    locate(std::clamp(metres, 0.0f, total), span, t);
    return curve(span, t);
}

Vec3 SplineFollower::directionAt(float metres) const {
    if (lengths_.size() < 2) return transform().forward();
    const float total = pathLength();
    if (loop_ && total > 0) metres = std::fmod(std::fmod(metres, total) + total, total);
    std::size_t span = 0;
    float t = 0;
    locate(std::clamp(metres, 0.0f, total), span, t);
    constexpr float eps = 0.01f;
    // The direction is the difference between two nearby points on the same span. At a span's end
    // one side is clamped, so t = 0 compares 0 with 0.01.
    const Vec3 d = curve(span, std::min(1.0f, t + eps)) - curve(span, std::max(0.0f, t - eps));
    return d.normalized();
}

void SplineFollower::place() {
    transform().setPosition(pointAt(travelled_));
    if (!faceAlong_) return;
    const Vec3 d = directionAt(travelled_);
    // Where the curve has no usable direction, as between coincident points, the object keeps its
    // rotation.
    if (d.lengthSquared() > 1e-8f) transform().setRotation(Quat::lookRotation(d));
}

void SplineFollower::onTick() {
    if (lengths_.empty()) return;
    const float dt = engine().time().deltaTime();
    if (paused_) {
        if (pauseLeft_ > 0) {
            pauseLeft_ -= dt;
            if (pauseLeft_ <= 0) resume();
        }
        // The tick that ends a timed pause doesn't move the object either; movement starts on the
        // next one.
        return;
    }
    if (dt <= 0 || reachedEnd()) return;
    setDistanceTravelled(travelled_ + speed_ * dt);
    place();
}

}  // namespace cb
