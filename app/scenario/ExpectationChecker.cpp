/*
 * Judges a script's expectations against the running game and reports what was found in words.
 * `check` is the way in: it calls `judge`, which picks the reading by kind, and then applies a
 * negation. Most kinds resolve a reference and compare one value, while `drawn` and `seen` work
 * out whether an object shows on a canvas or in the camera's view. Both of these give a reason
 * when they fail. Nothing here runs a frame, so a caller that wants to wait has to repeat the
 * check itself.
 */
#include "app/scenario/ExpectationChecker.h"

#include <algorithm>
#include <cmath>

#include "mission/GlobalScripts.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/MessageText.h"
#include "platform/core/PrefStore.h"
#include "platform/kits/vehicle/ViewCamera.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/render/Camera.h"

namespace cb::scenario {

namespace {

constexpr std::size_t kLogLinesShown = 10;  // the last ones, where a failed `expect log` stops
constexpr std::size_t kLogLineShownBytes = 160;

std::string countText(int n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A log line holds whatever the game logged (names and texts of the content among them), escaped
// as every outside text in a message is.
std::string shortLine(const std::string& text) {
    if (text.size() <= kLogLineShownBytes) return textForMessage(text, text.size());
    // The cut must not split a UTF-8 character. Continuation bytes have the top bits 10, so the
    // cut moves back until it stands on a byte that starts a character. If a two-byte character
    // fills bytes 159 and 160, the cut goes from 160 to 159 and the whole character is left out.
    std::size_t cut = kLogLineShownBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return textForMessage(std::string_view(text).substr(0, cut), cut) + "...";
}

// Walks up the parents from `object`. An object counts as within itself, which lets `drawn` and
// `seen` treat an object and its children as one thing.
bool within(const SceneObject& object, const SceneObject& root) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o == &root) return true;
    return false;
}

// What shows of a widget: a text with something in it, a picture with colour and fill, a control.
bool shows(const DrawnWidget& w) {
    // The kinds are written with `cb::` because `cb::scenario` has a WidgetKind of its own, which
    // would be found first.
    switch (w.kind) {
        case cb::WidgetKind::Text: return !w.text.empty();
        case cb::WidgetKind::Image: return w.color.a > 0 && w.fill > 0;
        case cb::WidgetKind::Button:
        case cb::WidgetKind::Slider: return true;
    }
    return false;
}

std::string pointText(Vec2 p) { return "(" + num(p.x) + ", " + num(p.y) + ")"; }

// The canvas is drawn to the screen at this shape (the reference landscape canvas); a view's
// sides are measured for it.
constexpr float kScreenAspect = 16.0f / 9.0f;
// A point less deep than this counts as behind the camera. That also keeps zero and negative
// depths out of the view test, where the half height of a perspective camera would be zero or
// negative.
constexpr float kNearPlane = 0.1f;

}  // namespace

// One widget that shows, lies on the screen and has its middle uncovered is enough, be it on the
// object or below it. If none passes, the message gives the reason of the last one tried, or the
// opening text when there was no widget to try.
Outcome ExpectationChecker::drawn(const SceneObject& object) {
    if (!object.activeInHierarchy()) return Outcome::fail("not drawn: inactive");
    // The view is gathered anew for each question, so the answer reflects the scene as it is now
    // and not as an earlier check left it.
    view_.collect(engine_);
    const auto widgets = view_.widgets();
    std::string why = "not drawn: no widget on it or below it is on a canvas";
    for (std::size_t i = 0; i < widgets.size(); ++i) {
        const DrawnWidget& w = widgets[i];
        if (!within(*w.object, object)) continue;
        if (!shows(w)) {
            why = "not drawn: " + w.object->path() + (w.kind == cb::WidgetKind::Text ? " is empty" : " shows nothing");
            continue;
        }
        WidgetBox screen;
        for (const DrawnCanvas& c : view_.canvases())
            if (c.canvas == w.canvas) screen = c.rect;
        // The middle stands for the whole widget in the test for cover. A widget at (100, 50) of
        // size 200 by 40 has its middle at (200, 70), so a picture over its left end alone does
        // not hide it.
        const Vec2 middle{w.rect.at.x + w.rect.size.x / 2, w.rect.at.y + w.rect.size.y / 2};
        // The whole rectangle has to fit on its canvas. A widget that sticks out on one side fails
        // even if most of it can be seen.
        if (!w.rect.within(screen)) {
            why = "not drawn: " + w.object->path() + " at " + pointText(w.rect.at) + " reaches outside the screen";
            continue;
        }
        // Covered: a picture drawn later, not part of what is asked about, lies over its middle.
        const DrawnWidget* cover = nullptr;
        // Only widgets after this one are looked at, as the order of the list is the order of
        // drawing. Pictures alone can cover, and any alpha above zero is enough, so a faint
        // overlay counts as well. Pictures within the object asked about are passed over, or a
        // button's own icon would hide it.
        for (std::size_t j = i + 1; j < widgets.size() && !cover; ++j)
            if (widgets[j].kind == cb::WidgetKind::Image && shows(widgets[j]) && !within(*widgets[j].object, object) &&
                widgets[j].rect.contains(middle))
                cover = &widgets[j];
        if (cover) {
            why = "not drawn: " + w.object->path() + " is covered by " + cover->object->path();
            continue;
        }
        return Outcome::ok();
    }
    return Outcome::fail(why);
}

// Two points are tried and either one in view is enough. Each goes through depth, then the sides
// of the view, then what stands in between. When both fail, the reason given is that of the second
// point, the origin.
Outcome ExpectationChecker::seen(const SceneObject& object) {
    if (!object.activeInHierarchy()) return Outcome::fail("not seen: inactive");
    const Camera* camera = viewCamera(engine_);
    if (!camera) return Outcome::fail("not seen: no camera renders");
    const Transform& eye = camera->object().transform();
    // The object's middle where it has a collider (a figure stands on its origin), and its origin.
    Vec3 points[2] = {object.transform().position(), object.transform().position()};
    if (const Collider* body = object.getComponent<Collider>()) points[0] = body->boundsCentre();
    const PhysicsSystem* physics = engine_.service<PhysicsSystem>();
    std::string why;
    for (const Vec3 p : points) {
        // The offset from the eye is turned into the camera's axes, so z is the depth ahead, x
        // runs to the right and y upwards.
        const Vec3 local = eye.inverseTransformDirection(p - eye.position());
        const float tanHalf = std::tan(camera->fieldOfView() * 0.5f * 3.14159265f / 180.0f);
        // Half the height of the view at the point's depth. With a field of view of 60 degrees and
        // a depth of 10, that is 10 * tan(30°), about 5.77, and the half width at 16:9 is about
        // 10.26. An orthographic view has the same height at every depth.
        const float halfHeight = camera->orthographic() ? std::abs(camera->orthographicSize()) : local.z * tanHalf;
        if (local.z < kNearPlane) {
            why = "not seen: behind " + camera->object().path();
            continue;
        }
        if (local.z > camera->farClipPlane()) {
            why = "not seen: beyond the far plane of " + camera->object().path() + " at " + num(local.z) + " m";
            continue;
        }
        if (std::abs(local.y) > halfHeight || std::abs(local.x) > halfHeight * kScreenAspect) {
            // When the point is out on both axes, the message names the horizontal side.
            why = "not seen: outside the view of " + camera->object().path() + " (" +
                  (std::abs(local.x) > halfHeight * kScreenAspect ? (local.x > 0 ? "right" : "left")
                                                                  : (local.y > 0 ? "above" : "below")) +
                  ")";
            continue;
        }
        if (physics) {
            const Vec3 toward = p - eye.position();
            const float distance = toward.length();
            RaycastOptions options;
            // The object's own collider is ignored, otherwise the ray would stop on its surface
            // before reaching the middle. Hits on parents or children do not hide it either. The
            // margin of 0.05 forgives contact right at the point: at a distance of 10, a hit at
            // 9.97 is let pass and one at 9.9 blocks. Without a physics service this test is left
            // out.
            options.ignore = object.getComponent<Collider>();
            if (const auto hit = physics->raycast(eye.position(), toward, distance, options);
                hit && hit->distance < distance - 0.05f && hit->collider && !within(hit->collider->object(), object) &&
                !within(object, hit->collider->object())) {
                why = "not seen: hidden behind " + hit->collider->object().path() + " from " + camera->object().path();
                continue;
            }
        }
        return Outcome::ok();
    }
    return Outcome::fail(why);
}

// The time at construction is kept as zero for the time expectation, so the moment the checker is
// made matters.
ExpectationChecker::ExpectationChecker(Engine& engine, PrefStore& prefs, RefResolver& refs, const LogCapture& log)
    : engine_(engine), prefs_(prefs), refs_(refs), log_(log), startTime_(engine.time().time()) {}

// Negation turns the verdict round but keeps the text of what was found. Unusable and unresolved
// outcomes pass through as they are, otherwise a negated expectation about an object that cannot
// be found would succeed for the wrong reason.
Outcome ExpectationChecker::check(const Expectation& e) {
    Outcome o = judge(e);
    if (!e.negated || o.code == kScenarioUnusable || o.unresolved) return o;
    return Outcome::judged(!o.good(), std::move(o.got));
}

// Shared by the kinds that compare one number of a widget. `read` gets a component that `widget`
// has already matched to `kind`, which the cast relies on.
template <typename Read> Outcome ExpectationChecker::numberOf(const Expectation& e, WidgetKind kind, Read read) {
    Found f = refs_.widget(e.ref, kind);
    if (!f.good()) return f.problem;
    double v = read(*static_cast<Component*>(f.object));
    return Outcome::judged(near(v, e.number, kDefaultTolerance), num(v));
}

Outcome ExpectationChecker::logLine(const std::string& substring) const {
    const auto& lines = log_.lines();
    for (const LogLine& line : lines)
        if (line.text.find(substring) != std::string::npos) return Outcome::judged(true, jsonQuoted(line.text));
    std::string got = "none among " + countText(static_cast<int>(lines.size()), "log line", "log lines");
    if (lines.empty()) return Outcome::fail(got);
    // With 25 lines `from` is 15 and the message says it shows the last 10. With 10 or fewer it is
    // 0 and all are listed.
    const std::size_t from = lines.size() > kLogLinesShown ? lines.size() - kLogLinesShown : 0;
    got += from > 0 ? ", the last " + std::to_string(kLogLinesShown) + ":" : ":";
    for (std::size_t i = from; i < lines.size(); ++i) got += "\n  " + shortLine(lines[i].text);
    return Outcome::fail(got);
}

Outcome ExpectationChecker::judge(const Expectation& e) {
    switch (e.kind) {
        case ExpectKind::Active:
        case ExpectKind::Inactive: {
            Found f = refs_.resolve(e.ref);
            if (!f.good()) return f.problem;
            SceneObject* o = objectOf(f.object);
            // The verdict rests on the whole chain of parents. The object's own flag only refines
            // the message, to tell an object switched off itself from one whose parent is off.
            const bool active = o->activeInHierarchy();
            return Outcome::judged(active == (e.kind == ExpectKind::Active), active ? "active"
                                                                             : o->activeSelf()
                                                                                 ? "inactive (a parent is inactive)"
                                                                                 : "inactive");
        }
        case ExpectKind::Text: {
            Found f = refs_.widget(e.ref, WidgetKind::Text);
            if (!f.good()) return f.problem;
            std::string text = labelText(*static_cast<Component*>(f.object));
            return Outcome::judged(text == e.name, jsonQuoted(text));
        }
        case ExpectKind::Fill: return numberOf(e, WidgetKind::Image, [](Component& c) { return imageFill(c); });
        case ExpectKind::Value: return numberOf(e, WidgetKind::Slider, [](Component& c) { return sliderValue(c); });
        case ExpectKind::Volume:
            return numberOf(e, WidgetKind::AudioSource, [](Component& c) { return audioVolume(c); });
        case ExpectKind::Interactable:
        case ExpectKind::NotInteractable: {
            Found f = refs_.widget(e.ref, WidgetKind::Button);
            if (!f.good()) return f.problem;
            bool is = buttonInteractable(*static_cast<Component*>(f.object));
            return Outcome::judged(is == (e.kind == ExpectKind::Interactable),
                                   is ? "interactable" : "not interactable");
        }
        case ExpectKind::Enabled:
        case ExpectKind::Disabled: {
            Found f = refs_.component(e.ref);
            if (!f.good()) return f.problem;
            bool is = static_cast<Component*>(f.object)->enabled();
            return Outcome::judged(is == (e.kind == ExpectKind::Enabled), is ? "enabled" : "disabled");
        }
        case ExpectKind::Ended: {
            Found f = refs_.widget(e.ref, WidgetKind::CutScene);
            if (!f.good()) return f.problem;
            const bool ended = cutSceneEnded(*static_cast<Component*>(f.object));
            return Outcome::judged(ended, ended ? "played to its end" : "not played to its end");
        }
        case ExpectKind::Pref: {
            auto v = prefs_.find(e.name);
            // A missing key is a failure with its own message and is not read as zero, so
            // expecting 0 does not pass for a key that was never set.
            if (!v) return Outcome::fail("no pref " + jsonQuoted(e.name));
            return Outcome::judged(near(v->number(), e.number, kDefaultTolerance), prefText(*v));
        }
        case ExpectKind::NoPref: {
            auto v = prefs_.find(e.name);
            return Outcome::judged(!v, v ? prefText(*v) : "no pref " + jsonQuoted(e.name));
        }
        case ExpectKind::Scene:
            return Outcome::judged(engine_.scene().name() == e.name, "scene " + jsonQuoted(engine_.scene().name()));
        case ExpectKind::TimeScale: {
            double scale = engine_.time().timeScale();
            return Outcome::judged(near(scale, e.number, kDefaultTolerance), num(scale));
        }
        case ExpectKind::Field: {
            FieldTarget t = refs_.fieldTarget(e.ref);
            if (!t.problem.good()) return t.problem;
            // The field's kind decides how the expected word is read, so a word that does not
            // convert is a mistake in the script, not a mismatch.
            auto want = toScalar(e.value, t.kind);
            if (!want)
                return Outcome::unusable(std::string(scalarName(t.kind)) + " for " + e.ref.text,
                                         jsonQuoted(e.value.text));
            auto have = t.field->getScalar(*t.component, t.index);
            if (!have) return Outcome::nothingAt("nothing");
            return Outcome::judged(scalarEqual(*have, *want), scalarText(*have));
        }
        case ExpectKind::Level: {
            int level = GlobalScripts::CurrLevelIndex;
            return Outcome::judged(level == static_cast<int>(e.number), std::to_string(level));
        }
        case ExpectKind::Event:
        case ExpectKind::NoEvent: {
            if (std::string why = analyticsUnavailable(engine_); !why.empty()) return Outcome::unusable("", why);
            int n = analyticsCount(engine_, e.name);
            // A given count must match exactly, while without one a single event is enough. With 3
            // events logged, an expectation of 2 fails and one without a count passes.
            bool holds = e.kind == ExpectKind::NoEvent ? n == 0 : e.count ? n == *e.count : n >= 1;
            return Outcome::judged(holds, countText(n, "event", "events"));
        }
        case ExpectKind::Events: {
            if (std::string why = analyticsUnavailable(engine_); !why.empty()) return Outcome::unusable("", why);
            int n = analyticsTotal(engine_);
            return Outcome::judged(n == e.count.value_or(0), countText(n, "event", "events"));
        }
        case ExpectKind::Interstitials: {
            if (std::string why = advertsUnavailable(engine_); !why.empty()) return Outcome::unusable("", why);
            int n = interstitialCount(engine_);
            return Outcome::judged(n == e.count.value_or(0), std::to_string(n));
        }
        case ExpectKind::Log: return logLine(e.name);
        case ExpectKind::Param: {
            Found f = refs_.widget(e.ref, WidgetKind::Animator);
            if (!f.good()) return f.problem;
            auto v = animatorParameter(*static_cast<Component*>(f.object), e.name);
            if (!v) return Outcome::nothingAt("no parameter " + jsonQuoted(e.name));
            // Parameters are compared as numbers, so the words true and false become 1 and 0
            // first.
            double want = e.value.text == "true" ? 1 : e.value.text == "false" ? 0 : wordNumber(e.value).value_or(0);
            return Outcome::judged(near(*v, want, kDefaultTolerance), num(*v));
        }
        case ExpectKind::Position: {
            Found f = refs_.resolve(e.ref);
            if (!f.good()) return f.problem;
            Vec3 p = objectOf(f.object)->transform().position();
            // Each axis is held to the tolerance by itself, which accepts a box and not a sphere.
            // With a tolerance of 0.5, being 0.4 off on all three axes passes, though the distance
            // is about 0.69.
            bool holds = near(p.x, e.position.x, e.tolerance) && near(p.y, e.position.y, e.tolerance) &&
                         near(p.z, e.position.z, e.tolerance);
            return Outcome::judged(holds, vecText(p));
        }
        case ExpectKind::Time: {
            // Uses `time()`, whereas `wait` and `until` measure by `realTime()`.
            double t = engine_.time().time() - startTime_;
            return Outcome::judged(near(t, e.number, e.tolerance), num(t) + " s");
        }
        case ExpectKind::Drawn:
        case ExpectKind::Seen: {
            Found f = refs_.resolve(e.ref);
            if (!f.good()) return f.problem;
            const SceneObject& o = *objectOf(f.object);
            return e.kind == ExpectKind::Drawn ? drawn(o) : seen(o);
        }
    }
    // Reached only by a kind the switch does not handle. Having no `default` lets compilers warn
    // when a new kind is left out above.
    return Outcome::unusable("a known expectation", e.clause);
}

}  // namespace cb::scenario
