/*
 * Stores a path's corners in a buffer reserved at construction, which clearing empties but keeps
 * allocated.
 */
#include "platform/nav/NavPath.h"

namespace cb {

NavPath::NavPath() { corners_.reserve(kMaxCorners); }

float NavPath::length() const {
    float total = 0.0f;
    // Starting at 1 makes zero or one corner give length 0.
    for (std::size_t i = 1; i < corners_.size(); ++i) total += distance(corners_[i - 1], corners_[i]);
    return total;
}

void NavPath::clear() {
    corners_.clear();
    status_ = NavPathStatus::Invalid;
}

void NavPath::addCorner(Vec3 corner) {
    if (corners_.size() < kMaxCorners) corners_.push_back(corner);
}

}  // namespace cb
