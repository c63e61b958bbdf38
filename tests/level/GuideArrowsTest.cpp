// Guide arrows: the pool, the nearest destination, registration and removal, and a real path
// round a wall on the navigation mesh.
#include <gtest/gtest.h>

#include "level/ZOLM_PathDestination.h"
#include "level/ZOLM_PathFinding.h"
#include "tests/level/LevelStage.h"
#include "tests/platform/nav/NavSceneFixture.h"

namespace cb {
namespace {

using test::Frames;
using test::LevelStage;
using test::Seconds;

// The scene text is a list without brackets, which LevelStage adds. `destinations` is pasted
// straight after the Guide's closing brace, so it must be empty or start with a comma, as
// destination() makes it do.
std::string yard(const std::string& destinations, int pool = 20) {
    return std::string(test::kFloor) + "," + test::kWall + R"J(,
  {"name": "Hero", "position": [0, 0, -5]},
  {"name": "Guide", "components": [{"class": "NavMeshAgent"}, {"class": "ZOLM_PathFinding", "active": true,
    "player": "/Hero", "arrow": "Arrow", "totalArrowsLenth": )J" +
           std::to_string(pool) + "}]}" + destinations;
}

std::string destination(const std::string& name, Vec3 at, bool active = true) {
    return R"J(, {"name": ")J" + name + R"J(", "active": )J" + (active ? "true" : "false") + R"J(, "position": [)J" +
           std::to_string(at.x) + ", " + std::to_string(at.y) + ", " + std::to_string(at.z) +
           R"J(], "components": [{"class": "ZOLM_PathDestination"}]})J";
}

struct Guide : LevelStage {
    explicit Guide(const std::string& objects, int level = 0)
        : LevelStage(objects, "", level, {{"templates/Arrow.json", R"J({"object": {"name": "Arrow"}})J"}}) {}
    ZOLM_PathFinding& finder() { return *get<ZOLM_PathFinding>("/Guide"); }
    // Counts by the arrow's own switch, so pooled arrows that are hidden stay in `arrowList` but
    // add nothing here.
    int shownArrows() {
        int n = 0;
        for (auto& a : finder().arrowList) n += a->activeSelf() ? 1 : 0;
        return n;
    }
};

TEST(GuideArrows, ThePoolLaysOneArrowPerLegUpToItsSize) {
    Guide g(yard(""));
    g.run(Frames{1});
    ASSERT_EQ(g.finder().arrowList.size(), 20u);
    std::vector<Vec3> corners;
    // A zigzag with x rising by 1 and z swapping between 0 and 3. Its 25 corners make 24 legs,
    // more than the pool of 20 can show.
    for (int i = 0; i < 25; ++i) corners.push_back({float(i), 0, float(i % 2) * 3});
    // A single corner has no leg, so no arrow may show.
    g.finder().layArrows(std::span(corners).first(1));
    EXPECT_EQ(g.shownArrows(), 0);
    g.finder().layArrows(corners);
    EXPECT_EQ(g.shownArrows(), 20);
    // Arrow 2 covers the leg from corner 2 at (2, 0, 0) to corner 3 at (3, 0, 3): it sits at the
    // start, is stretched along z to the length, sqrt(10), and faces the end.
    SceneObject& third = *g.finder().arrowList[2].get();
    EXPECT_NEAR(third.transform().position().x, 2.0f, 1e-4);
    EXPECT_NEAR(third.transform().localScale().z, std::sqrt(1.0f + 9.0f), 1e-4);
    EXPECT_GT(dot(third.transform().forward(), Vec3{1, 0, 3} / std::sqrt(10.0f)), 0.999f);
    g.finder().layArrows(std::span(corners).first(3));
    EXPECT_EQ(g.shownArrows(), 2) << "a shorter path hides the rest of the pool";
}

TEST(GuideArrows, TheNearestDestinationInRangeWinsAndTheEarlierOfEqualOnes) {
    Guide g(
        yard(destination("Far", {0, 0, 1795}) + destination("Left", {-4, 0, -5}) + destination("Right", {4, 0, -5})));
    // Registration takes a while after the start: the last test shows that half a second is not
    // enough.
    g.run(Seconds{1.1});
    ASSERT_EQ(g.finder().destinations.size(), 3u);
    // From the Hero at (0, 0, -5) both Left and Right are 4 away, so only their order can decide.
    EXPECT_EQ(g.finder().currentDestination.get(), g.object("/Left"));
    g.object("/Left")->setActive(false);
    g.object("/Right")->setActive(false);
    g.run(Frames{1});
    EXPECT_EQ(g.finder().currentDestination.get(), nullptr) << "1800 m away is out of range";
}

TEST(GuideArrows, ArrowsLeadRoundTheWallAndARemovalHidesThemUntilTheNextRefresh) {
    Guide g(yard(destination("Goal", {0, 0, 5}) + destination("Other", {12, 0, 12})));
    g.run(Seconds{1.7});
    const int shown = g.shownArrows();
    // A straight line to the goal would be one leg; a bend round the wall needs at least two.
    EXPECT_GE(shown, 2) << "round the end of the wall";
    EXPECT_NEAR(g.finder().arrowList[0]->transform().position().z, -5.0f, 0.3f);
    // Other is about 20.8 from the Hero and Goal only 10, so this removes a destination the path
    // does not lead to. The arrows still vanish at once, with no frame run between.
    g.object("/Other")->setActive(false);
    EXPECT_EQ(g.shownArrows(), 0);
    g.run(Seconds{0.6});
    // Goal is still the nearest, so the refresh lays the same number of arrows again.
    EXPECT_EQ(g.shownArrows(), shown);
}

TEST(GuideArrows, ADestinationRegistersOnlyWhileStillOnAndOnlyOnce) {
    Guide g(yard(destination("Blink", {3, 0, 3}, false)));
    g.run(Frames{1});
    SceneObject& blink = *g.object("/Blink");
    blink.setActive(true);
    g.run(Seconds{0.5});
    blink.setActive(false);
    g.run(Seconds{1.0});
    EXPECT_TRUE(g.finder().destinations.empty()) << "switched off before its registration";
    blink.setActive(true);
    g.run(Seconds{0.3});
    // Off and on within the same instant, while the first registration is still pending: the two
    // switch-ons must leave one entry.
    blink.setActive(false);
    blink.setActive(true);
    g.run(Seconds{1.5});
    EXPECT_EQ(g.finder().destinations.size(), 1u);
}

}  // namespace
}  // namespace cb
