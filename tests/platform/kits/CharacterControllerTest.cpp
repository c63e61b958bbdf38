// The character-control package's shared controller: which one is shared, its ragdoll switch on
// a real ragdoll, and walking from the joystick.

#include <gtest/gtest.h>

#include <vector>

#include "platform/kits/character/CharacterController.h"
#include "platform/kits/character/OnScreenJoystick.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "tests/platform/kits/KitScene.h"

namespace cb::test {
namespace {

// A character with three limbs held by kinematic bodies; the right arm's collider is off and the
// left leg's object is inactive (a limb the animation hides).
std::string ragdoll(const std::string& name, float x) {
    // The name is pasted into the JSON unescaped and becomes the root of paths such as
    // /Guard/Hips, so two characters in one scene need different names.
    return R"J({"name": ")J" + name + R"J(", "position": [)J" + std::to_string(x) + R"J(, 1, 0],
      "components": [{"class": "CharacterController"}],
      "children": [
        {"name": "Hips", "components": [{"class": "BoxCollider", "size": [0.4, 0.3, 0.3]},
                                          {"class": "Rigidbody", "isKinematic": true}],
         "children": [
           {"name": "ArmR", "position": [0.4, 0.3, 0], "components": [
             {"class": "CapsuleCollider", "radius": 0.08, "height": 0.6, "enabled": false},
             {"class": "Rigidbody", "isKinematic": true}]},
           {"name": "LegL", "active": false, "position": [-0.15, -0.5, 0], "components": [
             {"class": "CapsuleCollider", "radius": 0.1, "height": 0.8},
             {"class": "Rigidbody", "isKinematic": true}]}]}]})J";
}

// Follows shared() through load, a first activation and a deactivation. Creation order decides the
// answer, and an object that starts inactive does not count as created until it is first
// activated.
TEST(CharacterController, TheOneCreatedLastIsShared) {
    KitScene scene(std::string("[") + kKitFloor + "," + ragdoll("First", 0) + "," + ragdoll("Second", 3) + "," +
                   R"J({"name": "Late", "active": false, "components": [{"class": "CharacterController"}]}])J");
    // Late stands last in the scene list but has not been active yet, so the answer is Second,
    // which is listed after First.
    EXPECT_EQ(CharacterController::shared(), scene.component<CharacterController>("/Second"));
    scene.object("/Late")->setActive(true);
    EXPECT_EQ(CharacterController::shared(), scene.component<CharacterController>("/Late"))
        << "created when its object first became active";
    // Switching the shared controller's object off does not hand the role back to Second.
    scene.object("/Late")->setActive(false);
    EXPECT_EQ(CharacterController::shared(), scene.component<CharacterController>("/Late"))
        << "still the one created last";
}

// Switches one of two identical characters to a ragdoll and back, checking the flags of its limbs,
// the other character's bodies, and that the hips really drop.
TEST(CharacterController, RagdollSwitchFreesEveryBodyAndColliderUnderTheCharacter) {
    KitScene scene(std::string("[") + kKitFloor + "," + ragdoll("Guard", 0) + "," + ragdoll("Other", 3) + "]");
    auto* guard = scene.component<CharacterController>("/Guard");
    ASSERT_NE(guard, nullptr);
    // The bodies are still kinematic during this half second, so the height read next is that of
    // the held pose and not of a fall already under way.
    scene.run(Seconds{0.5});
    const float hipsBefore = scene.object("/Guard/Hips")->transform().position().y;

    guard->setRagdoll(true);
    std::vector<Rigidbody*> bodies;
    scene.object("/Guard")->getComponentsInChildren<Rigidbody>(bodies, true);
    std::vector<Collider*> colliders;
    scene.object("/Guard")->getComponentsInChildren<Collider>(colliders, true);
    // Hips, right arm and left leg make three, the leg being the one whose object starts inactive.
    // The counts must hold before the loops, which would pass without checking anything on empty
    // lists.
    ASSERT_EQ(bodies.size(), 3u);
    ASSERT_EQ(colliders.size(), 3u);
    for (Rigidbody* body : bodies) EXPECT_FALSE(body->isKinematic()) << body->object().path();
    // The right arm's collider was loaded with enabled false, so this shows that the switch turns
    // colliders on as well as freeing bodies.
    for (Collider* collider : colliders) EXPECT_TRUE(collider->enabled()) << collider->object().path();

    std::vector<Rigidbody*> others;
    scene.object("/Other")->getComponentsInChildren<Rigidbody>(others, true);
    for (Rigidbody* body : others) EXPECT_TRUE(body->isKinematic()) << "another character is left alone";

    scene.run(Seconds{1.5});
    EXPECT_LT(scene.object("/Guard/Hips")->transform().position().y, hipsBefore - 0.5f) << "the body falls";

    // The pointers collected while the ragdoll was on are used again here, so the limbs must be
    // the same objects after the switch back.
    guard->setRagdoll(false);
    for (Rigidbody* body : bodies) EXPECT_TRUE(body->isKinematic());
}

TEST(CharacterController, WalksWhereTheJoystickPointsAndStopsAsARagdoll) {
    // The speed of 4 sets the distance expected below: 4 a second for 1 second, from x = 0 to x =
    // 4.
    KitScene scene(std::string("[") + kKitFloor + R"J(,
      {"name": "Stick", "components": [{"class": "OnScreenJoystick"}]},
      {"name": "Hero", "components": [{"class": "CharacterController", "joystick": "/Stick", "moveSpeed": 4}]}])J");
    auto* stick = scene.component<OnScreenJoystick>("/Stick");
    auto* hero = scene.object("/Hero");
    ASSERT_TRUE(stick && hero);
    stick->press(100, 0);  // full right
    scene.run(Seconds{1});
    // The tolerance of 0.15 is under 0.04 seconds of walking at this speed.
    EXPECT_NEAR(hero->transform().position().x, 4.0f, 0.15f);
    EXPECT_NEAR(hero->transform().eulerAngles().y, 90.0f, 0.5f) << "facing the way it walks";
    // The stick stays pressed, so a controller that went on walking would be near x = 8 after the
    // next second.
    scene.component<CharacterController>("/Hero")->setRagdoll(true);
    scene.run(Seconds{1});
    EXPECT_NEAR(hero->transform().position().x, 4.0f, 0.15f);
}

}  // namespace
}  // namespace cb::test
