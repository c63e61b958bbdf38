// Collider components: fields from scene files, bad sizes, ray casts, scripted probes.

#include "tests/platform/physics/PhysicsSceneContext.h"

#include "platform/core/Log.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace cb::test {
namespace {

using nlohmann::json;

// A test world whose one scene is the scene file `document`, with one physics step per frame.
struct FileScene : TestWorld {
    // Only the "objects" array is handed on, as the text of the scene "Main". A document without
    // that key makes at() throw before the world is built.
    explicit FileScene(const json& document)
        : TestWorld(sceneFiles({{"Main", document.at("objects").dump()}}), "Main",
                    EngineSettings{Time::kFixedDelta, 0}) {}

    SceneObject& find(const char* path) {
        SceneObject* o = object(path);
        // Throwing on a wrong path lets the tests chain calls on the result without checking for
        // null, and the message says which path was missing.
        if (o == nullptr) throw std::runtime_error(std::string("no object ") + path);
        return *o;
    }
};

TEST(Colliders, ASceneFileGivesEveryColliderClassItsFields) {
    FileScene f(json::parse(R"J({"objects": [
      {"name": "Ground", "components": [{"class": "MeshCollider",
          "vertices": [[-10, 0, -10], [10, 0, -10], [10, 0, 10], [-10, 0, 10]], "triangles": [0, 2, 1, 0, 3, 2]}]},
      {"name": "Crate", "position": [0, 3, 0], "components": [
          {"class": "BoxCollider", "center": [0, 0.5, 0], "size": [1, 1, 1]},
          {"class": "Rigidbody", "mass": 2, "drag": 0.5}]},
      {"name": "Volume", "position": [5, 1, 0], "components": [{"class": "BoxCollider", "size": [2, 2, 2], "isTrigger": true}]},
      {"name": "Post", "position": [-5, 0, 0], "components": [{"class": "CapsuleCollider", "center": [0, 1, 0], "radius": 0.25, "height": 2}]},
      {"name": "Floater", "position": [0, 5, 5], "components": [
          {"class": "SphereCollider", "radius": 0.5}, {"class": "Rigidbody", "useGravity": false, "angularDrag": 1}]},
      {"name": "Lift", "position": [8, 0, 8], "components": [
          {"class": "BoxCollider"}, {"class": "Rigidbody", "isKinematic": true}]}
    ]})J"));
    ASSERT_TRUE(f.loaded) << f.report();
    // One step per frame makes this 100 physics steps, enough for the crate to fall 3 m and come
    // to rest before its position is read.
    f.run(Frames{100});

    SceneObject& crate = f.find("/Crate");
    EXPECT_NEAR(crate.transform().position().y, 0.0f, 0.03f) << "its box sits 0.5 m above its origin, on the mesh";
    // The box is 1 m high and its centre is 0.5 above the origin, so with the origin at y = 0 it
    // reaches from 0 to 1.
    EXPECT_NEAR(crate.getComponent<BoxCollider>()->boundsCentre().y, 0.5f, 0.03f);
    EXPECT_EQ(crate.getComponent<Rigidbody>()->mass(), 2.0f);
    // The velocity is read without a step in between, so the crate's drag has not acted yet: an
    // impulse of 2 on a mass of 2 gives exactly 1 m/s.
    crate.getComponent<Rigidbody>()->addImpulse({2, 0, 0});
    EXPECT_NEAR(crate.getComponent<Rigidbody>()->velocity().x, 1.0f, 1e-3f) << "2 kg";

    EXPECT_TRUE(f.find("/Volume").getComponent<BoxCollider>()->trigger());
    PhysicsSystem& physics = *f.engine.service<PhysicsSystem>();
    // The ray starts above the volume, whose box fills y = 0 to 2, and would meet its top first if
    // triggers counted. It goes on to the mesh at y = 0 instead.
    auto down = physics.raycast({5, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(down);
    EXPECT_EQ(down->collider, f.find("/Ground").getComponent<MeshCollider>())
        << "rays pass through triggers unless asked";
    EXPECT_NEAR(down->point.y, 0.0f, 1e-4f);
    // The ray runs along +z at half the post's height, where the capsule is a plain cylinder of
    // radius 0.25, so it meets the near side at z = -0.25.
    auto post = physics.raycast({-5, 1, -3}, {0, 0, 1}, 10);
    ASSERT_TRUE(post);
    EXPECT_EQ(post->collider, f.find("/Post").getComponent<CapsuleCollider>());
    EXPECT_NEAR(post->point.z, -0.25f, 0.02f);

    // Exact comparison is meant here: the floater and the lift must not have moved at all in 100
    // steps.
    EXPECT_EQ(f.find("/Floater").transform().position(), (Vec3{0, 5, 5})) << "no gravity";
    EXPECT_EQ(f.find("/Lift").transform().position(), (Vec3{8, 0, 8}));
    EXPECT_TRUE(f.find("/Lift").getComponent<Rigidbody>()->isKinematic());
    EXPECT_NEAR(f.find("/Ground").getComponent<MeshCollider>()->center().x, 0.0f, 1e-6f);
}

struct BadShape {
    const char* name;
    const char* component;  // JSON of the one component of the object "Broken"
    const char* logged;     // what the line says, besides the object's name
};

class BadShapes : public ::testing::TestWithParam<BadShape> {};

TEST_P(BadShapes, AreRefusedWithALineNamingTheObjectAndTheGameGoesOn) {
    LogCapture capture;
    // The case's component is pasted between the two pieces of text, so it has to be one complete
    // JSON object.
    const std::string scene = std::string(R"J({"objects": [
      {"name": "Floor", "position": [0, -0.5, 0], "components": [{"class": "BoxCollider", "size": [50, 1, 50]}]},
      {"name": "Ball", "position": [0, 2, 0], "components": [{"class": "SphereCollider"}, {"class": "Rigidbody"}]},
      {"name": "Broken", "position": [3, 2, 0], "components": [)J") +
                              GetParam().component + "]}]}";
    FileScene f(json::parse(scene));
    ASSERT_TRUE(f.loaded) << f.report();
    f.run(Frames{100});
    bool named = false;
    // Both texts must be in the same line. A line with only the object's name, or only the reason,
    // does not count.
    for (const LogLine& line : capture.lines())
        named = named || (line.text.find("Broken") != std::string::npos &&
                          line.text.find(GetParam().logged) != std::string::npos);
    EXPECT_TRUE(named) << "no line names the object and says " << GetParam().logged;
    // The floor's top is at y = 0, and the ball uses the default sphere, whose centre rests at
    // 0.5.
    EXPECT_NEAR(f.find("/Ball").transform().position().y, 0.5f, 0.03f) << "the rest of the scene runs on";
    // The ray goes from y = 10 down to y = 2, the height of the object "Broken". It ends well
    // above the floor, which would otherwise be hit and hide the result.
    EXPECT_FALSE(f.engine.service<PhysicsSystem>()->raycast({3, 10, 0}, {0, -1, 0}, 8)) << "nothing where Broken is";
}

// The last text of each case is searched for in the log, so a change to the wording of those
// messages has to be made here too. The two bad mesh indices lie just outside the valid range of 0
// to 2 for three vertices.
INSTANTIATE_TEST_SUITE_P(
    Colliders, BadShapes,
    ::testing::Values(
        BadShape{"ZeroBoxSize", R"J({"class": "BoxCollider", "size": [1, 0, 1]})J", "not positive"},
        BadShape{"NegativeRadius", R"J({"class": "SphereCollider", "radius": -1})J", "not positive"},
        BadShape{"ZeroCapsuleHeight", R"J({"class": "CapsuleCollider", "height": 0})J", "must both be positive"},
        BadShape{"EmptyMesh", R"J({"class": "MeshCollider"})J", "not whole triangles"},
        BadShape{"NegativeMeshIndex",
                 R"J({"class": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, -1, 2]})J",
                 "negative index"},
        BadShape{"MeshIndexPastVertices",
                 R"J({"class": "MeshCollider", "vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1, 3]})J",
                 "past its 3 vertices"}),
    [](const ::testing::TestParamInfo<BadShape>& param) { return std::string(param.param.name); });

TEST(Colliders, ARefusedColliderComesToLifeWhenASetterGivesItAGoodSize) {
    PhysicsScene s;
    SceneObject& wall = s.make("Wall", {0, 0, 0});
    LogCapture capture;
    // The negative height gets the box refused, so it has no collider in the world and its id is
    // null, though the component itself stays on the object.
    BoxCollider& box = s.box(wall, {1, -1, 1});
    s.start();
    s.run(Frames{2});
    EXPECT_TRUE(capture.contains("\"Wall\""));
    EXPECT_TRUE(box.worldId().isNull());
    // No frame is run between the setter and the checks, so the setter itself has to put the
    // collider into the world.
    box.setSize({1, 1, 1});
    EXPECT_FALSE(box.worldId().isNull());
    EXPECT_TRUE(s.physics().raycast({0, 5, 0}, {0, -1, 0}, 10));
    // A scale that flattens it is refused once, not at every step, and the old scale kept.
    capture.clear();
    // A y scale of 0 would turn the box's height of 1 into 0. Five frames are run so that a
    // message repeated at each step would push the count past two.
    wall.transform().setLocalScale({1, 0, 1});
    s.run(Frames{5});
    EXPECT_EQ(capture.count("\"Wall\""), 2u) << "the refusal and the scale kept, once";
}

// Seen from the origin along +z, the front faces are at 2.5 for the trigger, 4.5 for the near box
// and 8.5 for the far one.
TEST(Colliders, RayCastsFindTheNearestColliderAndCanSeeThroughOneOrFindAll) {
    PhysicsScene s;
    SceneObject& near = s.make("Near", {0, 0, 5});
    BoxCollider& nearBox = s.box(near, {1, 1, 1});
    SceneObject& volume = s.make("Volume", {0, 0, 3});
    BoxCollider& volumeBox = s.box(volume, {1, 1, 1}, true);
    SceneObject& far = s.make("Far", {0, 0, 9});
    BoxCollider& farBox = s.box(far, {1, 1, 1});
    s.start();
    PhysicsSystem& physics = s.physics();

    // The direction has length 2 on purpose: the distance must still come back as 4.5 metres, not
    // as 2.25 multiples of the direction.
    auto hit = physics.raycast({0, 0, 0}, {0, 0, 2}, 100);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, &nearBox);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit->normal.z, -1.0f, 1e-3f);
    EXPECT_EQ(physics.raycast({0, 0, 0}, {0, 0, 1}, 100, {.hitTriggers = true})->collider, &volumeBox);
    EXPECT_EQ(physics.raycast({0, 0, 0}, {0, 0, 1}, 100, {.ignore = &nearBox})->collider, &farBox);
    // A reach of 4 ends short of the near box's face at 4.5, and the trigger at 2.5 is passed
    // through, so nothing is hit.
    EXPECT_FALSE(physics.raycast({0, 0, 0}, {0, 0, 1}, 4));

    std::vector<RaycastHit> hits;
    // The boxes were made in the order near, volume, far, so the expected order can only come from
    // sorting by distance.
    ASSERT_EQ(physics.raycastAll({0, 0, 0}, {0, 0, 1}, 100, hits, {.hitTriggers = true}), 3u);
    EXPECT_EQ(hits[0].collider, &volumeBox);
    EXPECT_EQ(hits[1].collider, &nearBox);
    EXPECT_EQ(hits[2].collider, &farBox);

    // No step is run after disabling the box, so the change has to count for the very next ray.
    nearBox.setEnabled(false);
    EXPECT_EQ(physics.raycast({0, 0, 0}, {0, 0, 1}, 100)->collider, &farBox) << "disabled colliders are not hit";
}

TEST(Colliders, AProbeEntersATriggerAtTheNextStepAndLeavesAtTheStepAfterItsExit) {
    PhysicsScene s;
    s.floor();
    SceneObject& checkpoint = s.make("Checkpoint", {4, 1, 4});
    BoxCollider& volume = s.box(checkpoint, {2, 2, 2}, true);
    // The tag is checked on enter only, where the other collider belongs to the probe that has
    // just been put in.
    s.recorder(checkpoint).onHook = [](HookRecorder& self, const std::string& hook, Collider* other) {
        if (hook == "enter") {
            EXPECT_TRUE(other->object().compareTag("Player")) << self.object().name();
        }
    };
    s.start();
    s.run(Frames{2});

    // The step count is taken before the probe is requested, because the enter is expected exactly
    // one step later.
    const std::uint64_t before = s.step();
    s.physics().probeEnter(volume, "Player");
    s.run(Frames{3});
    auto calls = s.callsTo("Checkpoint");
    // Three frames give three calls, an enter and then a stay for each further step.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].hook, "enter");
    EXPECT_EQ(calls[0].step, before + 1) << "at the very next step";
    EXPECT_EQ(calls[1].hook, "stay");

    s.journal.clear();
    const std::uint64_t exitAt = s.step() + 1;
    s.physics().probeExit(volume, "Player");
    s.run(Frames{3});
    calls = s.callsTo("Checkpoint");
    // The step that delivers the exit must not also give a stay, and the two frames after it must
    // stay silent.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].hook, "exit");
    EXPECT_EQ(calls[0].step, exitAt);
    EXPECT_EQ(s.engine.scene().findByName("Probe Player"), nullptr) << "freed after its exit";

    // Again, with a fresh probe; and an exit with no probe inside is refused with a line.
    s.journal.clear();
    s.physics().probeEnter(volume, "Player");
    s.run(Frames{1});
    EXPECT_EQ(s.hooksOf("Checkpoint"), (std::vector<std::string>{"enter(Probe Player)"}));
    LogCapture capture;
    // A probe tagged "Player" is still inside at this point, so the refusal shows that an exit is
    // matched by tag and not just by volume.
    s.physics().probeExit(volume, "Enemy");
    EXPECT_TRUE(capture.contains("no probe tagged \"Enemy\" is in /Checkpoint"));
}

}  // namespace
}  // namespace cb::test
