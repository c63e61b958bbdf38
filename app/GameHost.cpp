/*
 * Builds a playable engine in one pass that stops at the first thing it cannot use: the analytics
 * path, the content folder, the content itself, then the store. Each stop returns an opening with
 * a null host and the reason in that stage's own field, so a caller tests the host first and then
 * looks for the reason. The engine is made after those stages, and the hook providers run last, on
 * an engine that already has its store and services. start() then loads the first scene of the
 * build list.
 */
#include "app/GameHost.h"

#include "combat/CombatHooks.h"
#include "mission/GlobalScripts.h"
#include "mission/MissionHooks.h"
#include "platform/audio/AudioLog.h"
#include "platform/content/ContentLibrary.h"
#include "platform/content/ContentLocator.h"
#include "platform/core/Engine.h"
#include "platform/core/MemoryPrefStore.h"
#include "platform/core/MessageText.h"
#include "platform/prefs/PrefStoreOpening.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/services/Adverts.h"
#include "platform/services/Analytics.h"
#include "vehicles/VehiclesHooks.h"

namespace cb {

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kShownPathBytes = 4096;  // a path is shown whole in a refusal

// Two existing paths are compared by the file they reach, so a link to the store counts as the
// store. Otherwise both are made absolute and normalised, so "a/../b" and "b" match before either
// is created.
bool sameFile(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::exists(a, ec) && fs::exists(b, ec)) return fs::equivalent(a, b, ec) && !ec;
    const fs::path x = fs::weakly_canonical(fs::absolute(a, ec), ec);
    if (ec) return false;
    const fs::path y = fs::weakly_canonical(fs::absolute(b, ec), ec);
    return !ec && x == y;
}

// Why events cannot be appended at `file` on a run whose store is at `store`; "" when they can.
std::string analyticsProblem(const fs::path& file, const std::optional<fs::path>& store) {
    if (file.empty()) return "the path is empty";
    if (store)
        for (const fs::path& own : SqlitePrefStore::filesOf(*store))
            if (sameFile(file, own))
                return "it is " + quoteForMessage(own.native(), kShownPathBytes) + ", a file of the store";
    std::error_code ec;
    const auto status = fs::status(file, ec);
    // A file not there yet passes, since appending may create it.
    if (fs::exists(status) && !fs::is_regular_file(status)) return "it exists and is not a regular file";
    return {};
}

}  // namespace

std::optional<fs::path> GameHost::analyticsBeside(const std::optional<fs::path>& prefsFile) {
    if (prefsFile) return prefsFile->parent_path() / "analytics.jsonl";
    return Analytics::defaultPath();  // in the data folder, beside its store
}

GameHostOpening GameHost::open(const GameHostSettings& settings) {
    GameHostOpening opening;
    if (settings.analyticsFile) {
        std::optional<fs::path> store = settings.prefsFile;
        // Works out which store this run will open without opening it, so that its files can be
        // compared with the analytics path. A run in memory leaves this empty and skips the
        // comparison.
        if (!store && settings.savedProgress && !settings.prefs) store = SqlitePrefStore::defaultPath();
        if (std::string why = analyticsProblem(*settings.analyticsFile, store); !why.empty()) {
            opening.analyticsRefusal = "the analytics file " +
                                       quoteForMessage(settings.analyticsFile->native(), kShownPathBytes) +
                                       " is refused: " + why + "; nothing was touched";
            return opening;
        }
    }
    std::filesystem::path root = settings.contentRoot;
    if (root.empty()) {
        const ContentSearch search = ContentLocator::forThisProgram();
        if (!search.found()) {
            opening.contentRefusal = search.str();
            return opening;
        }
        root = search.folder();
    }
    std::unique_ptr<GameHost> host(new GameHost());
    host->content_ = ContentLibrary::open(root, opening.contentErrors);
    if (!host->content_) return opening;
    std::shared_ptr<PrefStore> store = settings.prefs;
    if (!store && (settings.savedProgress || settings.prefsFile)) {
        OpenedPrefStore opened = openPrefStore(settings.prefsFile);
        if (!opened.store) {
            opening.storeRefusal = std::move(opened.refusal);
            return opening;
        }
        store = std::move(opened.store);
    }
    if (!store) store = std::make_shared<MemoryPrefStore>();

    // This index lives outside the host, so it would otherwise carry over from the host before.
    GlobalScripts::CurrLevelIndex = 0;
    EngineSettings engineSettings;
    // The rate must already be above zero; 60 gives frames of about 0.0167 s.
    engineSettings.frameDelta = 1.0 / settings.fps;
    engineSettings.seed = settings.seed;
    host->engine_ = std::make_unique<Engine>(engineSettings);
    Engine& engine = *host->engine_;
    host->content_->install(engine);
    engine.setPrefs(std::move(store));
    host->analytics_ =
        settings.analyticsFile ? std::make_shared<Analytics>(*settings.analyticsFile) : std::make_shared<Analytics>();
    // The service gets the address of the engine's own clock, so it follows game time and depends
    // on this engine; the adverts below do the same.
    engine.provide(host->analytics_).setClock(&engine.time());
    host->adverts_ = std::make_shared<Adverts>();
    engine.provide(host->adverts_).setClock(&engine.time());
    host->webOpener_ = std::make_shared<WebOpener>(settings.web);
    engine.provide(host->webOpener_);
    host->audio_ = std::make_shared<AudioLog>();
    engine.provide(host->audio_);

    provideMissionHooks(engine);
    provideCombatHooks(engine);
    provideVehiclesHooks(engine);
    opening.host = std::move(host);
    return opening;
}

// Defined here because the header only forward-declares the owned types, and unique_ptr needs them
// complete to delete them.
GameHost::~GameHost() = default;

PrefStore& GameHost::prefs() { return engine_->prefs(); }
Input& GameHost::input() { return engine_->input(); }

bool GameHost::start() {
    // front() on an empty list is undefined, so this test must come first.
    if (content_->buildList().empty()) return false;
    return engine_->scenes().loadNow(content_->buildList().front().name);
}

}  // namespace cb
