// The one start-up: every program's engine gets the same services, from one place, and a host is
// its own world (two in one process share no hooks and no services).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "app/GameHost.h"
#include "mission/GlobalScripts.h"
#include "platform/audio/AudioLog.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/MemoryPrefStore.h"
#include "platform/kits/fps/FirstPersonHooks.h"
#include "platform/kits/vehicle/VehicleHooks.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/services/Adverts.h"
#include "platform/services/Analytics.h"
#include "platform/services/WebOpener.h"
#include "platform/ui/Button.h"
#include "tests/support/TestWorld.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

// A refusal is only recorded as a failure here, with both possible reasons printed, and the null
// host is still returned. Callers therefore assert on the result before they use it.
std::unique_ptr<GameHost> openHost(const GameHostSettings& settings = {}) {
    GameHostOpening opening = GameHost::open(settings);
    EXPECT_TRUE(opening.host) << opening.contentErrors.str() << opening.storeRefusal;
    return std::move(opening.host);
}

// Gives false for a missing object, for an object without a Button and for a click the button
// turns down, so a single assertion covers the whole chain.
bool press(Engine& engine, const std::string& path) {
    SceneObject* object = engine.scene().find(path);
    Button* button = object ? object->getComponent<Button>() : nullptr;
    return button && button->click();
}

TEST(GameHost, EveryServiceTheGameReachesIsThereAndHeadlessByDefault) {
    LogCapture log;
    auto host = openHost();
    ASSERT_TRUE(host);
    Engine& engine = host->engine();
    // These checks compare addresses: the service the engine finds must be the very object the
    // host hands out, not a second one of the same kind.
    EXPECT_EQ(engine.service<const ContentLibrary>(), &host->content());
    EXPECT_EQ(engine.service<Analytics>(), &host->analytics());
    EXPECT_EQ(engine.service<Adverts>(), &host->adverts());
    EXPECT_EQ(engine.service<WebOpener>(), &host->webOpener());
    EXPECT_EQ(engine.service<AudioLog>(), &host->audio());
    EXPECT_EQ(&host->input(), &engine.input());
    const FirstPersonHooks& fps = FirstPersonHooks::of(engine);
    EXPECT_TRUE(fps.playerDied && fps.weaponPickedUp && fps.npcKilled) << "the director's three";
    EXPECT_TRUE(fps.weaponHit && fps.npcDamageRules) << "the character damage's two";
    EXPECT_NE(engine.service<VehicleHooks>(), nullptr) << "each game layer was asked for its hooks";
    // The pointer form of dynamic_cast gives null for any other kind of store, so a wrong type
    // fails the check instead of throwing.
    EXPECT_NE(dynamic_cast<MemoryPrefStore*>(&host->prefs()), nullptr) << "no store named: nothing on disk";
    EXPECT_TRUE(host->analytics().file().empty()) << "no file named: events stay in memory";
    EXPECT_FALSE(host->webOpener().settings().launch) << "headless: checked and logged, never launched";
}

// Tests build their engines through the test world; it must stay wired as a headless host is,
// service for service, bar the game layers' kit hooks, which each layer's tests install.
TEST(GameHost, TheTestWorldIsWiredAsAHeadlessHostBarTheGameLayersHooks) {
    LogCapture log;
    test::TestWorld world(test::TestWorld::sceneFiles({{"Yard", R"J([{"name": "Gate"}])J"}}), "Yard");
    ASSERT_TRUE(world.loaded) << world.report();
    GameHostSettings settings;
    // The host opens the folder the test world wrote, so both engines load the same one-object
    // scene and a difference below comes from the wiring, not the content.
    settings.contentRoot = world.root();
    auto host = openHost(settings);
    ASSERT_TRUE(host && host->start());
    // Both sides advance by the same three frames because the analytics and adverts probes read
    // back frame numbers. An uneven count would show up as a false difference in wiring.
    world.run(test::Frames{3});
    for (int i = 0; i < 3; ++i) host->engine().runFrame();

    using Read = std::function<std::string(Engine&)>;
    // Each probe boils one service down to a short text, which lets two separate engines be
    // compared by value and makes a mismatch readable in the failure message.
    const struct {
        const char* what;
        Read read;
    } wiring[] = {
        {"content", [](Engine& e) { return std::string(e.service<const ContentLibrary>() ? "installed" : "none"); }},
        {"store",
         [](Engine& e) { return std::string(dynamic_cast<MemoryPrefStore*>(&e.prefs()) ? "in memory" : "other"); }},
        {"analytics",
         [](Engine& e) {
             Analytics* a = e.service<Analytics>();
             if (!a) return std::string("none");
             // The probe logs an event of its own before reading the last one, so the list has an
             // entry to read and the frame compared belongs to this call.
             a->logEvent("Wired");
             return "frame " + std::to_string(a->events().back().frame) + (a->file().empty() ? ", memory" : ", file");
         }},
        {"adverts",
         [](Engine& e) {
             Adverts* a = e.service<Adverts>();
             if (!a) return std::string("none");
             // As with analytics, the request comes first so that there is a frame to read back.
             a->requestInterstitial();
             return "frame " + std::to_string(a->requestFrames().back());
         }},
        {"web opener",
         [](Engine& e) {
             WebOpener* w = e.service<WebOpener>();
             return std::string(!w ? "none" : w->settings().launch ? "launches" : "headless");
         }},
        {"audio", [](Engine& e) { return std::string(e.service<AudioLog>() ? "logged" : "none"); }},
        {"frame delta", [](Engine& e) { return std::to_string(e.settings().frameDelta); }},
    };
    // EXPECT lets the loop carry on after a mismatch, so one run names every service that differs.
    for (const auto& w : wiring) EXPECT_EQ(w.read(world.engine), w.read(host->engine())) << w.what;
    EXPECT_FALSE(FirstPersonHooks::of(world.engine).playerDied) << "left to the game layers' tests";
    EXPECT_TRUE(FirstPersonHooks::of(host->engine()).playerDied);
}

TEST(GameHost, TheStartUpSceneComesFirstAndItsButtonsReachTheHostsServices) {
    LogCapture log;
    // The index is set to 7 as if a game had already been played in this process. Opening a host
    // must put it back to 0, and the check comes before start() to show that opening alone does
    // it.
    GlobalScripts::CurrLevelIndex = 7;
    auto host = openHost();
    ASSERT_TRUE(host);
    EXPECT_EQ(GlobalScripts::CurrLevelIndex, 0) << "a host is an application start";
    ASSERT_TRUE(host->start());
    Engine& engine = host->engine();
    // The expected name is read from the build list, so the test holds whichever scene the content
    // puts first.
    EXPECT_EQ(engine.scene().name(), host->content().buildList().front().name);
    engine.runFrame();
    // The first run asks for consent; its privacy link goes through the host's opener.
    ASSERT_TRUE(press(engine, "/Canvas/Privacy/PrivacyPolicy"));
    // This has to be an ASSERT, since the next line indexes the first request.
    ASSERT_EQ(host->webOpener().requests().size(), 1u);
    EXPECT_TRUE(host->webOpener().requests()[0].accepted());
    EXPECT_TRUE(log.contains("web address opened: "));
    EXPECT_FALSE(log.contains("no web opener"));
}

TEST(GameHost, NamedFilesKeepTheStoreAndTheEvents) {
    LogCapture log;
    // The process id keeps test processes running at the same time out of each other's folder;
    // remove_all then clears leftovers from an earlier process that had the same id.
    const fs::path dir = fs::temp_directory_path() / ("cellblock-host-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    GameHostSettings settings;
    settings.prefsFile = dir / "prefs.sqlite";
    settings.analyticsFile = dir / "analytics.jsonl";
    {
        // The inner scope destroys this host before the second one opens the same files, so the
        // values checked afterwards must have come through the disk.
        auto host = openHost(settings);
        ASSERT_TRUE(host);
        EXPECT_NE(dynamic_cast<SqlitePrefStore*>(&host->prefs()), nullptr);
        host->prefs().setInt("Total_Currency", 450);
        host->analytics().logEvent("Main_MenuPlay");
        host->engine().runFrame();
    }
    auto again = openHost(settings);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->prefs().getInt("Total_Currency"), 450);
    std::ifstream in(dir / "analytics.jsonl");
    std::ostringstream events;
    events << in.rdbuf();
    EXPECT_NE(events.str().find("\"Main_MenuPlay\""), std::string::npos) << events.str();
    // The host is destroyed before its folder is deleted, so it is no longer using the files in
    // it.
    again.reset();
    fs::remove_all(dir);
}

TEST(GameHost, ContentThatDoesNotOpenGivesNoHostAndEveryProblem) {
    LogCapture log;
    GameHostSettings settings;
    settings.contentRoot = fs::temp_directory_path() / "cellblock-no-content-here";
    GameHostOpening opening = GameHost::open(settings);
    EXPECT_EQ(opening.host, nullptr);
    EXPECT_FALSE(opening.contentErrors.empty());
    EXPECT_NE(opening.contentErrors.str().find("build.json"), std::string::npos) << opening.contentErrors.str();
    // The two kinds of refusal are reported apart: a content failure leaves the store's reason
    // empty.
    EXPECT_TRUE(opening.storeRefusal.empty());
}

TEST(GameHost, AStoreThatIsRefusedGivesNoHostAndSaysWhyTouchingNothing) {
    LogCapture log;
    const fs::path dir = fs::temp_directory_path() / ("cellblock-host-refused-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path notAStore = dir / "notes.txt";
    // The temporary stream is closed at the end of this statement, so the text is written out
    // before the host tries the file as a store.
    std::ofstream(notAStore) << "the player's own notes, not a store";
    GameHostSettings settings;
    settings.prefsFile = notAStore;
    GameHostOpening opening = GameHost::open(settings);
    EXPECT_EQ(opening.host, nullptr);
    EXPECT_FALSE(opening.storeRefusal.empty());
    EXPECT_NE(opening.storeRefusal.find(notAStore.string()), std::string::npos) << opening.storeRefusal;
    std::ifstream in(notAStore);
    std::ostringstream text;
    text << in.rdbuf();
    // Reading the whole file back shows that the refused opening neither emptied it nor added to
    // it.
    EXPECT_EQ(text.str(), "the player's own notes, not a store");
    fs::remove_all(dir);
}

TEST(GameHost, TwoHostsInOneProcessShareNoHooksAndNoServices) {
    LogCapture log;
    auto first = openHost();
    auto second = openHost();
    ASSERT_TRUE(first && second);
    // Both hosts are alive at this point, so different addresses prove different objects. Had the
    // first been destroyed already, the second could have reused its memory.
    EXPECT_NE(&FirstPersonHooks::of(first->engine()), &FirstPersonHooks::of(second->engine()));
    EXPECT_NE(&VehicleHooks::of(first->engine()), &VehicleHooks::of(second->engine()));
    EXPECT_NE(&first->webOpener(), &second->webOpener());
    EXPECT_NE(&first->prefs(), &second->prefs());
    // Neither host names a store file, so both keep preferences in memory; a key set in the first
    // must not turn up in the second.
    first->prefs().setInt("agree", 1);
    EXPECT_FALSE(second->prefs().hasKey("agree"));
}

}  // namespace
}  // namespace cb
