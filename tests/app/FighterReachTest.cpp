// Fighters of the real content against a player who stands still: in both gameplay scenes the
// fighter closes in, comes to rest within its striking range and lands its punches. (They used
// to settle a few centimetres outside it, held off by keeping away from the player's obstacle,
// and never struck until the player stepped in.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "app/GameHost.h"
#include "app/scenario/ScenarioRunner.h"
#include "app/scenario/ScriptParser.h"
#include "combat/FightTurns.h"
#include "combat/FightingPed_AA.h"
#include "combat/HealthManager_AA.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/kits/character/PlayerPunch.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/physics/SphereCollider.h"

namespace cb {
namespace {

struct StandingFight {
    const char* scene;
    const char* reach;    // commands that bring the player to where the fight starts
    const char* fighter;  // the object of the fighter that comes for him
};

const StandingFight kFights[] = {
    {"Story",
     "prefs clear\nlevel 1\nstart Story\n"
     "until active My_Game_Manager.ObjectivePanel within 15\n"
     "tap /Canvas/ObjectivePanel/Ok\n"
     "walk-to \"/Levels/Level 01/Till\" within 1 timeout 20\n",
     "/Levels/Level 01/Guards/Guard 1"},
    {"Escape",
     "prefs clear\nprefs set agree int 1\nlevel 5\nstart Escape\n"
     "until active My_Game_Manager1.ObjectivePanel within 5\n"
     "tap-op My_Game_Manager1.OnObjectiveOk\n"
     "walk-to \"/Levels/Level 5/Safe House\" within 1 timeout 20\n"
     "until active \"My_Game_Manager1.Conversations[0]\" within 2\n"
     "tap-op My_Game_Manager1.FirstConversationbtn\ntap-op My_Game_Manager1.FirstConversationbtn\n"
     "tap-op My_Game_Manager1.FirstConversationbtn\ntap-op My_Game_Manager1.FirstConversationbtn\n"
     "tap-op My_Game_Manager1.nextbtninConversation\n"
     "walk-to \"/Levels/Level 5/Back Door\" within 1 timeout 20\n",
     "/Levels/Level 5/Tail"},
};

TEST(FighterReach, AFighterReachesAndStrikesAPlayerWhoStandsStill) {
    for (const StandingFight& fight : kFights) {
        SCOPED_TRACE(fight.scene);
        GameHostOpening opening = GameHost::open(GameHostSettings{});
        ASSERT_TRUE(opening.host) << opening.contentErrors.str();
        Engine& engine = opening.host->engine();
        LogCapture log;
        scenario::ParseResult parsed = scenario::parseScript(fight.reach, "reach.cbs");
        ASSERT_TRUE(parsed.ok()) << parsed.errors.front().str();
        ScenarioRunner runner(engine, opening.host->prefs());
        const ScenarioResult reached = runner.run(parsed.script);
        ASSERT_EQ(reached.exitCode, 0) << reached.message;

        SceneObject* fighterObject = engine.scene().find(fight.fighter);
        ASSERT_NE(fighterObject, nullptr);
        auto* fighter = fighterObject->getComponent<FightingPed_AA>();
        ASSERT_NE(fighter, nullptr);
        SceneObject* player = engine.scene().find("/Player");
        ASSERT_NE(player, nullptr);
        auto* health = player->getComponent<FirstPersonPlayer>();
        const float hitPointsBefore = health ? health->hitPoints() : 0.0f;
        const Vec3 standing = player->transform().position();
        const std::size_t touchesBefore = log.count("touched a player");

        // The player takes his hands off the controls: the fighter must come to him.
        bool inReach = false;
        float nearest = 1e9f;
        for (int frame = 0; frame < 60 * 12 && fighter->temphitnumber == 0; ++frame) {
            engine.runFrame();
            inReach = inReach || fighter->canPunch;
            if (fighter->enabled()) nearest = std::min(nearest, fighter->distance);
        }
        EXPECT_TRUE(inReach) << fight.fighter << " came no nearer than " << nearest << " m";
        EXPECT_NE(fighter->temphitnumber, 0) << fight.fighter << " threw no punch";
        EXPECT_LE(fighter->distance, FightingPed_AA::kStoppingDistance);
        EXPECT_LT(distance(player->transform().position(), standing), 0.05f) << "the player was moved";

        // The punch lands: the kit's health falls where the player has it; the fist's touch
        // is told where he does not.
        for (int frame = 0; frame < 60 * 2; ++frame) engine.runFrame();
        if (health) EXPECT_LT(health->hitPoints(), hitPointsBefore);
        else EXPECT_GT(log.count("touched a player"), touchesBefore);
    }
}

// The guards of the mall come for a player who stands still at the till: they take turns, one
// punch at him at a time however many stand round him, so the fight is one a person can win; and
// with no hand raised the kit's 100 hit points go in four touches and the level is lost.
TEST(FighterReach, FightersAroundAPlayerWhoStandsStillStrikeInTurnsAndBeatHim) {
    GameHostOpening opening = GameHost::open(GameHostSettings{});
    ASSERT_TRUE(opening.host) << opening.contentErrors.str();
    Engine& engine = opening.host->engine();
    scenario::ParseResult parsed = scenario::parseScript(kFights[0].reach, "reach.cbs");
    ASSERT_TRUE(parsed.ok()) << parsed.errors.front().str();
    ScenarioRunner runner(engine, opening.host->prefs());
    const ScenarioResult reached = runner.run(parsed.script);
    ASSERT_EQ(reached.exitCode, 0) << reached.message;

    SceneObject* player = engine.scene().find("/Player");
    ASSERT_NE(player, nullptr);
    auto* health = player->getComponent<FirstPersonPlayer>();
    ASSERT_NE(health, nullptr);
    EXPECT_FLOAT_EQ(health->maxHitPoints(), 100.0f) << "the kit's own health";
    std::vector<FightingPed_AA*> guards;
    for (const char* name : {"Guard 1", "Guard 2", "Guard 3"}) {
        SceneObject* guard = engine.scene().find(std::string("/Levels/Level 01/Guards/") + name);
        ASSERT_NE(guard, nullptr) << name;
        guards.push_back(guard->getComponent<FightingPed_AA>());
        ASSERT_NE(guards.back(), nullptr) << name;
    }

    // Each punch thrown shows as its fist coming on; each touch as the hit points falling.
    std::vector<double> punches;
    std::vector<std::size_t> strikers;
    std::vector<double> touches;
    std::vector<bool> fistWasOn(guards.size(), false);
    float hitPoints = health->hitPoints();
    int mostInReach = 0;
    for (int frame = 0; frame < 60 * 60 && !health->dead(); ++frame) {
        engine.runFrame();
        int inReach = 0;
        for (std::size_t i = 0; i < guards.size(); ++i) {
            inReach += guards[i]->canPunch ? 1 : 0;
            const auto& fists = guards[i]->enemycol;
            const bool on = !fists.empty() && fists[0] && fists[0]->enabled();
            if (on && !fistWasOn[i]) {
                punches.push_back(engine.time().time());
                strikers.push_back(i);
            }
            fistWasOn[i] = on;
        }
        mostInReach = std::max(mostInReach, inReach);
        if (health->hitPoints() < hitPoints) touches.push_back(engine.time().time());
        hitPoints = health->hitPoints();
    }
    ASSERT_TRUE(health->dead()) << "still standing after a minute, with " << hitPoints << " hit points";
    EXPECT_EQ(touches.size(), 4u) << "25 a touch";
    EXPECT_GE(mostInReach, 2) << "more than one guard stood in reach";
    for (std::size_t i = 1; i < punches.size(); ++i)
        EXPECT_GE(punches[i] - punches[i - 1], FightTurns::kGapSeconds - 0.02)
            << "punches " << i - 1 << " and " << i << " (guards " << strikers[i - 1] + 1 << " and " << strikers[i] + 1
            << ")";
    EXPECT_GT(std::set<std::size_t>(strikers.begin(), strikers.end()).size(), 1u) << "the turn passed round";
    for (int frame = 0; frame < 60 * 5; ++frame) engine.runFrame();
    SceneObject* fail = engine.scene().find("/Canvas/FailPanel");
    ASSERT_NE(fail, nullptr);
    EXPECT_TRUE(fail->activeInHierarchy()) << "the level is lost";
}

// A person who stands where a fighter has come to him and presses Punch, facing it near enough,
// lands the punch: at the fighter's striking distance, a little to either side, and close in.
TEST(FighterReach, APunchLandsOnAFighterStandingWhereItStrikesFrom) {
    struct Placing {
        float metres;
        float degrees;  // off the player's facing
    };
    const Placing placings[] = {{FightingPed_AA::kStoppingDistance, 0},
                                {FightingPed_AA::kStoppingDistance, 15},
                                {FightingPed_AA::kStoppingDistance, -15},
                                {1.5f, 10},
                                {1.0f, 0}};
    for (const StandingFight& fight : kFights) {
        SCOPED_TRACE(fight.scene);
        GameHostOpening opening = GameHost::open(GameHostSettings{});
        ASSERT_TRUE(opening.host) << opening.contentErrors.str();
        Engine& engine = opening.host->engine();
        scenario::ParseResult parsed = scenario::parseScript(fight.reach, "reach.cbs");
        ASSERT_TRUE(parsed.ok()) << parsed.errors.front().str();
        ScenarioRunner runner(engine, opening.host->prefs());
        const ScenarioResult reached = runner.run(parsed.script);
        ASSERT_EQ(reached.exitCode, 0) << reached.message;

        SceneObject* fighterObject = engine.scene().find(fight.fighter);
        ASSERT_NE(fighterObject, nullptr);
        // Held where it is put: only the player's punch is under test.
        for (const char* part : {"FightingPed_AA", "NavMeshAgent", "NpcBrain"})
            if (Component* c = fighterObject->getComponent(part)) c->setEnabled(false);
        auto* health = fighterObject->getComponent<HealthManager_AA>();
        ASSERT_NE(health, nullptr);
        SceneObject* player = engine.scene().find("/Player");
        ASSERT_NE(player, nullptr);
        auto* punch = player->getComponent<PlayerPunch>();
        ASSERT_NE(punch, nullptr);
        for (const Placing& p : placings) {
            SCOPED_TRACE(std::to_string(p.metres) + " m, " + std::to_string(p.degrees) + " degrees");
            const Vec3 at = player->transform().position();
            const float yaw = player->transform().eulerAngles().y + p.degrees;
            const float rad = yaw * 3.14159265f / 180.0f;
            fighterObject->transform().setPosition(at + Vec3{std::sin(rad) * p.metres, 0, std::cos(rad) * p.metres});
            for (int frame = 0; frame < 90; ++frame) engine.runFrame();  // past the last hit's guard
            const int before = health->hp;
            ASSERT_TRUE(punch->ready());
            engine.input().setKey(PlayerPunch::kPunchKey, true);
            engine.runFrame();
            engine.input().setKey(PlayerPunch::kPunchKey, false);
            for (int frame = 0; frame < 20; ++frame) engine.runFrame();
            EXPECT_EQ(health->hp, before - 25) << "the punch missed";
        }
    }
}

}  // namespace
}  // namespace cb
