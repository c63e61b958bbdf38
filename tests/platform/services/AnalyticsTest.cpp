// Analytics: events kept in memory and appended to the data file as JSON lines; adverts counted
// without touching the time scale; quitting.
#include <gtest/gtest.h>

#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/services/Adverts.h"
#include "platform/services/Analytics.h"
#include "platform/services/Application.h"
#include "tests/platform/prefs/TempFolder.h"

namespace cb {
namespace {

// Each line is parsed by itself, and parse throws on a broken one, so an event split over two
// lines fails the test. A file that cannot be opened gives an empty list.
std::vector<nlohmann::json> linesOf(const std::filesystem::path& file) {
    std::vector<nlohmann::json> out;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) out.push_back(nlohmann::json::parse(line));
    return out;
}

TEST(Analytics, EventsAreKeptInMemoryAndAppendedAsJsonLines) {
    test::TempFolder folder;
    const auto file = folder / "data/cellblock/analytics.jsonl";  // the folder is made on demand
    Engine engine;
    auto& analytics = engine.provide(std::make_shared<Analytics>(file));
    analytics.setClock(&engine.time());
    // Run a frame before the first event, so that it is stamped with frame 1 and the next ones
    // with frame 2.
    engine.runFrame();
    analytics.logEvent("Main_MenuPlay");
    engine.runFrame();
    analytics.logEvent("Main_MenuMode1");
    analytics.logEvent("Main_MenuPlay");
    // The quotes and the newline must be escaped to keep the event on one line, and \xff is not
    // valid UTF-8, which the JSON library refuses to write by default.
    analytics.logEvent("Odd \"name\"\n\xff");

    EXPECT_EQ(analytics.count("Main_MenuPlay"), 2u);
    EXPECT_EQ(analytics.count("Main_MenuMode1"), 1u);
    EXPECT_EQ(analytics.count("Fail0"), 0u);
    ASSERT_EQ(analytics.events().size(), 4u);
    EXPECT_EQ(analytics.events()[1].frame, 2u);

    // The file is read while the Analytics object is still alive, so events must reach it as they
    // are logged, not at destruction.
    const auto lines = linesOf(file);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["event"], "Main_MenuPlay");
    EXPECT_EQ(lines[0]["frame"], 1);
    EXPECT_EQ(lines[1]["event"], "Main_MenuMode1");
    EXPECT_EQ(lines[1]["frame"], 2);
    // Two frames of 1/60 second each have passed by then.
    EXPECT_NEAR(lines[1]["time"].get<double>(), 2.0 / 60.0, 1e-9);
    // The first 11 bytes end with the newline, just before the stray byte, so the test does not
    // fix what that byte becomes.
    EXPECT_EQ(lines[3]["event"].get<std::string>().substr(0, 11), "Odd \"name\"\n")
        << "a stray byte keeps the line whole";

    // Forgetting clears memory only; a second run appends to the same file.
    analytics.forget();
    EXPECT_EQ(analytics.count(), 0u);
    Analytics next(file);
    next.logEvent("Success1");
    EXPECT_EQ(linesOf(file).size(), 5u);
}

TEST(Analytics, AFileThatCannotBeWrittenCostsOneLineAndEventsStayInMemory) {
    test::TempFolder folder;
    // A plain file stands where the folder would have to be, so the folder cannot be made. The
    // temporary stream closes at the end of this statement, before the first event.
    std::ofstream(folder / "blocker") << "not a folder";
    Analytics analytics(folder / "blocker/analytics.jsonl");
    LogCapture capture;
    analytics.logEvent("A");
    analytics.logEvent("B");
    EXPECT_EQ(capture.count("analytics: cannot write"), 1u);
    EXPECT_EQ(analytics.count(), 2u);
}

TEST(Analytics, WithoutAFileEventsAreKeptInMemoryOnly) {
    Analytics analytics;
    analytics.logEvent("GamePlayPause_home");
    EXPECT_EQ(analytics.count("GamePlayPause_home"), 1u);
    EXPECT_TRUE(analytics.file().empty());
}

TEST(Analytics, TheDefaultFileIsInTheUsersDataFolder) {
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied because setenv may invalidate the pointer getenv returned; afterwards old only tells
    // whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("XDG_DATA_HOME", "/srv/data", 1);
    EXPECT_EQ(Analytics::defaultPath(), std::filesystem::path("/srv/data/cellblock/analytics.jsonl"));
    ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
    // A relative XDG_DATA_HOME is ignored and the path falls back to .local/share. These are
    // EXPECT checks, so a failure still reaches the restoring of the variable below.
    EXPECT_NE(Analytics::defaultPath().value_or("").string().find(".local/share/cellblock/analytics.jsonl"),
              std::string::npos);
    if (old) ::setenv("XDG_DATA_HOME", saved.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

TEST(Adverts, RequestsAreCountedAndLoggedAndTheTimeScaleIsLeftAlone) {
    Engine engine;
    auto& adverts = engine.provide(std::make_shared<Adverts>());
    adverts.setClock(&engine.time());
    engine.time().setTimeScale(0.5f);
    LogCapture capture;
    engine.runFrame();
    adverts.requestInterstitial();
    adverts.requestInterstitial();
    engine.runFrame();
    adverts.requestInterstitial();
    EXPECT_EQ(adverts.count(), 3u);
    // One entry per request, not per frame: two in frame 1, then one in frame 2.
    EXPECT_EQ(adverts.requestFrames(), (std::vector<std::uint64_t>{1, 1, 2}));
    EXPECT_EQ(capture.count("interstitial requested"), 3u);
    EXPECT_EQ(engine.time().timeScale(), 0.5f);
    adverts.forget();
    EXPECT_EQ(adverts.count(), 0u);
}

TEST(Application, QuitEndsTheMainLoopAndSaysSo) {
    Engine engine;
    LogCapture capture;
    EXPECT_FALSE(engine.quitRequested());
    // Quitting only raises a flag on the engine and returns; the process goes on, which lets the
    // test look at the result.
    Application::quit(engine);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_TRUE(capture.contains("application: quit requested"));
}

}  // namespace
}  // namespace cb
