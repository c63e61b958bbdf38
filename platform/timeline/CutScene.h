#pragma once
// A cut scene: a timeline of `length` game seconds that plays each time its object becomes active.
//
// - Becoming active (object activated, or the component enabled) starts it from the beginning:
//   "onStart" runs at once, then each cue at its time, then "onEnd" once `length` seconds have
//   passed. Cues run in time order, cues at the same time in the order written; a cue at 0 runs
//   right after "onStart", a cue at `length` right before "onEnd". A cue past the length never
//   runs (one line says so when the cut scene starts).
// - Deactivated before its end, it stops where it is and "onEnd" never runs; activated again, it
//   plays from the start, "onStart" included.
// - Times are game seconds (a paused game holds the cut scene) and exact whatever the frame
//   rate: a cue at 1.5 s runs in the first frame at or past 1.5 s of the cut scene.
// - Bindings may deactivate the cut scene's own object (an end that hides it is the usual case).
// - "Skip" (a skip button's binding) ends it at once: the cues not yet run never run, "onEnd"
//   runs, and the timeline's own end never comes, so the end bindings run once whichever comes
//   first. Skipping a cut scene that is not playing (not started, stopped, or already ended)
//   does nothing. Whatever the story needs after a cut scene belongs in "onEnd", not in a cue.
// - "holdsCamera" (optional, a Camera): the camera a person would otherwise see through (the
//   player's), switched off while the cut scene plays so its own shot is the view, and on again
//   as it ends or stops, before "onEnd" runs; only when it was on as the cut scene started.
//
// In a scene file:
//   {"class": "CutScene", "length": 6, "onStart": ["My_Game_Manager.onCutsceneEnable"],
//    "cues": [{"at": 1.5, "do": "#guard:ActiveSwitch.Show"},
//             {"at": 4, "do": ["#car:MarkerMover.MoveTo(1)", "#door:ActiveSwitch.Hide"]}],
//    "onEnd": ["My_Game_Manager.falssecond"]}

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Handle.h"

namespace cb {

class Camera;

// A timed binding of a cut scene: at `at` seconds from its start, run `bindings`.
struct CutSceneCue {
    float at = 0;
    BindingList bindings;
};

namespace field {
template <> struct Traits<CutSceneCue> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "cue";
    // {"at": seconds, "do": a binding or a list of bindings}
    static void load(CutSceneCue& v, const Json& j, LoadContext& c, const std::string& p);
    static void save(const CutSceneCue& v, SaveContext& s, Json& out);
    static void schema(Json& out);
};
}  // namespace field

class CutScene : public Component {
public:
    float length = 0;
    BindingList onStart;
    BindingList onEnd;
    std::vector<CutSceneCue> cues;
    Ref<Camera> holdsCamera;

    void onEnabled() override;
    void onDisabled() override;

    void Skip();

    // Started and neither at its end nor stopped.
    bool playing() const { return playing_; }
    // Played to its end since it last became active.
    bool finished() const { return finished_; }
    // Game seconds since it last started, held at `length` once it ends (where it was, once
    // stopped or skipped).
    double elapsed() const;

private:
    Routine play(std::uint64_t run);
    void end(double at);
    void giveCameraBack();

    bool playing_ = false;
    bool finished_ = false;
    double startedAt_ = 0;
    double heldElapsed_ = 0;  // elapsed() once stopped or ended
    std::uint64_t run_ = 0;   // counts starts, so a run a binding replaced goes no further
    RoutineId routine_;
    bool heldCamera_ = false;         // holdsCamera was on, and this cut scene switched it off
    std::vector<std::size_t> order_;  // cues by time; kept, so a replay allocates nothing
};

}  // namespace cb
