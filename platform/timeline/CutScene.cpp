/*
 * Loads and saves cues as JSON, and plays them through a routine that sleeps from one cue to the
 * next. Enabling sorts the cue indices, switches the held camera off and runs the start bindings
 * before that routine starts; its own end, a skip or a disable finishes the run. Bindings can call
 * back into this object at several points, so a start, a skip and a disable each raise run_, and
 * onEnabled and play compare their own copy of it after running bindings.
 */
#include "platform/timeline/CutScene.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"

namespace cb {

namespace field {

// Problems go to the context under the path of the offending key and loading carries on, so one
// pass can report several. A bad "at" leaves v.at as it was.
void Traits<CutSceneCue>::load(CutSceneCue& v, const Json& j, LoadContext& c, const std::string& p) {
    constexpr const char* kShape = "a cue {\"at\": seconds, \"do\": a binding or a list of bindings}";
    if (!j.is_object()) {
        fail(c, p, kShape, j);
        return;
    }
    for (const auto& [key, value] : j.items())
        if (key != "at" && key != "do") c.error(p + "/" + key, "a cue has only \"at\" and \"do\", not \"" + key + "\"");
    // The negated comparison also turns away NaN, and the upper bound keeps the narrowing to float
    // in range: 1e39 is a valid double but is refused.
    auto at = j.find("at");
    if (at == j.end()) c.error(p, "a cue needs \"at\": the seconds from the cut scene's start");
    else if (!at->is_number() || !(at->get<double>() >= 0) || at->get<double>() > std::numeric_limits<float>::max())
        fail(c, p + "/at", "seconds, 0 or more", *at);
    else v.at = at->get<float>();
    auto does = j.find("do");
    if (does == j.end()) {
        c.error(p, "a cue needs \"do\": the bindings it runs");
    } else if (does->is_string()) {
        // Cleared before resolving, so a string that does not resolve leaves the cue with no
        // bindings rather than its earlier ones.
        v.bindings.entries().clear();
        Binding b;
        if (c.resolveBinding(does->get<std::string>(), p + "/do", b)) v.bindings.entries().push_back(std::move(b));
    } else {
        Traits<BindingList>::load(v.bindings, *does, c, p + "/do");
    }
}

void Traits<CutSceneCue>::save(const CutSceneCue& v, SaveContext& s, Json& out) {
    Json bindings;
    Traits<BindingList>::save(v.bindings, s, bindings);
    out = {{"at", v.at}, {"do", std::move(bindings)}};
}

void Traits<CutSceneCue>::schema(Json& out) {
    Json binding = {{"type", "string"}, {"description", "\"Target.Operation\" or \"Target.Operation(argument)\""}};
    Json list;
    Traits<BindingList>::schema(list);
    out = {{"type", "object"},
           {"properties",
            {{"at", {{"type", "number"}, {"minimum", 0}, {"description", "seconds from the cut scene's start"}}},
             {"do", {{"oneOf", Json::array({binding, std::move(list)})}}}}},
           {"required", Json::array({"at", "do"})},
           {"additionalProperties", false}};
}

}  // namespace field

namespace {
const bool registered = registerClass<CutScene>("CutScene", [](auto& c) {
    c.field("length", &CutScene::length)
        .field("onStart", &CutScene::onStart)
        .field("cues", &CutScene::cues)
        .field("onEnd", &CutScene::onEnd)
        .field("holdsCamera", &CutScene::holdsCamera);
    c.op("Skip", &CutScene::Skip);
});
}  // namespace

// The clock can pass the end before the routine gets to finish, so a live reading is capped:
// length 6, started at 10, clock at 16.02 gives 6, not 6.02. A negative length counts as 0.
double CutScene::elapsed() const {
    if (!playing_) return heldElapsed_;
    return std::min(engine().time().time() - startedAt_, static_cast<double>(std::max(length, 0.0f)));
}

void CutScene::onEnabled() {
    stopRoutine(routine_);
    const std::uint64_t run = ++run_;
    playing_ = true;
    finished_ = false;
    startedAt_ = engine().time().time();
    heldElapsed_ = 0;

    // Indices are sorted and the cues stay as written, which also makes the index the tie-breaker:
    // cues at 4, 1.5 and 4 give the order 1, 0, 2.
    order_.resize(cues.size());
    for (std::size_t i = 0; i < order_.size(); ++i) order_[i] = i;
    // By time, then as written; std::sort needs no buffer, unlike a stable sort.
    std::sort(order_.begin(), order_.end(), [this](std::size_t a, std::size_t b) {
        return cues[a].at < cues[b].at || (cues[a].at == cues[b].at && a < b);
    });
    for (const CutSceneCue& cue : cues)
        if (cue.at > length)
            Log::warning(object().path(), ": CutScene cue at ", cue.at, " s is past its length of ", length,
                         " s and never runs");

    // heldCamera_ is set only when an enabled camera is switched off here, so a camera that was
    // already off is not switched on at the end.
    if (Camera* camera = holdsCamera.get(); camera && !heldCamera_ && camera->enabled()) {
        camera->setEnabled(false);
        heldCamera_ = true;
    }
    onStart.invoke();
    if (run != run_ || !playing_) return;  // a start binding stopped or restarted it
    routine_ = startRoutine(play(run));
}

void CutScene::onDisabled() {
    // Must come before playing_ is cleared, because elapsed() then returns the held value. After a
    // normal end the held value is already right and stays.
    if (playing_) heldElapsed_ = elapsed();
    playing_ = false;
    ++run_;
    stopRoutine(routine_);
    giveCameraBack();
}

void CutScene::giveCameraBack() {
    if (!heldCamera_) return;
    // Cleared even when the camera is gone, and before the call below, so a nested call finds
    // nothing left to give back.
    heldCamera_ = false;
    if (Camera* camera = holdsCamera.get()) camera->setEnabled(true);
}

// `now` follows the schedule, not the clock: with length 6 and cues at 1.5 and 4 the waits are
// 1.5, 2.5 and 2. A cue whose time was moved earlier during play runs without a wait.
Routine CutScene::play(std::uint64_t run) {
    const double end = std::max(length, 0.0f);
    double now = 0;
    for (std::size_t k = 0; k < order_.size(); ++k) {
        const std::size_t index = order_[k];
        if (index >= cues.size() || cues[index].at > end) continue;  // the list changed, or past the end
        const double at = cues[index].at;
        if (at > now) co_await waitSeconds(at - now);
        now = std::max(now, at);
        cues[index].bindings.invoke();
        if (run != run_) co_return;
    }
    if (end > now) co_await waitSeconds(end - now);
    // The local `end` hides the method of that name, hence `this->`.
    this->end(end);
}

void CutScene::Skip() {
    if (!playing_) return;
    const double at = elapsed();
    ++run_;  // the playing routine, if a cue of it skipped, goes no further
    stopRoutine(routine_);
    end(at);
}

// All state is settled before onEnd runs, and nothing follows it, so an end binding may disable or
// restart the cut scene without its changes being overwritten.
void CutScene::end(double at) {
    playing_ = false;
    finished_ = true;
    heldElapsed_ = at;
    giveCameraBack();
    onEnd.invoke();
}

}  // namespace cb
