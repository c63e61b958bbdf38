// Scene files as an author might get them wrong: any bytes are parsed, built against the real
// content's classes and templates and against a folder of hostile content (templates that
// instance or spawn themselves, files that include the next four times), and if they build,
// played for two frames.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace {
std::unique_ptr<cb::ContentLibrary> openContent(const std::filesystem::path& root) {
    cb::ContentErrors errors;
    return cb::ContentLibrary::open(root, errors);
}
const cb::ContentLibrary& library() {
    static std::unique_ptr<cb::ContentLibrary> lib = openContent(cb::ContentLibrary::defaultRoot());
    return *lib;
}
const cb::ContentLibrary& hostileLibrary() {
    static std::unique_ptr<cb::ContentLibrary> lib = openContent(CELLBLOCK_FUZZ_HOSTILE_CONTENT);
    return *lib;
}

void buildAndPlay(const cb::ContentLibrary& content, const nlohmann::json& doc) {
    cb::ContentErrors errors;
    cb::Engine engine;
    content.install(engine);
    auto scene = content.buildSceneFrom(engine, doc, "fuzz.json", "Fuzz", 0, errors);
    if (!scene) return;
    engine.activateScene(std::move(scene));
    engine.runFrame();
    engine.runFrame();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cb::Log::setSink([](cb::LogLevel, std::string_view) {});
    std::string_view text(reinterpret_cast<const char*>(data), size);
    cb::ContentErrors errors;
    auto doc = cb::ContentLibrary::parseJson(text, "fuzz.json", errors);
    if (!doc) return 0;
    buildAndPlay(library(), *doc);
    buildAndPlay(hostileLibrary(), *doc);
    return 0;
}
