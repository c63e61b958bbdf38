// play --watch outside a content folder: the game keeps the content it was read with, and the
// watcher says why it has nothing to watch, again and again, without reloading anything.
#include "app/watch/ContentWatcher.h"

#include <gtest/gtest.h>

#include "app/GameHost.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneManager.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

TEST(ContentWatcher, AFolderWithoutABuildListKeepsTheContentAsReadAndSaysSo) {
    test::ContentFolder notContent(test::Files{{"notes.txt", "not a game"}});
    GameHostOpening opening = GameHost::open(GameHostSettings{});
    ASSERT_TRUE(opening.host) << opening.contentErrors.str();
    ASSERT_TRUE(opening.host->start());
    Engine& engine = opening.host->engine();
    const std::string scene = engine.scene().name();
    ContentWatcher watcher(engine, notContent.root());
    EXPECT_NE(watcher.notice().find("is not a content folder (no build.json); playing on with the content as read"),
              std::string::npos)
        << watcher.notice();
    notContent.write("notes.txt", "still not a game");
    watcher.look(ContentWatcher::Clock::now());
    EXPECT_EQ(watcher.reloads(), 0);
    EXPECT_FALSE(watcher.broken());
    EXPECT_NE(watcher.notice().find("no build.json"), std::string::npos);
    EXPECT_EQ(engine.scene().name(), scene);
}

}  // namespace
}  // namespace cb
