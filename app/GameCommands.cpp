#include "app/GameCommands.h"

#include <cstdio>
#include <iostream>

#include "platform/content/ContentLibrary.h"
#include "platform/content/SchemaExport.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/prefs/PrefStoreOpening.h"
#include "platform/services/Adverts.h"
#include "platform/services/Analytics.h"
#include "platform/services/DataFolder.h"
#include "platform/services/WebOpener.h"

namespace cb {

int playHeadless(const PlayOptions& options) {
    Log::setStderrLevel(LogLevel::Info);
    ContentErrors errors;
    auto library = ContentLibrary::open(ContentLibrary::defaultRoot(), errors);
    if (!library) {
        std::fputs(errors.str().c_str(), stderr);
        return 2;
    }
    OpenedPrefStore prefs = openPrefStore(options.prefs);
    if (!prefs.store) {
        std::fprintf(stderr, "cellblock play: %s\n", prefs.refusal.c_str());
        return 2;
    }
    Engine engine(EngineSettings{1.0 / options.fps, options.seed});
    engine.setPrefs(prefs.store);
    const auto analyticsFile = Analytics::defaultPath();
    if (analyticsFile) Log::info("analytics: events are appended to \"", analyticsFile->string(), "\"");
    else Log::info("analytics: ", kNoDataFolder, "; events are kept in memory this run");
    engine.provide(std::make_shared<Analytics>(analyticsFile.value_or(std::filesystem::path())))
        .setClock(&engine.time());
    engine.provide(std::make_shared<Adverts>()).setClock(&engine.time());
    engine.provide(std::make_shared<WebOpener>());  // headless: addresses are checked and logged, not launched
    library->install(engine);
    if (!engine.scenes().loadNow(library->buildList().front().name)) return 2;
    std::string shown = engine.scene().name();
    Log::info("scene ", shown);
    const auto frames = static_cast<std::uint64_t>(options.seconds * options.fps);
    for (std::uint64_t i = 0; i < frames && !engine.quitRequested(); ++i) {
        engine.runFrame();
        if (engine.scene().name() != shown) {
            shown = engine.scene().name();
            Log::info("scene ", shown);
        }
    }
    return 0;
}

int validateContent() {
    ContentErrors errors;
    auto library = ContentLibrary::open(ContentLibrary::defaultRoot(), errors);
    if (library) {
        LogCapture quiet;
        Engine engine;
        library->install(engine);
        errors.append(library->validateAll(engine));
    }
    if (!errors.empty()) {
        std::fputs(errors.str().c_str(), stdout);
        std::printf("%zu problem%s\n", errors.size(), errors.size() == 1 ? "" : "s");
        return 1;
    }
    std::printf("content is valid: %zu scenes, %zu templates\n", library->buildList().size(),
                library->templateNames().size());
    if (!library->expectedScenes().empty()) {
        std::string names;
        for (const auto& name : library->expectedScenes()) names += (names.empty() ? "" : ", ") + name;
        std::printf("expected, not built yet: %s\n", names.c_str());
    }
    return 0;
}

int printSchema() {
    std::cout << sceneFileSchema().dump(2) << "\n";
    return 0;
}

}  // namespace cb
