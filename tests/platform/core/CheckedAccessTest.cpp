// Checked access to lists and references a scene fills in: a miss is one line naming the
// component, the field and the index, and the caller gets nothing to read through.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/CheckedAccess.h"
#include "platform/core/Engine.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

// Calls listEntry, listValue and refTarget with hits and misses, and reads each outcome twice:
// from the returned pointer and from the captured log. Each test, and each row of the case table,
// builds its own Lists, so warning counts start at zero. Members initialize in declaration order:
// the capture opens before the engine exists and outlives it, and the engine is there before the
// references into it are bound.
struct Lists {
    LogCapture log;
    Engine engine;
    SceneObject& owner = engine.createObject("Director");
    Text& component = owner.addComponent<Text>();
    std::vector<Ref<SceneObject>> groups;

    Lists() {
        groups.push_back(&engine.createObject("Level 1"));
        groups.push_back(nullptr);  // never set
        groups.push_back(&engine.createObject("Level 3"));
    }
    std::size_t warnings() const {
        std::size_t n = 0;
        for (const auto& line : log.lines()) n += line.level == LogLevel::Warning;
        return n;
    }
};

TEST(CheckedAccess, AMissIsOneLineNamingComponentFieldAndIndex) {
    struct Case {
        int index;
        const char* found;  // null: a miss
        const char* line;
    };
    // Index 1 lies inside the list of three but holds null, so it "names nothing"; 3 is one past
    // the end and -1 lies below it, so both are "not in the list".
    const Case cases[] = {
        {0, "Level 1", nullptr},
        {2, "Level 3", nullptr},
        {1, nullptr, "/Director: Text.Levels[1] names nothing; step skipped"},
        {3, nullptr, "/Director: Text.Levels[3] is not in the list; step skipped"},
        {-1, nullptr, "/Director: Text.Levels[-1] is not in the list; step skipped"},
    };
    for (const auto& c : cases) {
        Lists s;
        SceneObject* found = listEntry(s.component, s.groups, c.index, "Levels");
        if (c.found) {
            ASSERT_NE(found, nullptr) << c.index;
            EXPECT_EQ(found->name(), c.found);
            EXPECT_EQ(s.warnings(), 0u);
        } else {
            EXPECT_EQ(found, nullptr) << c.index;
            // ASSERT, as back() below needs at least one line.
            ASSERT_EQ(s.warnings(), 1u) << c.index;
            EXPECT_EQ(s.log.lines().back().text, c.line);
        }
    }
}

TEST(CheckedAccess, AnEntryWhoseObjectIsGoneNamesNothingAndQuietLooksLogNothing) {
    Lists s;
    // The list keeps its three entries, so index 2 is still in range and the miss is reported as
    // an entry naming nothing.
    s.engine.destroyImmediate(*s.groups[2].get());
    EXPECT_EQ(listEntry(s.component, s.groups, 2, "Levels"), nullptr);
    EXPECT_TRUE(s.log.contains("Text.Levels[2] names nothing"));
    EXPECT_EQ(listEntry(s.component, s.groups, 7, "Levels", true), nullptr);
    EXPECT_EQ(s.warnings(), 1u) << "a caller looking every frame reports once, then passes quiet";
}

TEST(CheckedAccess, ValuesAndSingleReferencesAreCheckedTheSameWay) {
    Lists s;
    const std::vector<int> goals = {3, 5};
    ASSERT_NE(listValue(s.component, goals, 1, "EnemiesToKill"), nullptr);
    EXPECT_EQ(*listValue(s.component, goals, 1, "EnemiesToKill"), 5);
    EXPECT_EQ(listValue(s.component, goals, 2, "EnemiesToKill"), nullptr);
    EXPECT_TRUE(s.log.contains("/Director: Text.EnemiesToKill[2] is not in the list; step skipped"));

    Ref<SceneObject> panel;
    EXPECT_EQ(refTarget(s.component, panel, "LoadingPanel"), nullptr);
    EXPECT_TRUE(s.log.contains("/Director: Text.LoadingPanel names nothing; step skipped"));
    panel = s.groups[0];
    EXPECT_EQ(refTarget(s.component, panel, "LoadingPanel"), s.groups[0].get());
    // The two misses, Goals index 2 and the unset panel; the hits added none.
    EXPECT_EQ(s.warnings(), 2u);
}

}  // namespace
}  // namespace cb
