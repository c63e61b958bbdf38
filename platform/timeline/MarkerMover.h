#pragma once
// Moves its object onto its markers, for cut scenes and scene events.
//
// - "MoveTo(k)": the object takes the world position and rotation of `markers`[k] at once (a
//   camera cutting to its next shot, a car put at the kerb).
// - "WalkTo(k)": the object goes there over time, at `speed` metres per game second, through
//   each marker on the way: from the marker it last reached (or, never moved yet, from where it
//   stands through markers 0, 1 ...) up or down the list to k. Unless `faceAlong` is false (a
//   gate sliding shut), it turns to face its way as it goes (about the vertical only) and keeps
//   that facing at the end. A figure walks: while it
//   moves, the float parameter `speedParameter` of the Animator on its object reads `speed`, and
//   0 once it arrives. A later WalkTo or MoveTo replaces a walk under way. A paused game (time
//   scale 0) holds it.
// - `lookAt`, when it names an object, turns the object to face that object's middle every frame
//   after everything has moved (a shot that keeps a walking figure in frame); it then overrides the
//   rotation a move would give.
// - A marker the list lacks, or one that names nothing, logs one line and the object stays where
//   it is.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class MarkerMover : public Component {
public:
    std::vector<Ref<SceneObject>> markers;
    float speed = 1.4f;
    bool faceAlong = true;
    std::string speedParameter;
    Ref<SceneObject> lookAt;
    float lookHeight = 1.5f;  // metres above the looked-at object's origin

    void MoveTo(int marker);
    void WalkTo(int marker);

    bool walking() const { return walking_; }

    void onTick() override;
    void onLateTick() override;
    void onDisabled() override;

private:
    void setWalkSpeed(float value);
    void face();

    int reached_ = -1;  // the marker it last stood on
    int goal_ = -1;
    int next_ = -1;  // the marker it is heading for while walking
    bool walking_ = false;
};

}  // namespace cb
