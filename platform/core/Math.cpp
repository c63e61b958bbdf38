/*
 * Does the rotation and angle maths behind the header's declarations. `euler` multiplies three
 * axis turns and `eulerAngles` undoes that same order, so the two must change together.
 * `rotateTowards` measures the angle left and gives `slerp` the fraction one step covers, while
 * `lerpAngle` gets its shortest difference from `deltaAngle`, which wraps with `repeat`.
 */
#include "platform/core/Math.h"

#include <algorithm>

namespace cb {

Vec3 moveTowards(Vec3 current, Vec3 target, float maxDistance) {
    Vec3 delta = target - current;
    float d = delta.length();
    // Returning the target itself prevents overshoot and, when the points coincide, a division by
    // zero.
    if (d <= maxDistance || d < 1e-8f) return target;
    return current + delta / d * maxDistance;
}

Quat Quat::angleAxis(float degrees, Vec3 axis) {
    Vec3 n = axis.normalized();
    // A quaternion stores half the angle: 90 degrees about y gives (0, 0.7071, 0, 0.7071).
    float half = degrees * kDegToRad * 0.5f;
    float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::euler(Vec3 degrees) {
    return angleAxis(degrees.y, Vec3::up()) * angleAxis(degrees.x, Vec3::right()) *
           angleAxis(degrees.z, Vec3::forward());
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f) return identity();
    return {x / l, y / l, z / l, w / l};
}

Quat Quat::operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    // Two cross products stand in for q * v * inverse; the shortcut holds only for a unit
    // quaternion.
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.lengthSquared() < 1e-12f) return identity();
    // The order matters: up (0, 1, 0) cross forward (0, 0, 1) gives right (1, 0, 0), and swapping
    // them would mirror the result.
    Vec3 r = cross(up, f);
    if (r.lengthSquared() < 1e-12f) {
        // forward is parallel to up: any right vector perpendicular to it serves
        r = cross(std::fabs(f.y) < 0.99f ? Vec3::up() : Vec3::right(), f);
    }
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Rotation matrix with columns r, u, f converted to a quaternion.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    // Each branch divides by four times the component it takes from the diagonal, so it must pick
    // one well away from zero. A half turn about y has trace -1 and w = 0; the `m11` branch then
    // gets s = 4 and y = 1.
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    float c = dot(a, b);
    // q and -q are the same rotation, so flipping `b` changes only the way round.
    if (c < 0) {  // the shorter arc
        b = {-b.x, -b.y, -b.z, -b.w};
        c = -c;
    }
    // For nearly equal rotations `sin(theta)` approaches zero, so a straight blend, normalized
    // again, replaces the division by it.
    if (c > 0.9995f) {
        Quat q{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t};
        return q.normalized();
    }
    float theta = std::acos(std::min(c, 1.0f));
    float s = std::sin(theta);
    float wa = std::sin((1 - t) * theta) / s;
    float wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}.normalized();
}

namespace {
float wrap360(float degrees) {
    float r = std::fmod(degrees, 360.0f);
    // `fmod` keeps the sign of its input, so -90 arrives here as -90 and leaves as 270.
    if (r < 0) r += 360.0f;
    if (r >= 359.9995f) r = 0;  // keep 360 - epsilon from showing as 360
    return r;
}
}  // namespace

Vec3 Quat::eulerAngles() const {
    // Inverse of yaw * pitch * roll.
    Quat q = normalized();
    float sinPitch = 2 * (q.w * q.x - q.y * q.z);
    float pitch, yaw, roll;
    // The threshold also keeps `asin` from a sine that rounding has pushed past 1.
    if (std::fabs(sinPitch) >= 0.99999f) {
        // gimbal lock: fold the roll into the yaw
        pitch = std::copysign(kPi / 2, sinPitch);
        // At a pitch of 90 only yaw minus roll can be recovered: euler (90, 50, 20) reads back as
        // (90, 30, 0), the same rotation.
        yaw = std::atan2(-2 * (q.x * q.z - q.w * q.y), 1 - 2 * (q.y * q.y + q.z * q.z));
        roll = 0;
    } else {
        pitch = std::asin(sinPitch);
        yaw = std::atan2(2 * (q.x * q.z + q.w * q.y), 1 - 2 * (q.x * q.x + q.y * q.y));
        roll = std::atan2(2 * (q.x * q.y + q.w * q.z), 1 - 2 * (q.x * q.x + q.z * q.z));
    }
    return {wrap360(pitch * kRadToDeg), wrap360(yaw * kRadToDeg), wrap360(roll * kRadToDeg)};
}

float angleBetween(Quat a, Quat b) {
    // `fabs` treats q and -q as one rotation; `min` stops rounding from giving `acos` a value
    // above 1, which would be NaN.
    float c = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
    return 2.0f * std::acos(c) * kRadToDeg;
}

Quat rotateTowards(Quat from, Quat to, float maxDegrees) {
    from = from.normalized();
    to = to.normalized();
    // Written as a negation so that a NaN step also leaves `from` in place.
    if (!(maxDegrees > 0)) return from;
    // The angle from the difference rotation's sine and cosine halves: acos of the dot product
    // loses the small angles a per-frame step works with.
    const Quat d = from.inverse() * to;
    // `fabs` on w keeps the angle at 180 or less, matching the arc `slerp` takes.
    const float angle = 2.0f * std::atan2(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), std::fabs(d.w)) * kRadToDeg;
    if (angle <= maxDegrees) return to;
    // Here the angle exceeds a positive step, so the fraction lies between 0 and 1: a step of 10
    // with 40 left gives 0.25.
    return Quat::slerp(from, to, maxDegrees / angle);
}

// `floor` rounds down, so negatives wrap upwards: repeat(-30, 360) is -30 + 360 = 330. The clamp
// catches rounding at the ends; `length` must be positive.
float repeat(float t, float length) { return std::clamp(t - std::floor(t / length) * length, 0.0f, length); }

float deltaAngle(float from, float to) {
    // From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20
    // below.
    float d = repeat(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}

float lerpAngle(float from, float to, float t) { return from + deltaAngle(from, to) * clamp01(t); }

std::ostream& operator<<(std::ostream& out, Vec3 v) { return out << '(' << v.x << ", " << v.y << ", " << v.z << ')'; }
std::ostream& operator<<(std::ostream& out, Quat q) {
    return out << '(' << q.x << ", " << q.y << ", " << q.z << ", " << q.w << ')';
}

}  // namespace cb
