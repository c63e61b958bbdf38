// The level panel's unlock rule over lists of any length, and choices outside the list.
#include <gtest/gtest.h>

#include <optional>

#include "frontend/LevelSelection.h"
#include "mission/GlobalScripts.h"
#include "platform/ui/Button.h"
#include "tests/frontend/Stage.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

using test::Frames;

// A test world holding a level panel with `entries` entries, each locked as the scene would
// place it. Nothing starts until `show`.
struct Panel : test::Stage {
    // The root is deactivated before the component goes on, so frames can run without starting the
    // panel. Tests use that gap to write preferences or damage entries first.
    explicit Panel(int entries) {
        build([&](Engine& e) -> SceneObject& {
            SceneObject& root = e.createObject("Levels");
            root.setActive(false);
            levels = &root.addComponent<LevelSelection>();
            for (int i = 0; i < entries; ++i) {
                SceneObject& entry = e.createObject("Level " + std::to_string(i + 1), &root);
                entry.addComponent<Button>().setInteractable(false);
                e.createObject("Label", &entry);
                e.createObject("Lock", &entry);
                // The order in which the three children are made matters, because the helpers
                // below find them by position: label 0, lock 1, highlight 2. Inserting another
                // child before these would make `unlocked` and `highlighted` look at the wrong
                // object.
                e.createObject("Highlight", &entry).setActive(false);
                levels->Levels.push_back(&entry);
            }
            levels->NextButton_On_Levels = &e.createObject("Next", &root).addComponent<Button>();
            return root;
        });
    }
    // Activation alone is not enough: the one frame after it is where the panel's start-up reads
    // the stored mission. Preferences have to be in place before this call to have an effect on
    // the first showing.
    void show() {
        levels->object().setActive(true);
        run(Frames{1});
    }
    // Dereferences the list entry without a check, so `i` must be within the list and the entry
    // must still exist.
    SceneObject& entry(int i) const { return *levels->Levels[static_cast<std::size_t>(i)].get(); }
    // Returns the button's state and also expects the lock to be its opposite, so each caller
    // checks both halves of the unlock. The entry must have a Button, since the lookup result is
    // dereferenced unchecked.
    bool unlocked(int i) const {
        const bool open = entry(i).getComponent<Button>()->interactable();
        EXPECT_EQ(open, !entry(i).child(1)->activeSelf()) << "lock and button of entry " << i << " agree";
        return open;
    }
    bool highlighted(int i) const { return entry(i).child(2)->activeSelf(); }
    bool nextShown() const { return levels->NextButton_On_Levels->object().activeSelf(); }
    LevelSelection* levels = nullptr;
};

TEST(LevelPanel, StoredMissionIsBroughtIntoRangeAndUnlocksTheEntriesBelowIt) {
    struct Case {
        std::optional<int> stored;
        int entries;
        std::optional<int> after;  // nothing: the key is still absent
        int unlocked;
    };
    // The stored value is limited to 10 however many entries there are, and the number unlocked is
    // then limited by the list: 25 with 6 entries is stored as 10 and unlocks 6, while 3 with 2
    // entries stays 3 and unlocks 2. Negative values become 1, but 0 stays 0 and unlocks nothing.
    // An absent key also unlocks nothing, and it is not created.
    const Case cases[] = {
        {std::nullopt, 10, std::nullopt, 0},
        {0, 10, 0, 0},
        {-3, 10, 1, 1},
        {-1, 10, 1, 1},
        {4, 10, 4, 4},
        {10, 10, 10, 10},
        {11, 10, 10, 10},
        {12, 10, 10, 10},
        {25, 6, 10, 6},
        {3, 2, 3, 2},
        {5, 0, 5, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "stored " << (c.stored ? std::to_string(*c.stored) : "absent") << ", "
                                        << c.entries << " entries");
        // Each case gets a new world, so neither a stored mission nor an unlocked entry carries
        // over into the next one.
        Panel p(c.entries);
        if (c.stored) p.prefs().setInt("Mission1", *c.stored);
        p.show();
        // The fallback -99 differs from every expected value, so a missing key cannot pass for a
        // correct one.
        if (c.after) EXPECT_EQ(p.prefs().getInt("Mission1", -99), *c.after);
        else EXPECT_FALSE(p.prefs().hasKey("Mission1"));
        EXPECT_EQ(p.levels->levelOpen, c.after.value_or(0));
        // The stored mission counts from one and entries from zero, so 4 unlocks entries 0 to 3
        // and leaves entry 4 locked. With no entries the loop does nothing and only the stored
        // value is checked.
        for (int i = 0; i < c.entries; ++i) EXPECT_EQ(p.unlocked(i), i < c.unlocked) << "entry " << i;
    }
}

TEST(LevelPanel, TheUnlockRunsOnceAVisitNotEachTimeThePanelIsShown) {
    Panel p(10);
    p.prefs().setInt("Mission1", 2);
    p.show();
    p.levels->object().setActive(false);
    // 40 lies above the limit on purpose: a second unlock would rewrite it as 10 and raise
    // `levelOpen` from 2, so either change would show here.
    p.prefs().setInt("Mission1", 40);
    p.show();
    EXPECT_EQ(p.prefs().getInt("Mission1"), 40);
    EXPECT_EQ(p.levels->levelOpen, 2);
    // Entry 2 is the first one beyond stored mission 2, which unlocked entries 0 and 1.
    EXPECT_FALSE(p.unlocked(2));
}

TEST(LevelPanel, AChoiceOutsideTheListSetsTheLevelButShowsNothingToStartIt) {
    Panel p(10);
    p.show();
    // A valid choice comes first, so that there is a highlight and a visible Next button for the
    // bad choices to take away.
    p.levels->SelectLevel(4);
    EXPECT_TRUE(p.highlighted(4));
    EXPECT_TRUE(p.nextShown());
    // With ten entries the valid indices are 0 to 9, so 10 and -1 are the nearest misses on either
    // side. The index is still written to `CurrLevelIndex` unchanged; only the highlight and the
    // Next button depend on it being in the list.
    for (int index : {10, -1, 15}) {
        p.levels->SelectLevel(index);
        EXPECT_EQ(GlobalScripts::CurrLevelIndex, index);
        EXPECT_FALSE(p.highlighted(4)) << "the last highlight is cleared";
        EXPECT_FALSE(p.nextShown());
        EXPECT_TRUE(p.log.contains("LevelSelection.Levels[" + std::to_string(index) + "] is not in the list"));
    }
    // `CurrLevelIndex` is static and outlives the panel, so without this reset the last index, 15,
    // would be left for later tests in the same process.
    GlobalScripts::CurrLevelIndex = 0;
}

TEST(LevelPanel, BrokenEntriesAreReportedAndTheOthersStillUnlock) {
    Panel p(4);
    p.entry(1).destroy();  // gone from the scene: the list entry names nothing
    // Only the component goes here, so entry 2 keeps its object and children, unlike entry 1. The
    // frame that follows runs while the panel is still inactive, so both removals come before its
    // start-up.
    p.engine.destroy(*p.entry(2).getComponent<Button>());
    p.run(Frames{1});
    p.prefs().setInt("Mission1", 4);
    p.show();
    EXPECT_TRUE(p.log.contains("LevelSelection.Levels[1] names nothing"));
    EXPECT_TRUE(p.log.contains("level entry 2 has no Button"));
    // The lock is read directly because `unlocked(2)` would dereference the Button that was
    // removed. It is hidden even so: a missing button does not keep the entry's lock in place.
    EXPECT_FALSE(p.entry(2).child(1)->activeSelf());
    EXPECT_TRUE(p.unlocked(0));
    EXPECT_TRUE(p.unlocked(3));
}

}  // namespace
}  // namespace cb

namespace cb {
namespace {

// `cellblock validate` holds a panel's entries to what start-up and SelectLevel assume.
TEST(LevelPanel, ValidateRefusesEntriesThatDoNotMatchThePanel) {
    // Each entry but the second breaks one rule. Level 1 is not interactable, Level 3 at index 2
    // passes 3, Elsewhere passes the right index but sits outside the panel, and Level 5 has only
    // its label. Level 2 is correct.
    test::ContentFolder folder({{"build.json", R"J({"scenes": [{"name": "Levels", "file": "scenes/Levels.json"}]})J"},
                                {"scenes/Levels.json", R"J({"objects": [
      {"name": "Panel", "components": [{"class": "LevelSelection",
         "Levels": ["./Level 1", "./Level 2", "./Level 3", "/Elsewhere", "./Level 5"]}], "children": [
        {"name": "Level 1", "components": [{"class": "Button", "interactable": false, "onClick": ["/Panel.SelectLevel(0)"]}],
         "children": [{"name": "Label"}, {"name": "Lock"}, {"name": "Highlight"}]},
        {"name": "Level 2", "components": [{"class": "Button", "onClick": ["/Panel.SelectLevel(1)"]}],
         "children": [{"name": "Label"}, {"name": "Lock"}, {"name": "Highlight"}]},
        {"name": "Level 3", "components": [{"class": "Button", "onClick": ["/Panel.SelectLevel(3)"]}],
         "children": [{"name": "Label"}, {"name": "Lock"}, {"name": "Highlight"}]},
        {"name": "Level 5", "components": [{"class": "Button", "onClick": ["/Panel.SelectLevel(4)"]}],
         "children": [{"name": "Label"}]}]},
      {"name": "Elsewhere", "components": [{"class": "Button", "onClick": ["/Panel.SelectLevel(3)"]}],
       "children": [{"name": "Label"}, {"name": "Lock"}, {"name": "Highlight"}]}]})J"}});
    Engine engine;
    ASSERT_TRUE(folder.open(engine));
    LogCapture quiet;
    ContentErrors errors = folder.library()->validateAll(engine);
    const std::string at = "scenes/Levels.json: /objects/0/components/0/Levels/";
    // The whole text is compared, which also shows that entry 1 draws no error, that each bad
    // entry draws just one, and that they are reported in list order.
    EXPECT_EQ(errors.str(), at + "0: /Panel/Level 1: the first level is placed unlocked (nothing unlocks it)\n" + at +
                                "2: /Panel/Level 3: its button does not call this panel's SelectLevel(2)\n" + at +
                                "3: /Elsewhere is not inside the panel /Panel\n" + at +
                                "4: /Panel/Level 5 needs its lock as child 1 and its highlight as child 2\n");
}

}  // namespace
}  // namespace cb
