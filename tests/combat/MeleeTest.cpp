// Melee fighters and their health: the chase, the punch cycle, hits by collision and by the
// striking colliders' own reports, the health bar, deaths and the kill they count.
#include <gtest/gtest.h>

#include "combat/FightTurns.h"
#include "combat/FightingPed_AA.h"
#include "combat/HealthManager_AA.h"
#include "combat/damageGiver.h"
#include "mission/My_Game_Manager1.h"
#include "platform/kits/character/PatrolWalker.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Collider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/ui/ActiveSwitch.h"
#include "tests/level/LevelStage.h"
#include "tests/platform/nav/NavSceneFixture.h"

namespace cb {
namespace {

using test::Frames;
using test::LevelStage;
using test::Seconds;

// The fighter's graph: a ready pose and a pose it is sometimes caught in.
const char* kFighterGraph = R"J({
  "parameters": [{"name": "speed", "type": "float"}, {"name": "canPunch", "type": "bool"},
                 {"name": "yaw", "type": "float"}, {"name": "hitnumber", "type": "int"},
                 {"name": "Bodyhit", "type": "trigger"}, {"name": "type", "type": "int"},
                 {"name": "Dead", "type": "trigger"}, {"name": "Busy", "type": "bool"}],
  "defaultState": "Firststate",
  "states": [{"name": "Firststate", "length": 1.0, "loop": true, "transitions": [{"to": "Other", "when": "Busy"}]},
             {"name": "Other", "length": 1.0, "loop": true, "transitions": [{"to": "Firststate", "when": "!Busy"}]}]
})J";

std::string at(Vec3 p) {
    return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) + "]";
}

// A yard with the escape director, its player "/Hero" (kit health, a sphere collider the punches
// switch) and one fighter "/Thug" standing at `fighterAt`.
std::string arena(Vec3 heroAt, Vec3 fighterAt, const std::string& fighterFields = "", const std::string& tag = "Flesh",
                  bool patrol = false) {
    // The pieces are joined into JSON text, so commas matter: `fighterFields` lands inside the
    // FightingPed_AA object and has to begin with its own comma. Tests that pass punchRate again
    // count on the later value replacing the 0.5. The player's fist and the stick stand far from
    // both fighters, so their hits come from the tests' own reports. Hittransform sits 0.5 behind
    // the fighter, which is how far a hit knocks an Enemy back.
    return std::string(test::kFloor) + R"J(,
  {"name": "Hero", "tag": "Player", "position": )J" +
           at(heroAt) + R"J(, "components": [
    {"class": "FirstPersonPlayer"}, {"class": "SphereCollider", "enabled": false, "radius": 0.5}]},
  {"name": "Thug", "tag": ")J" +
           tag + R"J(", "position": )J" + at(fighterAt) + R"J(, "components": [
    {"class": "Animator", "controller": "Animators/Fighter"}, {"class": "NavMeshAgent", "enabled": false, "speed": 4},
    )J" + (patrol ? R"J({"class": "PatrolWalker"},)J" : "") +
           R"J(
    {"class": "FightingPed_AA", "navAgent": ".", "punchRate": 0.5, "enemycol": ["./Fist"])J" +
           fighterFields + R"J(},
    {"class": "HealthManager_AA", "HP": 100, "EnemyTag": "PlayerFist", "HealthBar": "./Bar/Fill"}], "children": [
      {"name": "Fist", "tag": "ThugFist", "components": [{"class": "SphereCollider", "enabled": false, "isTrigger": true},
        {"class": "damageGiver", "DamageToGive": 10}]},
      {"name": "Bar", "active": false, "children": [{"name": "Fill", "components": [{"class": "Image"}]}]},
      {"name": "Hittransform", "position": [0, 0, -0.5]}]},
  {"name": "PlayerFist", "tag": "PlayerFist", "position": [50, 0, 50], "components": [
    {"class": "SphereCollider", "isTrigger": true}, {"class": "damageGiver", "DamageToGive": 25}]},
  {"name": "Stick", "tag": "Stick", "position": [60, 0, 60], "components": [{"class": "SphereCollider", "isTrigger": true}]})J";
}

// A stage holding the arena's objects, the director and the fighter's animation graph, with short
// names for what the tests read. Its two strike helpers call the hit reports directly, so nothing
// has to touch in the physics, and run() lets the time between strikes pass.
struct Arena : LevelStage {
    explicit Arena(const std::string& objects)
        : LevelStage(objects, "My_Game_Manager1", 5, {{"anim/Fighter.json", kFighterGraph}}) {
        get<My_Game_Manager1>("/Director")->MainPlayer = scene.object("/Hero");
    }
    FightingPed_AA& fighter() { return *get<FightingPed_AA>("/Thug"); }
    HealthManager_AA& health() { return *get<HealthManager_AA>("/Thug"); }
    NavMeshAgent& agent() { return *get<NavMeshAgent>("/Thug"); }
    // One strike of the player's fist on the fighter, as the fist's collider reports it.
    void punchFighter() { get<damageGiver>("/PlayerFist")->onTriggerEnter(*get<Collider>("/Thug/Fist")); }
    void strikeFighterBody() { health().collisionHit(*scene.object("/PlayerFist"), {0, 1, 0}, true); }
    int kills() { return get<My_Game_Manager1>("/Director")->killCounter; }
};

TEST(Fighters, TheChaseStartsInsideTheRadiusAndThePatrolHandsOverAtItsEdge) {
    struct Case {
        float distance;
        bool chasing;
        bool patrolling;
    };
    // The two stand at plus and minus half the distance; 12.5 is exact in a float, so the middle
    // case starts on the edge itself.
    const Case cases[] = {{10, true, false}, {25, false, true}, {26, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        Arena a(arena({0, 0, -c.distance / 2}, {0, 0, c.distance / 2}, "", "Flesh", true));
        a.get<PatrolWalker>("/Thug")->setMoving(true);
        a.run(Frames{2});
        EXPECT_NEAR(a.fighter().distance, c.distance, 0.05f);
        EXPECT_EQ(a.agent().enabled(), c.chasing);
        EXPECT_EQ(a.get<PatrolWalker>("/Thug")->moving(), c.patrolling) << "at exactly 25 m nothing changes";
        if (c.chasing) {
            EXPECT_FLOAT_EQ(a.agent().stoppingDistance(), 2.0f);
            EXPECT_NEAR(a.agent().destination().z, -c.distance / 2, 0.3f);
        }
    }
}

TEST(Fighters, WithPunchRateZeroTheFirstFrameInRangeOnlyAdvancesTheTimer) {
    Arena a(arena({0, 0, 0}, {0, 0, 1.5f}, R"(, "punchRate": 0)"));
    a.run(Frames{1});
    // Starts the timer again so that the next frame is the one under test: with the rate and
    // punchRate both 0 no punch may come yet, the frame only adds its time, and the frame after it
    // finds the rate above 0 and punches.
    a.fighter().rate = 0;
    a.run(Frames{1});
    ASSERT_TRUE(a.fighter().canPunch);
    EXPECT_EQ(a.get<Animator>("/Thug")->getInteger("hitnumber"), 0);
    EXPECT_GT(a.fighter().rate, 0.0f);
    a.run(Frames{1});
    const int n = a.get<Animator>("/Thug")->getInteger("hitnumber");
    EXPECT_GE(n, 1);
    EXPECT_LE(n, 3);
    EXPECT_TRUE(a.get<SphereCollider>("/Thug/Fist")->enabled());
    // The punch also switches on the player's own sphere and makes it a trigger; the arena left it
    // off.
    EXPECT_TRUE(a.get<SphereCollider>("/Hero")->enabled());
    EXPECT_TRUE(a.get<SphereCollider>("/Hero")->trigger());
    a.run(Seconds{0.45});
    EXPECT_EQ(a.get<Animator>("/Thug")->getInteger("hitnumber"), 0) << "back to 0 after 0.4 s";
}

TEST(Fighters, APendingPunchWaitsForTheReadyPose) {
    // A punchRate of 100 keeps the fighter from punching on his own, so setting the rate to 101
    // decides when a punch falls due.
    Arena a(arena({0, 0, 0}, {0, 0, 1.5f}, R"(, "punchRate": 100)"));
    a.run(Frames{2});
    a.get<Animator>("/Thug")->setBool("Busy", true);
    a.run(Frames{2});
    a.fighter().rate = 101;
    a.run(Frames{3});
    // Due but not thrown: `punch` holds the pending strike while the hit number stays 0. Clearing
    // Busy lets the graph return to Firststate, and the strike then goes without a new wait.
    EXPECT_TRUE(a.fighter().punch);
    EXPECT_EQ(a.get<Animator>("/Thug")->getInteger("hitnumber"), 0);
    a.get<Animator>("/Thug")->setBool("Busy", false);
    a.run(Frames{2});
    EXPECT_FALSE(a.fighter().punch);
    EXPECT_GE(a.fighter().temphitnumber, 1);
    a.run(Seconds{1.6});
    EXPECT_FALSE(a.get<SphereCollider>("/Thug/Fist")->enabled()) << "colliders off 1.5 s later";
    EXPECT_FALSE(a.get<SphereCollider>("/Hero")->trigger());
}

TEST(Health, TheBarReadsTheHitPointsAndTheFighterDiesOnTheHitAfterReachingZero) {
    Arena a(arena({0, 0, -20}, {0, 0, 20}));
    a.run(Frames{1});
    // Four hits of 25 take 100 down to 0, and the fighter still lives at 0: on this path it is the
    // next hit, to -25, that kills.
    const float readings[] = {0.75f, 0.5f, 0.25f, 0.0f};
    for (float reading : readings) {
        a.strikeFighterBody();
        EXPECT_FLOAT_EQ(a.fill("/Thug/Bar/Fill"), reading);
        EXPECT_FALSE(a.fighter().dead);
        // Longer than the one second between hits that count; a quicker strike would be ignored
        // and the next reading would be missed.
        a.run(Seconds{1.05});
    }
    EXPECT_EQ(a.kills(), 0);
    a.strikeFighterBody();
    EXPECT_TRUE(a.fighter().dead);
    EXPECT_EQ(a.health().hp, -25);
    EXPECT_EQ(a.get<Animator>("/Thug")->getInteger("type"), 2);
    EXPECT_EQ(a.kills(), 1);
    a.run(Seconds{1.05});
    a.strikeFighterBody();
    EXPECT_EQ(a.kills(), 1) << "a death counts once";
    // At 1.05 + 2.8 = 3.85 s after the death he is still there, and 0.2 s later, at 4.05 s, he is
    // gone. The strike in between does not start the 4 s over.
    a.run(Seconds{2.8});
    EXPECT_TRUE(a.active("/Thug"));
    a.run(Seconds{0.2});
    EXPECT_FALSE(a.active("/Thug")) << "put away 4 s after the first death";
}

TEST(Health, OneCollisionHitASecond) {
    Arena a(arena({0, 0, -20}, {0, 0, 20}));
    a.run(Frames{1});
    a.strikeFighterBody();
    a.run(Seconds{0.5});
    a.strikeFighterBody();
    EXPECT_EQ(a.health().hp, 75);
    a.run(Seconds{0.7});
    // This is 1.2 s after the first hit but 0.7 s after the ignored one: an ignored strike does
    // not restart the second.
    a.strikeFighterBody();
    EXPECT_EQ(a.health().hp, 50);
    // A striker with another tag never counts.
    a.run(Seconds{1.1});
    // The wait before it rules out the one-second limit, leaving the tag as the reason the hit is
    // refused.
    a.health().collisionHit(*a.object("/Stick"), {}, false);
    EXPECT_EQ(a.health().hp, 50);
}

TEST(Health, TheStrikingCollidersOwnReportCountsAsACollisionHit) {
    Arena a(arena({0, 0, -20}, {0, 0, 20}));
    a.run(Frames{1});
    // The collider reported is the fighter's fist, a child without health of its own, so the hit
    // has to find the health on its parent.
    a.punchFighter();
    EXPECT_EQ(a.health().hp, 75);
}

TEST(Health, AnEnemysBarPopsUpForTwoSecondsAfterEachHitAndTheHitKnocksItBack) {
    Arena a(arena({0, 0, -20}, {0, 0, 20}, "", "Enemy"));
    a.run(Frames{1});
    const float z = a.object("/Thug")->transform().position().z;
    a.strikeFighterBody();
    EXPECT_TRUE(a.active("/Thug/Bar"));
    EXPECT_NEAR(a.object("/Thug")->transform().position().z, z - 0.5f, 1e-3f);
    a.run(Seconds{1.5});
    a.strikeFighterBody();
    // The second hit at 1.5 s does not extend the bar's time: at 2.05 s, only 0.55 s after it, the
    // bar is hidden.
    a.run(Seconds{0.55});
    EXPECT_FALSE(a.active("/Thug/Bar")) << "hidden 2 s after the first hit";
    // Two hits have left 50, so these go to 25, 0 and -25; the fourth meets a dead fighter and
    // must not add a kill.
    for (int i = 0; i < 4; ++i) {
        a.run(Seconds{1.05});
        a.strikeFighterBody();
    }
    EXPECT_TRUE(a.fighter().dead) << "an Enemy dies too";
    EXPECT_EQ(a.kills(), 1);
}

TEST(Health, ExplicitHits) {
    Arena a(arena({0, 0, -20}, {0, 0, 20}));
    a.run(Frames{1});
    // OnHit passes by both the bar and the one-second limit: the two calls come with no time
    // between them. 100 - 30 leaves 70, and 70 - 70 = 0 already kills, where a collision hit would
    // leave him alive at 0.
    a.health().OnHit(30);
    EXPECT_EQ(a.health().hp, 70);
    EXPECT_FLOAT_EQ(a.fill("/Thug/Bar/Fill"), 1.0f) << "the bar is not updated";
    a.health().OnHit(70);
    EXPECT_TRUE(a.fighter().dead) << "damage equal to the hit points kills at once";
    EXPECT_EQ(a.kills(), 1);
}

TEST(Health, TheFistsHurtThePlayersKitHealthByTwentyFive) {
    Arena a(arena({0, 0, -20}, {0, 0, 20}));
    a.run(Frames{1});
    auto* player = a.get<FirstPersonPlayer>("/Hero");
    const float before = player->hitPoints();
    // The fist's DamageToGive is 10, yet 25 is expected: the player's loss does not follow that
    // field.
    a.get<damageGiver>("/Thug/Fist")->onTriggerEnter(*a.get<Collider>("/Hero"));
    EXPECT_FLOAT_EQ(player->hitPoints(), before - 25);
}

// The escape's player: a trigger body and the sphere the punches switch, both on the object
// tagged "Player", and a fighter whose fist, when on, reaches over both of them.
std::string playerInReach() {
    // The fist's sphere of radius 2 is centred 1.2 m from the player, so it reaches 0.8 m past him
    // and overlaps the capsule and the sphere together. The punchRate of 100 leaves the moment of
    // each punch to the test.
    return std::string(test::kFloor) + R"J(,
  {"name": "Hero", "tag": "Player", "position": [0, 0, 0], "components": [
    {"class": "CapsuleCollider", "isTrigger": true, "center": [0, 1, 0], "radius": 0.4, "height": 1.8},
    {"class": "Rigidbody", "isKinematic": true},
    {"class": "SphereCollider", "enabled": false, "isTrigger": true, "radius": 0.6},
    {"class": "FirstPersonPlayer"}]},
  {"name": "Thug", "tag": "Flesh", "position": [0, 0, 1.2], "components": [
    {"class": "Animator", "controller": "Animators/Fighter"}, {"class": "NavMeshAgent", "enabled": false, "speed": 4},
    {"class": "FightingPed_AA", "navAgent": ".", "punchRate": 100, "enemycol": ["./Fist"]},
    {"class": "HealthManager_AA", "HP": 100, "EnemyTag": "PlayerFist"}], "children": [
      {"name": "Fist", "components": [{"class": "SphereCollider", "enabled": false, "isTrigger": true, "radius": 2},
        {"class": "damageGiver", "DamageToGive": 10}]}]})J";
}

TEST(Health, AStrikeHurtsThePlayerOnceHoweverManyOfItsCollidersItTouches) {
    Arena a(playerInReach());
    auto* player = a.get<FirstPersonPlayer>("/Hero");
    a.run(Frames{2});
    const float before = player->hitPoints();
    for (int strike = 1; strike <= 2; ++strike) {
        SCOPED_TRACE(strike);
        a.fighter().rate = 101;
        a.run(Frames{2});
        ASSERT_TRUE(a.get<SphereCollider>("/Thug/Fist")->enabled()) << "the punch is thrown";
        a.run(Seconds{1.0});
        // The loss goes by strikes, 25 and then 50 in all; counting each collider touched would
        // take 50 at the first strike.
        EXPECT_FLOAT_EQ(player->hitPoints(), before - 25.0f * static_cast<float>(strike))
            << "the fist is in the body and the switched sphere at once";
        a.run(Seconds{0.6});
        EXPECT_FALSE(a.get<SphereCollider>("/Thug/Fist")->enabled());
        // The next strike at the player waits for its turn.
        a.run(Seconds{FightTurns::kGapSeconds});
    }
}

// Strikes at one player come in turns: a punch due within the turn of the one before stays pending
// until the turn is over, and then goes at once.
TEST(Fighters, APunchDueBeforeTheTurnIsOverWaitsForIt) {
    Arena a(playerInReach());
    auto* player = a.get<FirstPersonPlayer>("/Hero");
    a.run(Frames{2});
    a.fighter().rate = 101;
    a.run(Frames{2});
    ASSERT_TRUE(a.get<SphereCollider>("/Thug/Fist")->enabled()) << "the first punch is thrown";
    // Longer than the 1.5 s the fist stays on, so a fist found on later belongs to the second
    // punch. The new punch must still fall inside the turn, so the test needs kGapSeconds above
    // 2.3.
    a.run(Seconds{2.0});
    a.fighter().rate = 101;
    a.run(Frames{2});
    EXPECT_TRUE(a.fighter().punch) << "due, and pending";
    EXPECT_FALSE(a.get<SphereCollider>("/Thug/Fist")->enabled());
    // With the 2.0 s before, this ends about 0.3 s short of the turn's end, and the 0.4 s further
    // on ends about 0.1 s past it.
    a.run(Seconds{FightTurns::kGapSeconds - 2.3});
    EXPECT_TRUE(a.fighter().punch) << "still within the turn";
    EXPECT_FLOAT_EQ(player->hitPoints(), 75.0f);
    a.run(Seconds{0.4});
    EXPECT_FALSE(a.fighter().punch) << "thrown once the turn is over";
    EXPECT_TRUE(a.get<SphereCollider>("/Thug/Fist")->enabled());
    a.run(Frames{2});
    EXPECT_FLOAT_EQ(player->hitPoints(), 50.0f);
}

TEST(Fighters, TheTurnGoesRoundTheFightersAndIsKeptForEachPlayer) {
    LevelStage stage(std::string(test::kFloor) + R"J(, {"name": "One"}, {"name": "Two"},
  {"name": "A", "components": [{"class": "ActiveSwitch"}]}, {"name": "B", "components": [{"class": "ActiveSwitch"}]})J",
                     "My_Game_Manager1", 5);
    FightTurns turns;
    SceneObject& one = *stage.scene.object("/One");
    SceneObject& two = *stage.scene.object("/Two");
    Component& a = *stage.get<ActiveSwitch>("/A");
    Component& b = *stage.get<ActiveSwitch>("/B");
    const double gap = FightTurns::kGapSeconds;
    EXPECT_TRUE(turns.mayStrike(one, a, 0.0)) << "nobody struck yet";
    turns.take(one, a, 10.0);
    EXPECT_FALSE(turns.mayStrike(one, a, 10.0 + gap - 0.01)) << "within his own turn";
    // Asking has an effect: a refused fighter is remembered as waiting, which is why A is refused
    // at the very end of the turn below while B is let in. The order of these calls matters.
    EXPECT_FALSE(turns.mayStrike(one, b, 10.0 + gap - 0.01)) << "within A's turn; B waits";
    EXPECT_TRUE(turns.mayStrike(two, b, 10.5)) << "another player's turn is his own";
    EXPECT_FALSE(turns.mayStrike(one, a, 10.0 + gap)) << "A lets B, who waited, go first";
    EXPECT_TRUE(turns.mayStrike(one, b, 10.0 + gap));
    turns.take(one, b, 10.0 + gap);
    EXPECT_FALSE(turns.mayStrike(one, b, 10.0 + 2 * gap - 0.01));
    // A last asked a whole gap ago, so his wait no longer counts. Asking without take() leaves the
    // turn open, as the next check shows.
    EXPECT_TRUE(turns.mayStrike(one, b, 10.0 + 2 * gap)) << "nobody else waited just now: B again";
    EXPECT_TRUE(turns.mayStrike(one, b, 10.0 + 2 * gap + 1)) << "alone, each turn is his";
}

// What a fighter's fist meets besides the player's body: the player's own fist, and other
// fighters, whose hits come only from the player's fist.
TEST(Health, AFightersFistHurtsNeitherThePlayersFistNorAnotherFighter) {
    Arena a(arena({0, 0, -20}, {0, 0, 20}) + R"J(,
  {"name": "Rival", "tag": "Flesh", "position": [3, 0, 20], "components": [
    {"class": "CapsuleCollider", "center": [0, 1, 0]},
    {"class": "HealthManager_AA", "HP": 100, "EnemyTag": "PlayerFist"}]})J");
    a.run(Frames{1});
    auto* player = a.get<FirstPersonPlayer>("/Hero");
    const float before = player->hitPoints();
    auto* fist = a.get<damageGiver>("/Thug/Fist");
    // The player's fist is an object of its own, not a child of /Hero, and a report on it must not
    // cost the player health.
    fist->onTriggerEnter(*a.get<Collider>("/PlayerFist"));
    // The rival's EnemyTag is PlayerFist, while this fist is tagged ThugFist, so the hit is
    // refused.
    fist->onTriggerEnter(*a.get<Collider>("/Rival"));
    EXPECT_FLOAT_EQ(player->hitPoints(), before);
    EXPECT_EQ(a.get<HealthManager_AA>("/Rival")->hp, 100);
    EXPECT_EQ(a.health().hp, 100);
    // The player's fist still counts on the fighter it meets.
    a.get<damageGiver>("/PlayerFist")->onTriggerEnter(*a.get<Collider>("/Rival"));
    // Shows that the rival can be hurt at all, so the 100 above comes from the refusal.
    EXPECT_EQ(a.get<HealthManager_AA>("/Rival")->hp, 75);
}

}  // namespace
}  // namespace cb
