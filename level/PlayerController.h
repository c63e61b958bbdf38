#pragma once
// The rolling-ball sample's ball: four buttons push it, pickups ("PickUp") it rolls into vanish
// and count; the twelfth shows "YOU WIN!".

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class Rigidbody;
class Text;

class PlayerController : public Component {
public:
    static constexpr int kPickupsToWin = 12;

    float speed = 0;
    Ref<Text> countText;
    Ref<Text> winText;
    int count = 0;
    Ref<Rigidbody> rigidBody;

    void onStarted() override;
    void onTriggerEnter(Collider& other) override;

    void MoveLeft();
    void MoveRight();
    void MoveUp();
    void MoveDown();
    void SetCountText();

private:
    void push(float x, float z);
};

}  // namespace cb
