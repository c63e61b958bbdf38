/*
 * Drives a ball by button operations and counts what it picks up. The four moves share push, which
 * applies the force, and both onStarted and onTriggerEnter refresh the labels through
 * SetCountText.
 */
#include "level/PlayerController.h"

#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Text.h"

namespace cb {

namespace {
using P = PlayerController;
const bool registered = registerClass<P>("PlayerController", [](auto& c) {
    c.field("speed", &P::speed)
        .field("countText", &P::countText)
        .field("winText", &P::winText)
        .field("count", &P::count)
        .field("rigidBody", &P::rigidBody);
    c.op("MoveLeft", &P::MoveLeft)
        .op("MoveRight", &P::MoveRight)
        .op("MoveUp", &P::MoveUp)
        .op("MoveDown", &P::MoveDown)
        .op("SetCountText", &P::SetCountText);
});
}  // namespace

// Starts from zero whatever count the scene holds, and takes the body from its own object,
// replacing a reference set before.
void PlayerController::onStarted() {
    count = 0;
    SetCountText();
    if (Text* win = refTarget(*this, &PlayerController::winText)) win->setText("");
    rigidBody = getComponent<Rigidbody>();
}

// The force is scaled by frame time: speed 500 over a 0.02 s frame gives 10. The y part stays 0,
// so a push never lifts the ball.
void PlayerController::push(float x, float z) {
    if (Rigidbody* body = refTarget(*this, &PlayerController::rigidBody))
        body->addForce(Vec3{x, 0, z} * (speed * engine().time().deltaTime()));
}

void PlayerController::MoveLeft() { push(-1, 0); }
void PlayerController::MoveRight() { push(1, 0); }
void PlayerController::MoveUp() { push(0, 1); }
void PlayerController::MoveDown() { push(0, -1); }

void PlayerController::onTriggerEnter(Collider& other) {
    if (!other.object().compareTag("PickUp")) return;
    // Hidden before it is counted, so a pickup counts once.
    other.object().setActive(false);
    ++count;
    SetCountText();
}

void PlayerController::SetCountText() {
    if (Text* label = refTarget(*this, &PlayerController::countText)) label->setText("Count: " + std::to_string(count));
    // At 11 only the count changes; at 12 the win text appears too.
    if (count >= kPickupsToWin)
        if (Text* win = refTarget(*this, &PlayerController::winText)) win->setText("YOU WIN!");
}

}  // namespace cb
