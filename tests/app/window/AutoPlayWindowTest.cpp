// Watching the bot: the run in the window is the headless run, frame for frame, only drawn.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/AutoPlay.h"
#include "app/window/WindowWatch.h"
#include "platform/core/EngineSystem.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(AutoPlayInWindow, PlaysTheSameRunAsHeadless) {
    test::ContentFolder scratch;
    AutoPlayOptions options;
    options.walkthroughs = fs::path(CELLBLOCK_SOURCE_DIR) / "tests/app/fixtures/walkthroughs";
    options.trace = scratch.root() / "headless.jsonl";
    std::ostringstream out, err;
    // The headless run must succeed first, because its trace is the reference the watched run is
    // compared with.
    ASSERT_EQ(autoplay(options, out, err).exitCode, 0) << err.str();
    const std::string headless = readAll(*options.trace);

    int watchers = 0;
    options.trace = scratch.root() / "window.jsonl";
    options.watch = [&](Engine& engine, std::string& why) {
        // A null watcher means the window did not open, with the reason left in `why`; only opened
        // ones are counted.
        auto watcher = watchInWindow(engine, 1000, why);
        if (watcher) ++watchers;
        return watcher;
    };
    std::ostringstream windowOut, windowErr;
    const AutoPlaySummary watched = autoplay(options, windowOut, windowErr);
    // Tested before the exit code, so a machine without a display gives a skip and not a failure.
    if (windowErr.str().find("no window (no display") != std::string::npos)
        GTEST_SKIP() << "no display server could be started: " << windowErr.str();
    ASSERT_EQ(watched.exitCode, 0) << windowErr.str();
    // One watcher serves the whole run, all 31 levels of it, not one for each level.
    EXPECT_EQ(watchers, 1);
    EXPECT_EQ(watched.levelsWon, 31);
    // Comparing inside EXPECT_TRUE keeps gtest from printing two whole traces when they differ, as
    // EXPECT_EQ would.
    EXPECT_TRUE(readAll(*options.trace) == headless) << "the watched run differs from the headless one";
}

}  // namespace
}  // namespace cb
