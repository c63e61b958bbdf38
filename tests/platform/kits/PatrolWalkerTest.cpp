// The patrol walker: round its points while its movement switch is on, standing still while off.

#include <gtest/gtest.h>

#include "platform/core/Log.h"
#include "platform/kits/character/PatrolWalker.h"
#include "platform/nav/NavMeshAgent.h"
#include "tests/platform/kits/KitScene.h"

namespace cb::test {
namespace {

// A guard at the first corner of a 10 m square walked at 2 m/s: 40 m a round, 20 s.
const char* kRounds = R"J([
  {"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [0, 0, 10]},
  {"name": "C", "position": [10, 0, 10]}, {"name": "D", "position": [10, 0, 0]},
  {"name": "Guard", "position": [0, 0, 0], "components": [{"class": "PatrolWalker",
    "points": ["/A", "/B", "/C", "/D"], "speed": 2, "arriveDistance": 0.2}]}])J";

TEST(PatrolWalker, WalksRoundItsPointsAndStartsAgain) {
    KitScene scene(kRounds);
    auto* walker = scene.component<PatrolWalker>("/Guard");
    SceneObject* guard = scene.object("/Guard");
    ASSERT_TRUE(walker && guard);
    // Holds the current point each time it changes, not once per step.
    std::vector<std::size_t> order;
    // 45 s at 2 m/s is 90 m, a little over two rounds of 40 m. The walker starts out for point 1
    // and changes point about every 5 s, so the ninth entry comes at about 40 s.
    scene.run(Seconds{45}, [&] {
        if (order.empty() || order.back() != walker->currentPoint()) order.push_back(walker->currentPoint());
        const Vec3 p = guard->transform().position();
        // A failed ASSERT here only leaves the lambda, so the run itself goes on.
        ASSERT_TRUE(p.x > -0.3f && p.x < 10.3f && p.z > -0.3f && p.z < 10.3f) << "off the square at " << p;
    });
    ASSERT_GE(order.size(), 9u) << "two rounds";
    EXPECT_EQ(std::vector<std::size_t>(order.begin(), order.begin() + 9),
              (std::vector<std::size_t>{1, 2, 3, 0, 1, 2, 3, 0, 1}))
        << "it stands on the first point, so it sets off for the second";
}

TEST(PatrolWalker, MovementSwitchStopsAndResumesTheWalk) {
    KitScene scene(kRounds);
    auto* walker = scene.component<PatrolWalker>("/Guard");
    SceneObject* guard = scene.object("/Guard");
    scene.run(Seconds{2});
    // 2 s at 2 m/s along the first side, which runs toward +z.
    EXPECT_NEAR(guard->transform().position().z, 4.0f, 0.3f);
    EXPECT_NEAR(guard->transform().eulerAngles().y, 0.0f, 1.0f) << "facing the way it walks";
    walker->setMoving(false);
    const Vec3 held = guard->transform().position();
    scene.run(Seconds{3});
    // Compared exactly, as a walker that is switched off must not drift at all.
    EXPECT_EQ(guard->transform().position(), held);
    walker->setMoving(true);
    scene.run(Seconds{1});
    // One more second adds 2 m to where it was held, so the walk neither restarts nor jumps ahead
    // to make up for the pause.
    EXPECT_NEAR(guard->transform().position().z, held.z + 2.0f, 0.3f) << "on toward the same point";
}

// The same round on a navigation mesh, the guard carrying an agent.
std::string roundsOnMesh() {
    // The floor gives the agent ground for a navigation mesh. The arrival distance is 0.5 here,
    // wider than the 0.2 of the round without an agent.
    return std::string("[") + kKitFloor + R"J(,
      {"name": "A", "position": [0, 0, 0]}, {"name": "B", "position": [0, 0, 10]},
      {"name": "C", "position": [10, 0, 10]}, {"name": "D", "position": [10, 0, 0]},
      {"name": "Guard", "position": [0, 0, 0], "components": [{"class": "NavMeshAgent"}, {"class": "PatrolWalker",
        "points": ["/A", "/B", "/C", "/D"], "speed": 2, "arriveDistance": 0.5}]}])J";
}

TEST(PatrolWalker, SteersTheAgentOnTheMeshAndHandsItOverWhenSwitchedOff) {
    KitScene scene(roundsOnMesh());
    auto* walker = scene.component<PatrolWalker>("/Guard");
    auto* agent = scene.component<NavMeshAgent>("/Guard");
    ASSERT_TRUE(walker && agent);
    std::vector<std::size_t> order;
    // Five entries need about 20 s of walking at 2 m/s; the other 5 s leave room for the agent to
    // lose time at the corners.
    scene.run(Seconds{25}, [&] {
        if (order.empty() || order.back() != walker->currentPoint()) order.push_back(walker->currentPoint());
    });
    ASSERT_GE(order.size(), 5u);
    EXPECT_EQ(std::vector<std::size_t>(order.begin(), order.begin() + 5), (std::vector<std::size_t>{1, 2, 3, 0, 1}));
    // The scene gives the agent no speed of its own, so the 2 must have come from the walker.
    EXPECT_FLOAT_EQ(agent->speed(), 2.0f) << "the walker's speed";

    walker->setMoving(false);
    // Checked before any time is run, so the path has to be dropped inside setMoving itself.
    EXPECT_FALSE(agent->hasDestination()) << "the path is dropped at the switch";
    // Whoever steers the agent next (a fighter's chase) keeps it: the walker leaves it alone.
    ASSERT_TRUE(agent->setDestination({-5, 0, -5}));
    // Switching off a walker that is already off must not clear the path again, as the destination
    // now belongs to someone else. The second of running then shows that its ticks leave the agent
    // alone too.
    walker->setMoving(false);
    scene.run(Seconds{1});
    EXPECT_TRUE(agent->hasDestination());
    EXPECT_LT(distance(agent->destination(), Vec3{-5, 0, -5}), 0.5f);
}

TEST(PatrolWalker, NoPointsLogsOnceAndStands) {
    // Opened before the scene, so that a message logged during loading is caught as well.
    LogCapture capture;
    KitScene scene(R"J([{"name": "Guard", "position": [1, 0, 1], "components": [{"class": "PatrolWalker"}]}])J");
    scene.run(Seconds{1});
    EXPECT_EQ(capture.count("PatrolWalker on /Guard: no points"), 1u);
    // The guard starts away from the origin, so heading for a default zero point would show up as
    // movement.
    EXPECT_EQ(scene.object("/Guard")->transform().position(), (Vec3{1, 0, 1}));
}

}  // namespace
}  // namespace cb::test
