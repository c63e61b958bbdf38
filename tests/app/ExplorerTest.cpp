// `cellblock explore` against real content: it finds the soft-lock a player walks into on the
// drive out of town when walking to the road block's checkpoint spends what the car needs, its
// replay script plays the soft-lock again under `cellblock run`, the same options give the same
// report, a level plays the same runs alone as among others, and options it cannot use are
// refused with what they may be.
//
// The shipped content keeps the checkpoint for the car (it names itself as its next target), so
// the test plays a copy of it with that fault put back: the checkpoint spent on foot for good.
// CELLBLOCK_EXPLORE_CONTENT names another content folder to play instead.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include <unistd.h>

#include "app/explore/Explorer.h"
#include "app/scenario/ScenarioProgram.h"

namespace cb {
namespace {

// The shipped content with the drive out of town spendable on foot again, made once.
std::filesystem::path spentOnFootCopy() {
    static const std::filesystem::path copy = [] {
        const std::filesystem::path source = std::filesystem::path(CELLBLOCK_SOURCE_DIR) / "content";
        const std::filesystem::path to =
            std::filesystem::temp_directory_path() / ("explore-content-" + std::to_string(::getpid()));
        std::filesystem::remove_all(to);
        std::filesystem::copy(source, to, std::filesystem::copy_options::recursive);
        const std::filesystem::path level = to / "scenes" / "story" / "level-13.json";
        std::string text;
        {
            std::ifstream in(level);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        const std::string kept = R"("CheckPoints": {"Next_Destination": "."})";
        const auto at = text.find(kept);
        if (at == std::string::npos) return std::filesystem::path();  // the level changed shape
        text.replace(at, kept.size(), R"("CheckPoints": {})");
        std::ofstream(level, std::ios::trunc) << text;
        return to;
    }();
    return copy;
}

std::filesystem::path contentUnderTest() {
    if (const char* root = std::getenv("CELLBLOCK_EXPLORE_CONTENT"); root && *root) return root;
    return spentOnFootCopy();
}

class Explorer : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_FALSE(contentUnderTest().empty()) << "story-13's Town Edge changed shape"; }
    static void TearDownTestSuite() {
        if (!std::getenv("CELLBLOCK_EXPLORE_CONTENT")) std::filesystem::remove_all(spentOnFootCopy());
    }
};

ExploreOptions townEdge() {
    ExploreOptions o;
    o.contentRoot = contentUnderTest();
    o.levels = {"story-13"};
    o.seed = 1;
    o.runs = 10;
    return o;
}

const ExploreFinding* softLock(const ExploreReport& report) {
    for (const ExploreFinding& f : report.findings)
        if (f.level == "story-13" && f.kind == "soft-lock") return &f;
    return nullptr;
}

TEST_F(Explorer, FindsTheDriveOutOfTownSpentOnFootAndReplaysIt) {
    std::ostringstream out, err;
    const ExploreReport report = explore(townEdge(), out, err);
    EXPECT_EQ(report.exitCode, 1) << err.str();
    EXPECT_EQ(report.runs, 10);
    const ExploreFinding* found = softLock(report);
    ASSERT_NE(found, nullptr) << out.str();
    EXPECT_NE(found->detail.find("Road Block"), std::string::npos) << found->detail;
    // The player went to the road block's checkpoint on foot before he fetched the car.
    const std::string& script = found->script;
    const std::string played = script.substr(script.find("\nseed "));  // what the run did, after `define win`
    const auto onFoot = played.find("\nwalk-to \"/Levels/Level 13/Town Edge\"");
    const auto inTheCar = played.find("\ndrive-to \"/Levels/Level 13/Town Edge\"");
    ASSERT_NE(onFoot, std::string::npos) << script;
    ASSERT_NE(inTheCar, std::string::npos) << script;
    EXPECT_LT(onFoot, inTheCar);
    EXPECT_NE(out.str().find("story-13: soft-lock ("), std::string::npos) << out.str();

    // Its replay, in a program of its own, fails where the finding said.
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("explore-replay-" + std::to_string(::getpid()) + ".cbs");
    std::ofstream(file) << script;
    ScenarioOptions replay;
    replay.script = file.string();
    replay.contentRoot = contentUnderTest();
    std::ostringstream runOut, runErr;
    EXPECT_EQ(runScenarioFile(replay, runOut, runErr), 1) << runOut.str() << runErr.str();
    EXPECT_NE(runErr.str().find("expected active My_Game_Manager.SuccessPanel, got inactive"), std::string::npos)
        << runErr.str();
    std::filesystem::remove(file);

    // The same options give the same report, byte for byte.
    std::ostringstream again, againErr;
    explore(townEdge(), again, againErr);
    EXPECT_EQ(again.str(), out.str());
}

// A run is told by its level, not by where the level stands among those asked for: a finding in
// a run of every level replays in a run of that level alone.
TEST_F(Explorer, ALevelPlaysTheSameRunsAloneAsAmongOthers) {
    ExploreOptions both = townEdge();
    both.levels = {"escape-1", "story-13"};  // a short level first
    std::ostringstream out, err, aloneOut, aloneErr;
    const ExploreReport among = explore(both, out, err);
    const ExploreReport alone = explore(townEdge(), aloneOut, aloneErr);
    const ExploreFinding* there = softLock(among);
    const ExploreFinding* here = softLock(alone);
    ASSERT_NE(there, nullptr) << out.str();
    ASSERT_NE(here, nullptr) << aloneOut.str();
    EXPECT_EQ(there->seed, here->seed);
    EXPECT_EQ(there->run, here->run);
    EXPECT_EQ(there->runsShowing, here->runsShowing);
    EXPECT_EQ(there->script, here->script);
}

TEST_F(Explorer, FindsNoSoftLockOnTheShippedDriveOutOfTown) {
    ExploreOptions o = townEdge();
    o.contentRoot = std::filesystem::path(CELLBLOCK_SOURCE_DIR) / "content";
    std::ostringstream out, err;
    const ExploreReport report = explore(o, out, err);
    EXPECT_EQ(report.runs, 10);
    EXPECT_EQ(softLock(report), nullptr) << out.str();
}

TEST_F(Explorer, RefusesWhatItCannotUseAndSaysWhatItMayBe) {
    struct Case {
        const char* what;
        int runs;
        const char* level;
        const char* expected;
    };
    const Case cases[] = {
        {"no runs", 0, "story-13", "expected --runs from 1 to 10000, got 0"},
        {"too many runs", 10001, "story-13", "expected --runs from 1 to 10000, got 10001"},
        {"a level there is none of", 1, "story-21",
         "expected a level of story-00, story-01, story-02, story-03, story-04, story-05, story-06, story-07, "
         "story-08, story-09, story-10, story-11, story-12, story-13, story-14, story-15, story-16, story-17, "
         "story-18, story-19, story-20, escape-0, escape-1, escape-2, escape-3, escape-4, escape-5, escape-6, "
         "escape-7, escape-8, escape-9 or all, got \"story-21\""},
        {"a level named the short way", 1, "story-5", "got \"story-5\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExploreOptions o = townEdge();
        o.runs = c.runs;
        o.levels = {c.level};
        std::ostringstream out, err;
        const ExploreReport report = explore(o, out, err);
        EXPECT_EQ(report.exitCode, 2);
        EXPECT_EQ(report.runs, 0);
        EXPECT_NE(err.str().find(c.expected), std::string::npos) << err.str();
    }
}

}  // namespace
}  // namespace cb
