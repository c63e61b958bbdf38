#pragma once
// `cellblock play --record FILE.cbs`: the session written as a scenario script that `cellblock
// run` plays back to the same state.
//
// - The script opens with what the session began from: `fps`, `seed`, the store's values
//   (`prefs clear`, then `prefs set` for each), and `start` with the scene played from.
// - Then every input the front end handed the engine, as the script's own commands, at the frame
//   it arrived: `key NAME down|up` (only when the key changes), `tap REF` (a click the button
//   took), `slide REF V` (a value that changed), and `drag X Y` / `drag up` for a finger that went
//   down on an on-screen stick (presses elsewhere reach only the buttons and sliders under them).
//   Frames run between them are `frames N`. Numbers are written so they read back to the very
//   same float.
// - At the end, the state reached as expectations: the scene, the level, each saved-progress key
//   that changed (`expect pref`, or `expect no-pref` for one gone) and, in a level, whether the
//   success and fail panels show.
// - The file is written whole through a side file renamed into place (TraceFile), when the
//   recording begins, at most once a second after that (a wait up to the last frame run closes
//   it), and at the end. A crash or a kill so leaves the script as far as the last second went,
//   complete and runnable.
// - `trace` (play --trace) gets the line `cellblock run --trace` writes for each command, at the
//   same frame and time, so the two traces of a faithful replay are the same file.
// - The path follows the rules of a trace (not the store or its files, a regular file or none);
//   one that exists is refused unless `force`.

#include <chrono>
#include <filesystem>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/record/InputSink.h"
#include "app/scenario/RefResolver.h"
#include "app/scenario/TraceWriter.h"
#include "platform/core/PrefValue.h"

namespace cb {

class Engine;
class SceneObject;

struct RecordSettings {
    std::filesystem::path file;
    bool force = false;
    std::vector<std::filesystem::path> keep;  // files the session uses, never written over
    std::uint64_t seed = 0;
};

class SessionRecorder : public InputSink {
public:
    // Why the path is refused ("" when it is not); nothing is touched either way.
    static std::string refusal(const RecordSettings& settings);
    // Takes the store's values as they are now: call it before the first scene starts.
    static std::unique_ptr<SessionRecorder> open(Engine& engine, const RecordSettings& settings);
    SessionRecorder(const SessionRecorder&) = delete;
    SessionRecorder& operator=(const SessionRecorder&) = delete;

    void setTrace(std::ostream* trace) { trace_ = scenario::TraceWriter(trace); }
    // The scene has started: the opening is written (and the file made).
    bool begin(std::string& why);
    // The session is over: the last wait and the expectations are written, and the file put in
    // place. False, with `why`, when it could not be written.
    bool finish(std::string& why);
    const std::filesystem::path& file() const { return settings_.file; }
    const std::string& script() const { return text_; }

    void key(Input& input, KeyCode key, bool down) override;
    void pointerPress(Input& input, Vec2 at) override;
    void pointerMove(Input& input, Vec2 at) override;
    void pointerRelease(Input& input, Vec2 at) override;
    void releaseAll(Input& input) override;
    bool click(Button& button) override;
    void slide(Slider& slider, float value) override;
    void stepped() override;
    const char* banner() const override { return banner_.c_str(); }

private:
    SessionRecorder(Engine& engine, RecordSettings settings);
    // Writes one command, after the frames run since the one before.
    void emit(const std::string& command);
    void waitUntilNow();
    std::string refOf(const SceneObject& object, scenario::WidgetKind kind);
    bool onStick(Vec2 at) const;
    bool save(std::string& why);

    Engine& engine_;
    RecordSettings settings_;
    scenario::RefResolver refs_;
    scenario::TraceWriter trace_{nullptr};
    std::vector<std::pair<std::string, PrefValue>> prefsAtStart_;
    std::string text_;
    int line_ = 0;
    std::uint64_t lastFrame_ = 0;
    bool dragging_ = false;  // a finger that went down on a stick, followed until it lifts
    Vec2 dragAt_;
    bool ended_ = false;
    bool tooLong_ = false;
    std::chrono::steady_clock::time_point savedAt_;
    std::string banner_;
};

}  // namespace cb
