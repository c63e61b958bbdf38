// The bot that plays the whole game, on the real content with small walkthroughs that win each
// level by telling its director so (a shortcut the real walkthroughs may not take).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/AutoPlay.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

const fs::path kFixture = fs::path(CELLBLOCK_SOURCE_DIR) / "tests/app/fixtures/walkthroughs";

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The fixture walkthroughs copied into a folder of the test's own, with some replaced or removed.
struct Walkthroughs {
    explicit Walkthroughs(const test::Files& replaced, const std::vector<std::string>& removed = {}) {
        for (const auto& entry : fs::directory_iterator(kFixture)) {
            const std::string name = entry.path().filename().string();
            if (std::find(removed.begin(), removed.end(), name) != removed.end()) continue;
            auto it = replaced.find(name);
            folder.write(name, it != replaced.end() ? it->second : readAll(entry.path()));
        }
    }
    test::ContentFolder folder;
};

struct BotRun {
    AutoPlaySummary summary;
    std::string out, err, trace;
};

BotRun autoplayOn(const fs::path& walkthroughs, std::uint64_t seed = 0, const std::string& traceName = "trace.jsonl") {
    test::ContentFolder scratch;
    AutoPlayOptions options;
    options.walkthroughs = walkthroughs;
    options.seed = seed;
    options.trace = scratch.root() / traceName;
    std::ostringstream out, err;
    BotRun run;
    run.summary = autoplay(options, out, err);
    run.out = out.str();
    run.err = err.str();
    run.trace = readAll(*options.trace);
    return run;
}

// Where a text first stands in the trace; npos when it does not.
std::size_t at(const std::string& trace, const std::string& text, std::size_t from = 0) {
    return trace.find(text, from);
}

TEST(AutoPlay, PlaysBothCampaignsInOrderThroughTheButtons) {
    const BotRun run = autoplayOn(kFixture);
    ASSERT_EQ(run.summary.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");

    // One progress line per level, in the order the front end leads: the story's mode 1, its
    // mode 2, then the escape; each won.
    std::vector<std::string> progress;
    for (const std::string& line : linesOf(run.out))
        if (line.rfind("story ", 0) == 0 || line.rfind("escape ", 0) == 0) progress.push_back(line);
    ASSERT_EQ(progress.size(), 31u) << run.out;
    for (int i = 0; i < 31; ++i) {
        const bool escape = i >= 21;
        const int level = escape ? i - 21 : i;
        std::ostringstream head;
        head << (escape ? "escape " : "story ") << (level < 10 ? " " : "") << level << "  won  ";
        EXPECT_EQ(progress[static_cast<std::size_t>(i)].rfind(head.str(), 0), 0u)
            << progress[static_cast<std::size_t>(i)];
        EXPECT_NE(progress[static_cast<std::size_t>(i)].find(" s game time"), std::string::npos);
    }

    const std::string& t = run.trace;
    // From an empty store: the consent is agreed to on the splash, then menu, shop, modes.
    const std::size_t agree = at(t, "tap /Canvas/Privacy/Agree");
    const std::size_t menu = at(t, "autoplay: the main menu");
    const std::size_t firstShop = at(t, "autoplay: the shop");
    const std::size_t storyZero = at(t, "autoplay: choose story level 0");
    ASSERT_NE(agree, std::string::npos);
    EXPECT_LT(agree, menu);
    EXPECT_LT(menu, firstShop);
    EXPECT_LT(firstShop, storyZero);
    // Within a mode the next button reloads the level: no front end between story 0 and 11.
    const std::size_t storyEleven = at(t, "autoplay: story level 11: do win");
    EXPECT_EQ(at(t, "autoplay: the main menu", storyZero), at(t, "autoplay: the main menu", storyEleven));
    EXPECT_EQ(at(t, "autoplay: choose", storyZero + 1), at(t, "autoplay: choose story level 12"));
    // The end of mode 1 opens mode 2 and goes back to the main menu; mode 2 is chosen on its button.
    const std::size_t mode2 = at(t, "autoplay: choose story level 12");
    ASSERT_NE(mode2, std::string::npos);
    const std::size_t secondMenu = at(t, "autoplay: the main menu", storyEleven);
    EXPECT_LT(secondMenu, mode2);
    EXPECT_LT(at(t, "autoplay: the shop", secondMenu), mode2);
    EXPECT_LT(at(t, "tap ModesSelection.Modes[1]", mode2), at(t, "autoplay: story level 12: do win"));
    EXPECT_LT(at(t, "tap \\\"/Canvas/StoryLevelsMode2/Level 1\\\"", mode2), at(t, "autoplay: story level 12: do win"));
    // The shop: 11 paid wins of mode 1 (level 5's dialogue ending pays nothing) cover character 1
    // at 500; it is bought once, through the buy and confirm buttons, on that second visit.
    const std::size_t buy = at(t, "autoplay: buy character 1");
    ASSERT_NE(buy, std::string::npos);
    EXPECT_LT(secondMenu, buy);
    EXPECT_LT(buy, mode2);
    EXPECT_EQ(at(t, "autoplay: buy character", buy + 1), std::string::npos);
    EXPECT_LT(at(t, "tap PlayerSelection.Are_You_Sure/Yes", buy), mode2);
    // The escape: its level panel from mode 1's highlight; after level 1 its next button leads
    // back to the level panel, where level 2 is chosen.
    const std::size_t escapeZero = at(t, "autoplay: choose escape level 0");
    ASSERT_NE(escapeZero, std::string::npos);
    EXPECT_LT(at(t, "autoplay: story level 20: do win"), escapeZero);
    EXPECT_LT(at(t, "tap ModesSelection.Modes[0]/#1/Escape", escapeZero), at(t, "autoplay: escape level 0: do win"));
    EXPECT_LT(at(t, "autoplay: escape level 1: do win"), at(t, "autoplay: choose escape level 2"));
    EXPECT_EQ(at(t, "autoplay: choose escape level", escapeZero + 1), at(t, "autoplay: choose escape level 2"));

    // The summary, from the store and the services at the end.
    EXPECT_EQ(run.summary.levelsWon, 31);
    EXPECT_EQ(run.summary.levelsPlanned, 31);
    EXPECT_EQ(run.summary.charactersOwned, 2);
    EXPECT_EQ(run.summary.coins, 30 * 100 - 500);
    EXPECT_EQ(run.summary.unlockMode, 1);
    EXPECT_GT(run.summary.analyticsEvents, 0u);
    EXPECT_GT(run.summary.interstitials, 0u);
    EXPECT_NE(run.out.find("autoplay: 31 of 31 levels won in "), std::string::npos) << run.out;
    std::ostringstream summary;
    summary << "coins 2500, \"Mission1\" " << run.summary.mission
            << ", \"UnlockMode\" 1, characters owned 2, analytics events " << run.summary.analyticsEvents
            << ", interstitial requests " << run.summary.interstitials << "\n";
    EXPECT_NE(run.out.find(summary.str()), std::string::npos) << run.out;
}

TEST(AutoPlay, ALevelThatCannotBeFinishedSaysWhichLevelLineAndExpectation) {
    struct Case {
        const char* file;
        const char* text;
        std::vector<std::string> messages;  // in what the run says on stderr, after the file's path
        int levelsWon;
    };
    const Case cases[] = {
        // A wait that runs out inside the win definition: its line, and where win was done from.
        {"story-03.cbs",
         "# lost on purpose\ndefine win\nframes 1\nuntil active My_Game_Manager.FailPanel within 2\nend\n",
         {":4: expected active My_Game_Manager.FailPanel within 2 s, got inactive (in win, done at line 2)"},
         3},
        // A definition that ends before the success panel shows.
        {"escape-2.cbs",
         "define win\nframes 1\nend\n",
         {":1: expected its win definition to end on the success panel",
          "expected active My_Game_Manager1.SuccessPanel, got "},
         23},
    };
    for (const Case& c : cases) {
        Walkthroughs w(test::Files{{c.file, c.text}});
        const BotRun run = autoplayOn(w.folder.root());
        EXPECT_EQ(run.summary.exitCode, 1) << c.file;
        EXPECT_EQ(run.summary.levelsWon, c.levelsWon) << c.file;
        const std::string level = std::string(c.file).starts_with("story") ? "story level 3" : "escape level 2";
        EXPECT_NE(run.err.find("autoplay: " + level + ": "), std::string::npos) << run.err;
        EXPECT_NE(run.err.find((w.folder.root() / c.file).string() + c.messages.front()), std::string::npos) << run.err;
        for (const std::string& m : c.messages) EXPECT_NE(run.err.find(m), std::string::npos) << m << "\n" << run.err;
        EXPECT_NE(run.out.find(" lost  "), std::string::npos) << run.out;
        EXPECT_NE(run.out.find(std::to_string(c.levelsWon) + " of 31 levels won"), std::string::npos) << run.out;
    }
}

// A walkthrough of `frames 1` lines, about that many bytes long.
std::string framesWalkthrough(std::size_t bytes) {
    std::string text = "define win\n";
    while (text.size() + 13 < bytes) text += "frames 1\n";
    return text + "end\n";
}

TEST(AutoPlay, AWalkthroughThatCannotBeUsedIsNamedBeforeAnyLevelIsPlayed) {
    struct Case {
        test::Files replaced;
        std::vector<std::string> removed;
        std::vector<std::string> messages;
    };
    const Case cases[] = {
        {{},
         {"story-07.cbs", "escape-9.cbs"},
         {"story level 7: expected its walkthrough ", "story-07.cbs, got no such file",
          "escape level 9: expected its walkthrough "}},
        {{{"escape-4.cbs", "# no win here\nframes 1\n"}}, {}, {"escape-4.cbs: expected a definition of win, got none"}},
        {{{"story-12.cbs", "define win\nwlak-to Player\nend\n"}}, {}, {"story level 12: ", "story-12.cbs:2: "}},
        // `win` plays on from where the buttons led, on the player's store: no set-up, however deep.
        {{{"story-06.cbs",
           "define cheat\nprefs set Total_Currency int -999\nend\ndefine pay\ndo cheat\nend\n"
           "define win\nframes 1\ndo pay\nend\n"}},
         {},
         {"story-06.cbs:2: expected no set-up inside win",
          "got prefs set Total_Currency int -999 (in cheat, done from "
          "pay at line 5)"}},
        // Each under the size limit of a script, but together past it: every walkthrough is held
        // parsed for the whole run, so all of them together are bounded as one script is.
        {{{"story-00.cbs", framesWalkthrough(600000)}, {"story-01.cbs", framesWalkthrough(600000)}},
         {},
         {"story level 1: ", "story-01.cbs: expected the walkthroughs together to be at most 1048576 bytes, got "}},
        // A bound the run would only meet at that level: frames beyond a day of the run's clock.
        {{{"escape-8.cbs", "define win\nframes 5184001\nend\n"}},
         {},
         {"escape level 8: ",
          "escape-8.cbs:2: expected the number of frames of at most 5184000 (a day of the run's "
          "clock at 60 fps), got 5184001"}},
    };
    for (const Case& c : cases) {
        Walkthroughs w(c.replaced, c.removed);
        const BotRun run = autoplayOn(w.folder.root());
        EXPECT_EQ(run.summary.exitCode, 2) << run.err;
        EXPECT_EQ(run.summary.levelsWon, 0);
        for (const std::string& m : c.messages) EXPECT_NE(run.err.find(m), std::string::npos) << m << "\n" << run.err;
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.trace, "");  // nothing ran: no trace was begun
    }
}

TEST(AutoPlay, EverySetUpCommandIsRefusedInsideWin) {
    for (const char* command :
         {"prefs clear", "prefs set Mission1 int 1", "level 3", "seed 4", "start Story", "start", "forget"}) {
        Walkthroughs w(test::Files{{"escape-1.cbs", std::string("define win\n") + command + "\nend\n"}});
        const BotRun run = autoplayOn(w.folder.root());
        EXPECT_EQ(run.summary.exitCode, 2) << command;
        EXPECT_NE(run.err.find("escape-1.cbs:2: expected no set-up inside win (it plays on from the scene the "
                               "buttons loaded), got " +
                               std::string(command) + "\n"),
                  std::string::npos)
            << command << ": " << run.err;
        EXPECT_EQ(run.trace, "") << command;
    }
}

TEST(AutoPlay, TheSameSeedWritesTheSameTrace) {
    const BotRun first = autoplayOn(kFixture, 7);
    const BotRun second = autoplayOn(kFixture, 7);
    ASSERT_EQ(first.summary.exitCode, 0) << first.err;
    ASSERT_EQ(second.summary.exitCode, 0) << second.err;
    EXPECT_GT(first.trace.size(), 1000u);
    EXPECT_TRUE(first.trace == second.trace) << "the traces differ";
}

}  // namespace
}  // namespace cb
