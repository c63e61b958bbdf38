// Scene files as an author might get them wrong: any bytes are parsed, built against the real
// content's classes and templates, and if they build, played for two frames.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {
const cb::ContentLibrary& library() {
    static std::unique_ptr<cb::ContentLibrary> lib = [] {
        cb::ContentErrors errors;
        return cb::ContentLibrary::open(cb::ContentLibrary::defaultRoot(), errors);
    }();
    return *lib;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cb::Log::setSink([](cb::LogLevel, std::string_view) {});
    std::string_view text(reinterpret_cast<const char*>(data), size);
    cb::ContentErrors errors;
    auto doc = cb::ContentLibrary::parseJson(text, "fuzz.json", errors);
    if (!doc) return 0;
    cb::Engine engine;
    library().install(engine);
    auto scene = library().buildSceneFrom(engine, *doc, "fuzz.json", "Fuzz", 0, errors);
    if (!scene) return 0;
    engine.activateScene(std::move(scene));
    engine.runFrame();
    engine.runFrame();
    return 0;
}
