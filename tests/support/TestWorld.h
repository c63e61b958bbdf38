#pragma once
// The one way tests build and run a world. Every test that needs an engine with a scene starts
// here (directly, or through a thin layer that adds what is special to its area), so a world is
// wired the same way everywhere and runs for so long by one verb.
//
// - The engine is wired as the game's host wires a headless one, in the same order: the content
//   (when the world has any), an in-memory preference store, analytics and adverts kept in memory
//   on the engine's clock, a web opener that checks and logs without launching, an audio log.
//   The game layers' kit hooks are not installed: those layers' tests install the ones they test.
// - Content is either none (the scene is built in code with build(), or a build list of empty
//   scenes with emptyScenes()) or a folder of files written for the test, opened and installed,
//   with one scene loaded at once when named. sceneFiles() writes a build list with its scenes.
// - run() is the one verb that moves time: whole frames at the engine's fixed frame delta
//   (1/60 s unless the settings say otherwise), given as Frames{n} or as Seconds{s} of real time,
//   which is rounded up to whole frames, so the world has run at least that long. Real time runs
//   whatever the time scale; a paused game runs real frames with no game time.
// - Every log line written while the world lives is kept in `log` and passed on to the sink
//   before it, so a capture the test made first still sees it. Hook recorders made with
//   recorder() (or made while the world is the newest) write to `journal`.
// - The members are declared so that the engine goes first (its scene's teardown hooks may still
//   log, write prefs or reach a recorder), then the store, the services, the journal, the log
//   and last the content.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/audio/AudioLog.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/MemoryPrefStore.h"
#include "platform/core/Scene.h"
#include "platform/services/Adverts.h"
#include "platform/services/Analytics.h"
#include "platform/services/WebOpener.h"
#include "tests/support/ContentFolder.h"
#include "tests/support/HookRecorder.h"

namespace cb::test {

// How long run() runs: a count of frames, or seconds of real time.
struct Frames {
    int count = 0;
};
struct Seconds {
    double value = 0;
};

// A scene of a build list: its name and the JSON list of its objects.
using SceneText = std::pair<std::string, std::string>;

class TestWorld {
public:
    // Called at the end of every frame of a run; returning false stops the run there.
    using EachFrame = std::function<bool()>;

    // A world without content: scenes are built in code.
    explicit TestWorld(EngineSettings settings = {});
    // A world whose content is `files`; `scene`, when named, is loaded at once (see `loaded`).
    explicit TestWorld(const Files& files, const std::string& scene = {}, EngineSettings settings = {});
    virtual ~TestWorld();
    TestWorld(const TestWorld&) = delete;
    TestWorld& operator=(const TestWorld&) = delete;

    // A build list holding `scenes` in the order given, and one scene file for each.
    static Files sceneFiles(const std::vector<SceneText>& scenes);
    // Joins JSON objects into a JSON list.
    static std::string list(std::initializer_list<std::string> objects);

    // The one verb: runs whole frames for so long. Returns the real seconds it ran.
    double run(Frames frames, const EachFrame& each = {});
    double run(Seconds seconds, const EachFrame& each = {});
    // An `each` that returns nothing sees every frame and never stops the run.
    template <typename Span, typename Each>
    requires(std::is_same_v<Span, Frames> || std::is_same_v<Span, Seconds>) &&
        std::is_void_v<std::invoke_result_t<Each&>> double run(Span span, Each&& each) {
        return run(span, EachFrame([&each] {
                       each();
                       return true;
                   }));
    }

    // Loads a scene of the content now; false when it cannot be built (or there is no content).
    bool load(const std::string& name);
    // Builds a tree with `make` (no hooks yet), then runs its creation pass, as a load does.
    SceneObject& build(const std::function<SceneObject&(Engine&)>& make);
    // A build list whose scenes are empty, so that loads by name or index can be watched.
    void emptyScenes(std::vector<std::string> names);

    SceneObject* object(const std::string& path) { return engine.scene().find(path); }
    template <typename T> T* component(const std::string& path) {
        SceneObject* o = object(path);
        return o ? o->getComponent<T>() : nullptr;
    }
    std::string sceneName() { return engine.scene().name(); }
    PrefStore& prefs() { return engine.prefs(); }
    float timeScale() const { return engine.time().timeScale(); }

    // A recorder of hooks writing to the world's journal.
    HookRecorder& recorder(SceneObject& object, std::string label = {}, unsigned records = HookRecorder::All) {
        return addRecorder(object, journal, std::move(label), records);
    }

    // The content's problems and the log so far, for a failure message.
    std::string report() const;

    // The content's folder; empty for a world without content.
    std::filesystem::path root() const { return content_ ? content_->root() : std::filesystem::path(); }
    // Null for a world without content, or when it did not open.
    ContentLibrary* library() const { return content_ ? content_->library() : nullptr; }
    const ContentErrors& contentErrors() const;

private:
    std::unique_ptr<ContentFolder> content_;  // first: it outlives the engine that plays it

public:
    LogCapture log{true};
    HookJournal journal;  // what the world's recorders heard, in order
    std::shared_ptr<MemoryPrefStore> store = std::make_shared<MemoryPrefStore>();
    std::shared_ptr<Analytics> analytics = std::make_shared<Analytics>();
    std::shared_ptr<Adverts> adverts = std::make_shared<Adverts>();
    std::shared_ptr<WebOpener> webOpener = std::make_shared<WebOpener>();  // checks and logs, never launches
    std::shared_ptr<AudioLog> audio = std::make_shared<AudioLog>();
    Engine engine;
    bool loaded = false;  // the scene named at construction was loaded

private:
    void wire();
};

}  // namespace cb::test
