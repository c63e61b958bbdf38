// The build list: any bytes as build.json of a content folder beside the real scenes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/content/ContentLibrary.h"
#include "platform/core/Log.h"

namespace fs = std::filesystem;

namespace {
// Made once per process. The process id in the name keeps fuzzers running side by side from
// overwriting each other's build.json.
const fs::path& folder() {
    static fs::path dir = [] {
        fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        fs::path d = base / ("cellblock-fuzz-build-" + std::to_string(::getpid()));
        fs::create_directories(d);
        std::error_code ec;
        // The error code keeps a link left by an earlier process with the same id from throwing.
        fs::create_directory_symlink(fs::absolute(cb::ContentLibrary::defaultRoot() / "scenes"), d / "scenes", ec);
        return d;
    }();
    return dir;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cb::Log::setSink([](cb::LogLevel, std::string_view) {});
    {
        // The inner scope closes the stream, so the bytes are on file before open() reads them;
        // trunc drops the rest of a longer previous input.
        std::ofstream out(folder() / "build.json", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    cb::ContentErrors errors;
    auto library = cb::ContentLibrary::open(folder(), errors);
    if (library) (void)library->sceneNames();
    return 0;
}
