#pragma once
// How the vehicle camera looks at one vehicle: what a car or bike record hands it when its
// driver sits down.
//
// - switchViews: the fixed views (objects whose world pose the camera takes) that the camera's
//   switch index steps through after its own chase view; the span points into the record.
// - distance and height in metres behind and above the vehicle; angle in degrees the chase view
//   looks down.

#include <span>

#include "platform/core/Handle.h"
#include "platform/core/SceneObject.h"

namespace cb {

struct CameraView {
    std::span<const Ref<SceneObject>> switchViews;
    float distance = 0;
    float height = 0;
    float angle = 0;
};

}  // namespace cb
