// The player's punch: the fist goes out for its strike and comes back, a new punch waits for the
// cooldown, and each punch touches what stands in reach exactly once, never the player.

#include <gtest/gtest.h>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/kits/character/PlayerPunch.h"
#include "platform/physics/Collider.h"
#include "tests/platform/kits/KitScene.h"

namespace cb::test {
namespace {

// Counts the touches of triggers tagged "PlayerFist" (on a bag) or "Player" (on the fist).
class TouchTally : public Component {
public:
    std::string tag;
    int touches = 0;
    void onTriggerEnter(Collider& other) override {
        if (other.object().compareTag(tag)) ++touches;
    }
};

const bool registered = registerClass<TouchTally>("TouchTally", [](auto& c) { c.field("tag", &TouchTally::tag); });

// The player faces +z with a bag 1.6 m ahead, inside the fist's stretch (0.6 + 0.6 m, and its
// 0.3 m radius). The player is broad (1 m), so the stretched fist still overlaps its capsule.
std::string ring() {
    return std::string("[") + kKitFloor + R"J(,
      {"name": "Player", "tag": "Player", "components": [
        {"class": "CapsuleCollider", "center": [0, 1, 0], "radius": 1, "height": 2.5, "isTrigger": true},
        {"class": "Rigidbody", "isKinematic": true},
        {"class": "PlayerPunch", "fist": "./Fist"}], "children": [
        {"name": "Fist", "tag": "PlayerFist", "position": [0, 1.2, 0.6], "components": [
          {"class": "SphereCollider", "isTrigger": true, "radius": 0.3},
          {"class": "TouchTally", "tag": "Player"}]}]},
      {"name": "Bag", "position": [0, 0, 1.6], "components": [
        {"class": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.3},
        {"class": "TouchTally", "tag": "PlayerFist"}]}])J";
}

TEST(PlayerPunch, StrikesForItsTimeAndWaitsForTheCooldown) {
    ASSERT_TRUE(registered);
    KitScene scene(ring());
    scene.run(Seconds{0.1});
    auto* punch = scene.component<PlayerPunch>("/Player");
    SceneObject* fist = scene.object("/Player/Fist");
    ASSERT_TRUE(punch && fist);
    Collider* fistCollider = fist->getComponent<Collider>();
    EXPECT_FALSE(fistCollider->enabled()) << "at rest the fist touches nothing";
    EXPECT_FLOAT_EQ(punch->reachAhead(), 1.2f);

    ASSERT_TRUE(punch->ready());
    ASSERT_TRUE(punch->punch());
    EXPECT_TRUE(punch->striking());
    EXPECT_NEAR(fist->transform().localPosition().z, 1.2f, 1e-5f);
    EXPECT_TRUE(fistCollider->enabled());
    EXPECT_FALSE(punch->punch()) << "one punch at a time";

    scene.run(Seconds{0.2});  // past the strike (0.15 s), inside the cooldown (0.6 s)
    EXPECT_FALSE(punch->striking());
    EXPECT_NEAR(fist->transform().localPosition().z, 0.6f, 1e-5f);
    EXPECT_FALSE(fistCollider->enabled());
    EXPECT_FALSE(punch->ready());
    EXPECT_FALSE(punch->punch());
    EXPECT_EQ(punch->punches(), 1);

    // A paused game holds the cooldown where it is.
    scene.engine.time().setTimeScale(0);
    scene.run(Seconds{1});
    EXPECT_FALSE(punch->ready());
    scene.engine.time().setTimeScale(1);
    scene.run(Seconds{0.45});
    EXPECT_TRUE(punch->ready());
    EXPECT_TRUE(punch->punch());
    EXPECT_EQ(punch->punches(), 2);
}

TEST(PlayerPunch, EachPressOfTheKeyTouchesTheBagOnceAndNeverThePlayer) {
    KitScene scene(ring());
    scene.run(Seconds{0.1});
    auto* punch = scene.component<PlayerPunch>("/Player");
    auto* bag = scene.component<TouchTally>("/Bag");
    auto* fist = scene.component<TouchTally>("/Player/Fist");
    ASSERT_TRUE(punch && bag && fist);
    EXPECT_EQ(bag->touches, 0);

    Input& input = scene.engine.input();
    for (int i = 0; i < 3; ++i) {
        input.setKey(PlayerPunch::kPunchKey, true);
        scene.run(Seconds{0.5});  // held: one punch, not one a frame
        input.setKey(PlayerPunch::kPunchKey, false);
        scene.run(Seconds{0.2});
    }
    EXPECT_EQ(punch->punches(), 3);
    EXPECT_EQ(bag->touches, 3);
    EXPECT_EQ(fist->touches, 0) << "the player's own capsule never meets the fist";

    // A press during the cooldown is lost, as a mashed button is.
    input.setKey(PlayerPunch::kPunchKey, true);
    scene.run(Seconds{0.1});
    input.setKey(PlayerPunch::kPunchKey, false);
    scene.run(Seconds{0.1});
    input.setKey(PlayerPunch::kPunchKey, true);
    scene.run(Seconds{0.1});
    input.setKey(PlayerPunch::kPunchKey, false);
    scene.run(Seconds{1});
    EXPECT_EQ(punch->punches(), 4);
    EXPECT_EQ(bag->touches, 4);
}

}  // namespace
}  // namespace cb::test
