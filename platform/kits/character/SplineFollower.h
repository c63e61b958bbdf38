#pragma once
// "SplineFollower": carries its object along a smooth path through a list of points (the escape
// boat runs on one).
//
// - Fields: "points" (objects whose world positions the path passes through, in order; read when
//   the follower starts and on `rebuild`), "speed" (metres per game second along the path,
//   default 5), "loop" (default false: the path closes from the last point back to the first),
//   "faceAlong" (default true: the object turns to face along the path).
// - The path is a Catmull-Rom curve through the points, travelled at an even speed (each span is
//   measured in kSamplesPerSpan pieces when the path is built). When first started the object is
//   put at the path's start; an open path ends at its last point, where the follower stays
//   (`reachedEnd`).
// - The component's enabled flag lets it move at all; disabled it holds where it is and keeps
//   its place on the path and any pause.
// - pause(seconds): stops the movement. With seconds > 0 it resumes by itself once that many game
//   seconds have passed while the follower is enabled (time stands still while it is disabled
//   or the time scale is 0); 0 or less means it waits for `resume`. A later pause replaces an
//   earlier one. resume(): moves again from the next frame on and ends any pause.
// - Fewer than two usable points (a point reference that reads empty is skipped): one warning
//   naming the object, and it holds still until `rebuild` finds enough.
// - A steady frame allocates nothing; building the path does.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"
#include "platform/core/SceneObject.h"

namespace cb {

class SplineFollower : public Component {
public:
    static constexpr int kSamplesPerSpan = 16;

    void pause(float seconds);
    void resume();
    bool paused() const { return paused_; }
    // Game seconds left before a timed pause ends; 0 for an untimed pause or none.
    float pauseRemaining() const { return paused_ ? pauseLeft_ : 0.0f; }

    // Reads the points again and keeps the distance travelled (held to the new length).
    void rebuild();
    float pathLength() const { return lengths_.empty() ? 0.0f : lengths_.back(); }
    float distanceTravelled() const { return travelled_; }
    void setDistanceTravelled(float metres);
    bool reachedEnd() const;
    // The path's point at a distance from its start, and its direction there.
    Vec3 pointAt(float distance) const;
    Vec3 directionAt(float distance) const;

    std::vector<Ref<SceneObject>>& points() { return points_; }
    float speed() const { return speed_; }
    void setSpeed(float metresPerSecond) { speed_ = metresPerSecond; }
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }

    void onStarted() override;
    void onTick() override;

private:
    // Position on the curve of span `span` (0-based) at parameter t in 0..1.
    Vec3 curve(std::size_t span, float t) const;
    void locate(float distance, std::size_t& span, float& t) const;
    void place();

    std::vector<Ref<SceneObject>> points_;
    float speed_ = 5.0f;
    bool loop_ = false;
    bool faceAlong_ = true;

    std::vector<Vec3> knots_;     // the points' positions when the path was built
    std::vector<float> lengths_;  // cumulative length at each sample, kSamplesPerSpan per span
    float travelled_ = 0;
    bool paused_ = false;
    float pauseLeft_ = 0;  // 0 while paused: no automatic resume
    bool warned_ = false;
    static const bool registered_;
};

}  // namespace cb
