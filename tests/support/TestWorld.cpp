/*
 * Puts an engine into a known headless state for a test and moves it on by whole frames. Both
 * constructors go through wire(), which hands the engine its store and in-memory services; the
 * content constructor then loads the named scene. After that a test either advances time with
 * run() or adds trees with build(), and both Seconds and callback runs end in the one
 * frame-counting loop. report() gathers content errors and captured log lines for failure
 * messages.
 */
#include "tests/support/TestWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/SceneAssembly.h"

namespace cb::test {

TestWorld::TestWorld(EngineSettings settings) : engine(settings) { wire(); }

TestWorld::TestWorld(const Files& files, const std::string& scene, EngineSettings settings)
    : content_(std::make_unique<ContentFolder>(files)), engine(settings) {
    const bool opened = content_->open(engine);
    wire();
    // Loading waits until wire() is done, so hooks that run during the load already find the
    // store, the services and the clock. If the content did not open, nothing is tried and
    // `loaded` stays false.
    if (opened && !scene.empty()) loaded = load(scene);
}

TestWorld::~TestWorld() = default;

void TestWorld::wire() {
    engine.setPrefs(store);
    engine.provide(analytics).setClock(&engine.time());
    engine.provide(adverts).setClock(&engine.time());
    engine.provide(webOpener);
    engine.provide(audio);
}

Files TestWorld::sceneFiles(const std::vector<SceneText>& scenes) {
    Files files;
    std::string build = R"J({"scenes": [)J";
    for (const auto& [name, objects] : scenes) {
        // A comma goes before every entry but the first, which is known by the text still ending
        // in the opening bracket.
        if (build.back() != '[') build += ", ";
        build += R"J({"name": ")J" + name + R"J(", "file": "scenes/)J" + name + R"J(.json"})J";
        files["scenes/" + name + ".json"] = "{\"objects\": " + objects + "}";
    }
    files["build.json"] = build + "]}";
    return files;
}

std::string TestWorld::list(std::initializer_list<std::string> objects) {
    std::string out = "[";
    for (const std::string& o : objects) out += (out.size() > 1 ? ", " : "") + o;
    return out + "]";
}

double TestWorld::run(Frames frames, const EachFrame& each) {
    const double delta = engine.settings().frameDelta;
    for (int i = 0; i < frames.count; ++i) {
        engine.runFrame();
        // The frame that asked to stop has already run, hence i + 1: stopping in the third frame
        // (i = 2) returns 3 * delta.
        if (each && !each()) return (i + 1) * delta;
    }
    return std::max(frames.count, 0) * delta;
}

double TestWorld::run(Seconds seconds, const EachFrame& each) {
    // A hair under the frame count, so that a length written in decimals (0.1 s is not a whole
    // number of sixtieths in binary) is not rounded up by its last bit to one frame more.
    const double frames = std::ceil(seconds.value / engine.settings().frameDelta - 1e-6);
    // Zero or negative lengths run no frames. At 1/60 s, Seconds{2.05} becomes 123 frames.
    return run(Frames{frames > 0 ? static_cast<int>(frames) : 0}, each);
}

bool TestWorld::load(const std::string& name) { return library() && engine.scenes().loadNow(name); }

SceneObject& TestWorld::build(const std::function<SceneObject&(Engine&)>& make) {
    BuildScope building(engine);
    SceneObject& root = make(engine);
    // Closed by hand because the scope's own end would come only after the creation pass, which
    // has to see a finished tree.
    building.close();
    SceneAssembly::creationPass(engine, root);
    return root;
}

void TestWorld::emptyScenes(std::vector<std::string> names) {
    engine.scenes().setBuildList(std::move(names));
    engine.scenes().setBuilder(
        [](Engine& e, const std::string& name, int index) { return std::make_unique<Scene>(e, name, index); });
}

const ContentErrors& TestWorld::contentErrors() const {
    // Static, so the returned reference stays valid for a world without content.
    static const ContentErrors none;
    return content_ ? content_->errors() : none;
}

std::string TestWorld::report() const {
    std::string out = contentErrors().str();
    for (const auto& line : log.lines()) out += line.text + "\n";
    return out;
}

}  // namespace cb::test
