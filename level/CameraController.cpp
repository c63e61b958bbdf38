/*
 * Stores the camera's starting position as the offset, then places the camera at the ball's
 * position plus that offset; the rotation is left alone.
 */
#include "level/CameraController.h"

#include "platform/core/SceneObject.h"

namespace cb {

namespace {
const bool registered = registerClass<CameraController>("CameraController", [](auto& c) {
    c.field("player", &CameraController::player).field("offset", &CameraController::offset);
});
}  // namespace

// Replaces whatever offset the scene supplied.
void CameraController::onStarted() { offset = transform().position(); }

void CameraController::onLateTick() {
    if (SceneObject* ball = player.get()) transform().setPosition(ball->transform().position() + offset);
}

}  // namespace cb
