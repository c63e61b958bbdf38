#pragma once
// A camera. Headless there is nothing to draw; the settings are kept for whoever draws and for
// tests. The component's own enabled flag is the camera's enabled state, and it renders while it
// is enabled on an object active in the hierarchy.
//
// - `main` is the camera sounds and look-ups treat as the player's eye: the first camera, in
//   scene order, that renders and whose object is tagged "MainCamera". A search, not for frames.
// - Fields "farClipPlane" (metres, default 1000), "orthographic" (default false),
//   "orthographicSize" (half the view's height in metres, default 5) and "fieldOfView" (vertical,
//   degrees, default 60).

#include "platform/core/Component.h"

namespace cb {

class Engine;

class Camera : public Component {
public:
    float farClipPlane() const { return farClipPlane_; }
    void setFarClipPlane(float metres) { farClipPlane_ = metres; }
    bool orthographic() const { return orthographic_; }
    void setOrthographic(bool orthographic) { orthographic_ = orthographic; }
    float orthographicSize() const { return orthographicSize_; }
    void setOrthographicSize(float metres) { orthographicSize_ = metres; }
    float fieldOfView() const { return fieldOfView_; }
    void setFieldOfView(float degrees) { fieldOfView_ = degrees; }

    bool rendering() const { return isActiveAndEnabled(); }

    static constexpr const char* kMainTag = "MainCamera";
    static Camera* main(Engine& engine);

private:
    float farClipPlane_ = 1000.0f;
    bool orthographic_ = false;
    float orthographicSize_ = 5.0f;
    float fieldOfView_ = 60.0f;
    static const bool registered_;
};

}  // namespace cb
