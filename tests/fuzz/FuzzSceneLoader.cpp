// Scene files as an author might get them wrong, in two ways:
// - Any bytes as a scene file, built against the real content's classes and templates and against
//   a folder of hostile content (templates that instance or spawn themselves, files that include
//   the next four times, a large template), and if they build, played for two frames.
// - A real content file changed: an input whose first line is "// replaces: PATH" stands for that
//   file of the real content (a level, a scene, a template, the build list, the resources). The
//   content is copied once into a scratch folder; the file is replaced there by the input, the
//   content is opened again and every scene that reads the file is built and played for two
//   frames; then the file is put back. scripts/fuzz.sh seeds this with every real file, so the
//   fuzzer mutates one field of a real level as easily as a whole file.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/content/ContentJson.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneAssembly.h"

namespace fs = std::filesystem;

namespace {

std::unique_ptr<cb::ContentLibrary> openContent(const fs::path& root) {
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

void play(cb::Engine& engine, std::unique_ptr<cb::Scene> scene) {
    if (!scene) return;
    cb::SceneAssembly::activateScene(engine, std::move(scene));
    engine.runFrame();
    engine.runFrame();
}

void buildAndPlay(const cb::ContentLibrary& content, const nlohmann::json& doc) {
    cb::ContentErrors errors;
    cb::Engine engine;
    content.install(engine);
    play(engine, content.buildSceneFrom(engine, doc, "fuzz.json", "Fuzz", 0, errors));
}

// The real content, copied where an input may replace one of its files.
class RealContent {
public:
    RealContent() {
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        root_ = base / ("cellblock-fuzz-scene-" + std::to_string(::getpid()));
        std::error_code ec;
        fs::remove_all(root_, ec);
        fs::copy(cb::ContentLibrary::defaultRoot(), root_, fs::copy_options::recursive, ec);
        for (const auto& entry : fs::recursive_directory_iterator(root_, ec)) {
            if (!entry.is_regular_file() || entry.path().extension() != ".json") continue;
            const std::string name = entry.path().lexically_relative(root_).generic_string();
            if (name.starts_with("anim/")) continue;  // the animation graph target's
            files_[name] = read(entry.path());
        }
        library_ = openContent(root_);
        if (library_) readsOf();
    }
    ~RealContent() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Replaces `name` by `text`, builds and plays what reads it, and puts it back.
    void replace(const std::string& name, std::string_view text) {
        const auto original = files_.find(name);
        if (original == files_.end() || !library_) return;
        write(name, text);
        const bool scene = name.starts_with("scenes/");
        std::unique_ptr<cb::ContentLibrary> reopened = scene ? nullptr : openContent(root_);
        const cb::ContentLibrary* content = scene ? library_.get() : reopened.get();
        if (content) {
            for (const auto& entry : content->buildList()) {
                const auto reads = reads_.find(entry.name);
                if (scene && (reads == reads_.end() || !reads->second.count(name))) continue;
                if (!scene && name.starts_with("templates/") && reads != reads_.end() && !reads->second.count(name))
                    continue;
                cb::ContentErrors errors;
                cb::Engine engine;
                content->install(engine);
                play(engine, content->buildScene(engine, entry.name, 0, errors));
            }
            // A template on its own, as a spawn makes it, with the defaults of its parameters.
            if (name.starts_with("templates/")) {
                const std::string templateName = name.substr(10, name.size() - 15);
                cb::ContentErrors errors;
                cb::Engine engine;
                content->install(engine);
                play(engine, content->buildSceneFrom(engine, {{"objects", {{{"template", templateName}}}}}, name,
                                                     "Fuzz", 0, errors));
            }
        }
        write(name, original->second);
    }

private:
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    void write(const std::string& name, std::string_view text) {
        std::ofstream out(root_ / name, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }

    // Which files each scene of the build list reads: its own and those it includes, and the
    // templates its files (and those templates) name.
    void readsOf() {
        for (const auto& entry : library_->buildList()) {
            std::set<std::string>& reads = reads_[entry.name];
            std::vector<std::string> pending{entry.file};
            while (!pending.empty()) {
                const std::string file = pending.back();
                pending.pop_back();
                const auto text = files_.find(file);
                if (text == files_.end() || !reads.insert(file).second) continue;
                cb::ContentErrors errors;
                const auto doc = cb::content::parseJson(text->second, file, errors);
                if (doc) names(*doc, pending);
            }
        }
    }
    // Every include and template a document names, as the file that holds it.
    void names(const nlohmann::json& value, std::vector<std::string>& out) const {
        if (value.is_object()) {
            if (const auto it = value.find("include"); it != value.end() && it->is_array())
                for (const auto& file : *it)
                    if (file.is_string())
                        out.push_back(fs::path(file.get<std::string>()).lexically_normal().generic_string());
            if (const auto it = value.find("template"); it != value.end() && it->is_string())
                out.push_back("templates/" + it->get<std::string>() + ".json");
        }
        if (value.is_object() || value.is_array())
            for (const auto& item : value) names(item, out);
    }

    fs::path root_;
    std::map<std::string, std::string> files_;            // name -> the real bytes
    std::map<std::string, std::set<std::string>> reads_;  // scene -> the files it reads
    std::unique_ptr<cb::ContentLibrary> library_;
};

RealContent& realContent() {
    static RealContent content;
    return content;
}

constexpr std::string_view kReplaces = "// replaces: ";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    cb::Log::setSink([](cb::LogLevel, std::string_view) {});
    std::string_view text(reinterpret_cast<const char*>(data), size);
    if (text.starts_with(kReplaces)) {
        const std::size_t end = text.find('\n');
        if (end != std::string_view::npos) {
            realContent().replace(std::string(text.substr(kReplaces.size(), end - kReplaces.size())),
                                  text.substr(end + 1));
            return 0;
        }
    }
    cb::ContentErrors errors;
    auto doc = cb::content::parseJson(text, "fuzz.json", errors);
    if (!doc) return 0;
    buildAndPlay(library(), *doc);
    buildAndPlay(hostileLibrary(), *doc);
    return 0;
}
