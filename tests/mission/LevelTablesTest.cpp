// The two campaigns' level tables: the rules the code reads from them hold for every row, so a
// new row cannot break the next button, the conversation map or the openings.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "mission/EscapeLevels.h"
#include "mission/My_Game_Manager.h"
#include "mission/StoryLevels.h"

namespace cb {
namespace {

TEST(StoryLevels, EachModeIsOneRunOfLevelsAndTheNextButtonStaysInsideIt) {
    // The next button reloads the scene while the raised index stays in its mode's run.
    ASSERT_EQ(StoryLevels::firstOfMode(1), 0);
    ASSERT_GT(StoryLevels::firstOfMode(2), 0);
    EXPECT_EQ(StoryLevels::lastOfMode(1) + 1, StoryLevels::firstOfMode(2));
    EXPECT_EQ(StoryLevels::lastOfMode(2), StoryLevels::count() - 1);
    for (int i = 0; i < StoryLevels::count(); ++i)
        EXPECT_EQ(StoryLevels::at(i).mode, i <= StoryLevels::lastOfMode(1) ? 1 : 2) << "level " << i;
    EXPECT_EQ(StoryLevels::firstOfMode(3), -1);
}

TEST(StoryLevels, EveryRowIsOneTheCodeCanPlay) {
    std::set<int> conversations;
    for (int i = 0; i < StoryLevels::count(); ++i) {
        SCOPED_TRACE(i);
        const StoryLevel& row = StoryLevels::at(i);
        // The conversation map is one-to-one: no two levels open the same panel.
        if (row.conversation >= 0) {
            EXPECT_TRUE(conversations.insert(row.conversation).second);
        }
        if (row.conversation < 0) {
            EXPECT_EQ(row.afterConversation, AfterConversation::Nothing);
        }
        // A kill rule counts exactly from one kill, or at the goal.
        ASSERT_LE(row.killRules, static_cast<int>(row.kills.size()));
        for (int k = 0; k < row.killRules; ++k)
            EXPECT_TRUE(row.kills[static_cast<std::size_t>(k)].kills == -1 ||
                        row.kills[static_cast<std::size_t>(k)].kills > 0);
        // An opening that waits for a flag has the flag and its own once-only mark; others none.
        const StoryOpeningRule& o = row.opening;
        const bool waits = o.kind == StoryOpening::Phone || o.kind == StoryOpening::CutSceneWhileFlag;
        EXPECT_EQ(o.flag != nullptr, waits);
        EXPECT_EQ(o.done != nullptr, waits);
        EXPECT_EQ(bool(o.cutScene),
                  o.kind == StoryOpening::CutSceneWhileFlag || o.kind == StoryOpening::CutSceneThenText);
        if (o.kind == StoryOpening::CutSceneThenText) {
            EXPECT_GT(o.textAfter, 0);
        }
        // A checkpoint's own arrival is by the player or the car, and its delayed end has a delay.
        if (row.arrival.tag) {
            const std::string tag = row.arrival.tag;
            EXPECT_TRUE(tag == "Player" || tag == "CarCoin") << tag;
        }
        EXPECT_EQ(row.arrival.end != StoryArrival::End::None, row.arrival.endAfter > 0);
    }
    // Two levels never wait on the same opening flag.
    std::vector<bool My_Game_Manager::*> flags;
    for (const StoryLevel& row : StoryLevels::rows()) {
        if (!row.opening.flag) continue;
        EXPECT_EQ(std::count(flags.begin(), flags.end(), row.opening.flag), 0);
        flags.push_back(row.opening.flag);
    }
}

TEST(StoryLevels, AnIndexOutsideTheTableIsNoLevelAndATestRowComesAndGoes) {
    for (int outside : {-1, StoryLevels::count(), 1000}) {
        const StoryLevel& row = StoryLevels::at(outside);
        EXPECT_FALSE(row.traffic || row.policeman || row.controlsHidden || row.boatStopped) << outside;
        EXPECT_EQ(row.material, nullptr);
        EXPECT_EQ(row.opening.kind, StoryOpening::Text);
        EXPECT_EQ(row.conversation, -1);
        EXPECT_EQ(row.laterYard, outside >= 0) << "past the last level the yard keeps its later look";
    }
    const int shipped = StoryLevels::count();
    {
        const StoryLevels::ExtraRow extra({.mode = 2, .conversation = 11});
        EXPECT_EQ(StoryLevels::count(), shipped + 1);
        EXPECT_EQ(StoryLevels::at(shipped).conversation, 11);
        EXPECT_EQ(StoryLevels::lastOfMode(2), shipped);
    }
    EXPECT_EQ(StoryLevels::count(), shipped);
}

TEST(EscapeLevels, EveryRowIsOneTheCodeCanPlay) {
    std::set<int> openings, destinations;
    for (int i = 0; i < EscapeLevels::count(); ++i) {
        SCOPED_TRACE(i);
        const EscapeLevel& row = EscapeLevels::at(i);
        // The director hides an opening cut scene only where there is one.
        if (row.openingEnd != EscapeLevel::OpeningEnd::ByEvent) {
            EXPECT_GE(row.openingCutScene, 0);
        }
        if (row.bagWithoutTraffic) {
            EXPECT_GE(row.openingCutScene, 0) << "the bag comes with the opening";
        }
        if (row.openingCutScene >= 0) {
            EXPECT_TRUE(openings.insert(row.openingCutScene).second);
        }
        if (row.destinationCutScene >= 0) {
            EXPECT_TRUE(destinations.insert(row.destinationCutScene).second);
        }
        // The panel opens on a level the player has reached by winning the one before.
        if (row.nextOpensPanel) {
            EXPECT_GT(i, 0);
        }
    }
    for (int opening : openings) {
        EXPECT_EQ(destinations.count(opening), 0u) << "cut scene " << opening;
    }
    EXPECT_FALSE(EscapeLevels::at(-1).prisonerClothes);
    EXPECT_TRUE(EscapeLevels::at(EscapeLevels::count()).prisonerClothes);
    EXPECT_EQ(EscapeLevels::at(EscapeLevels::count()).openingCutScene, -1);
}

}  // namespace
}  // namespace cb
