// The listing commands: what they print reaches the reader, or the command fails.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/GameCommands.h"
#include "app/GameHost.h"
#include "platform/core/Log.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

struct Closer {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, Closer>;

std::string readBack(std::FILE* f) {
    std::rewind(f);
    std::string text;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
    return text;
}

TEST(GameCommands, ListingIntoAFullDiskFails) {
    struct Case {
        const char* command;
        int (*run)(std::FILE*);
        const char* opening;  // of what it prints when the output can be written
    };
    const Case cases[] = {
        {"schema", printSchema, "{\n  \"$defs\""},
        {"validate", validateContent, "content is valid: "},
    };
    for (const Case& c : cases) {
        File full(std::fopen("/dev/full", "w"));
        ASSERT_TRUE(full) << "no /dev/full on this machine";
        EXPECT_NE(c.run(full.get()), 0) << c.command;

        File file(std::tmpfile());
        ASSERT_TRUE(file);
        EXPECT_EQ(c.run(file.get()), 0) << c.command;
        EXPECT_EQ(readBack(file.get()).rfind(c.opening, 0), 0u) << c.command;
    }
}

// Analytics go with the store a run plays on: beside the one --prefs names, not into the data
// folder where the player's own progress keeps its events; --analytics sends them elsewhere.
TEST(GameCommands, AnalyticsGoBesideTheStoreTheRunPlaysOnUnlessSentElsewhere) {
    test::ContentFolder scratch;
    const std::filesystem::path data = scratch.root() / "data", saves = scratch.root() / "saves";
    const char* const before = std::getenv("XDG_DATA_HOME");
    const std::string kept = before ? before : "";
    ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    EXPECT_EQ(GameHost::analyticsBeside(std::nullopt), data / "cellblock" / "analytics.jsonl");
    EXPECT_EQ(GameHost::analyticsBeside(saves / "slot.sqlite"), saves / "analytics.jsonl");

    const struct {
        std::optional<std::filesystem::path> analytics;
        std::filesystem::path expected;
    } cases[] = {
        {std::nullopt, saves / "analytics.jsonl"},
        {scratch.root() / "elsewhere.jsonl", scratch.root() / "elsewhere.jsonl"},
    };
    for (const auto& c : cases) {
        PlayOptions options;
        options.headless = true;
        options.seconds = 0;
        options.prefs = saves / "slot.sqlite";
        options.analytics = c.analytics;
        LogCapture log;
        EXPECT_EQ(play(options), 0);
        EXPECT_TRUE(log.contains("analytics: events are appended to \"" + c.expected.string() + "\"")) << c.expected;
    }
    EXPECT_FALSE(std::filesystem::exists(data / "cellblock")) << "nothing went to the data folder";

    // A file of the store, or no file at all, is refused before anything is opened.
    for (const std::filesystem::path& bad : {saves / "slot.sqlite", saves / "slot.sqlite-wal", saves}) {
        PlayOptions options;
        options.headless = true;
        options.seconds = 0;
        options.prefs = saves / "slot.sqlite";
        options.analytics = bad;
        EXPECT_EQ(play(options), 2) << bad;
    }
    if (before) ::setenv("XDG_DATA_HOME", kept.c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
}

}  // namespace
}  // namespace cb
