#include "app/scenario/ExpectationChecker.h"

#include "mission/GlobalScripts.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/PrefStore.h"

namespace cb::scenario {

template <typename Read> Outcome ExpectationChecker::numberOf(const Expectation& e, WidgetKind kind, Read read) {
    Found f = refs_.widget(e.ref, kind);
    if (!f.good()) return f.problem;
    double v = read(*static_cast<Component*>(f.object));
    return near(v, e.number, kDefaultTolerance) ? Outcome::ok() : Outcome::fail(num(v));
}

Outcome ExpectationChecker::check(const Expectation& e) {
    switch (e.kind) {
        case ExpectKind::Active:
        case ExpectKind::Inactive: {
            Found f = refs_.resolve(e.ref);
            if (!f.good()) return f.problem;
            SceneObject* o = objectOf(f.object);
            bool want = e.kind == ExpectKind::Active;
            if (o->activeInHierarchy() == want) return Outcome::ok();
            return Outcome::fail(o->activeSelf() ? (want ? "inactive (a parent is inactive)" : "active") : "inactive");
        }
        case ExpectKind::Text: {
            Found f = refs_.widget(e.ref, WidgetKind::Text);
            if (!f.good()) return f.problem;
            std::string text = labelText(*static_cast<Component*>(f.object));
            return text == e.name ? Outcome::ok() : Outcome::fail(jsonQuoted(text));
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
            if (is == (e.kind == ExpectKind::Interactable)) return Outcome::ok();
            return Outcome::fail(is ? "interactable" : "not interactable");
        }
        case ExpectKind::Enabled:
        case ExpectKind::Disabled: {
            Found f = refs_.component(e.ref);
            if (!f.good()) return f.problem;
            bool is = static_cast<Component*>(f.object)->enabled();
            if (is == (e.kind == ExpectKind::Enabled)) return Outcome::ok();
            return Outcome::fail(is ? "enabled" : "disabled");
        }
        case ExpectKind::Pref: {
            auto v = prefs_.find(e.name);
            if (!v) return Outcome::fail("no pref " + jsonQuoted(e.name));
            return near(v->number(), e.number, kDefaultTolerance) ? Outcome::ok() : Outcome::fail(prefText(*v));
        }
        case ExpectKind::NoPref: {
            auto v = prefs_.find(e.name);
            return v ? Outcome::fail(prefText(*v)) : Outcome::ok();
        }
        case ExpectKind::Scene:
            return engine_.scene().name() == e.name ? Outcome::ok()
                                                    : Outcome::fail("scene " + jsonQuoted(engine_.scene().name()));
        case ExpectKind::TimeScale: {
            double scale = engine_.time().timeScale();
            return near(scale, e.number, kDefaultTolerance) ? Outcome::ok() : Outcome::fail(num(scale));
        }
        case ExpectKind::Field: {
            FieldTarget t = refs_.fieldTarget(e.ref);
            if (!t.problem.good()) return t.problem;
            auto want = toScalar(e.value, t.kind);
            if (!want)
                return Outcome::unusable(std::string(scalarName(t.kind)) + " for " + e.ref.text,
                                         jsonQuoted(e.value.text));
            auto have = t.field->getScalar(*t.component, t.index);
            if (!have) return Outcome::fail("nothing");
            return scalarEqual(*have, *want) ? Outcome::ok() : Outcome::fail(scalarText(*have));
        }
        case ExpectKind::Level: {
            int level = GlobalScripts::CurrLevelIndex;
            return level == static_cast<int>(e.number) ? Outcome::ok() : Outcome::fail(std::to_string(level));
        }
        case ExpectKind::Event:
        case ExpectKind::NoEvent: {
            if (std::string why = analyticsUnavailable(engine_); !why.empty()) return Outcome::unusable("", why);
            int n = analyticsCount(engine_, e.name);
            bool holds = e.kind == ExpectKind::NoEvent ? n == 0 : e.count ? n == *e.count : n >= 1;
            return holds ? Outcome::ok() : Outcome::fail(std::to_string(n) + (n == 1 ? " event" : " events"));
        }
        case ExpectKind::Interstitials: {
            if (std::string why = advertsUnavailable(engine_); !why.empty()) return Outcome::unusable("", why);
            int n = interstitialCount(engine_);
            return n == e.count.value_or(0) ? Outcome::ok() : Outcome::fail(std::to_string(n));
        }
        case ExpectKind::Log:
            return log_.contains(e.name)
                       ? Outcome::ok()
                       : Outcome::fail("none among " + std::to_string(log_.lines().size()) + " log lines");
        case ExpectKind::Param: {
            Found f = refs_.widget(e.ref, WidgetKind::Animator);
            if (!f.good()) return f.problem;
            auto v = animatorParameter(*static_cast<Component*>(f.object), e.name);
            if (!v) return Outcome::fail("no parameter " + jsonQuoted(e.name));
            double want = e.value.text == "true"    ? 1
                          : e.value.text == "false" ? 0
                                                    : wordNumber(e.value).value_or(0);
            return near(*v, want, kDefaultTolerance) ? Outcome::ok() : Outcome::fail(num(*v));
        }
        case ExpectKind::Position: {
            Found f = refs_.resolve(e.ref);
            if (!f.good()) return f.problem;
            Vec3 p = objectOf(f.object)->transform().position();
            bool holds = near(p.x, e.position.x, e.tolerance) && near(p.y, e.position.y, e.tolerance) &&
                         near(p.z, e.position.z, e.tolerance);
            return holds ? Outcome::ok() : Outcome::fail(vecText(p));
        }
    }
    return Outcome::unusable("a known expectation", e.clause);
}

}  // namespace cb::scenario
