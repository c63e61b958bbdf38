// A person new to the game plays it in the window by what the screen shows, through SDL's own
// events: from the consent screen through the menu, the shop, the mode and the level panels (each
// button clicked where its label is drawn) into Story 0, on by the success panel's Next to Story 1
// and 2, Home, and the same way into Escape 0 and 1, and wins each.
// On foot they walk with W and turn with the arrow keys towards what the screen shows: the guide's
// arrows on the ground and the beam over its target, and the mini map's rings (targets), blue
// arrows (cars) and red dots (enemies), and punch with J, the key the HUD names. Story 0 is driven
// on the keys, Story 2 by mouse on the on-screen Get In, Gas and steering buttons. Nothing of the
// scene is read beyond what the window drew. The game runs two steps a drawn frame, as fast as the
// window draws. Pictures of each level's moments are kept under CELLBLOCK_SCREENSHOTS.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/GameHost.h"
#include "app/window/GameWindow.h"
#include "platform/core/Engine.h"
#include "platform/core/MemoryPrefStore.h"
#include "platform/core/SceneObject.h"
#include "platform/render/DrawView.h"
#include "tests/app/window/WindowTestSupport.h"

namespace cb {
namespace {

namespace fs = std::filesystem;
using levelmap::GroundPoint;
using levelmap::MarkKind;
using Shown = LevelMapView::Shown;

constexpr float kDegrees = 57.2957795f;

float wrap(float angle) {
    while (angle > 180) angle -= 360;
    while (angle < -180) angle += 360;
    return angle;
}

float apart(GroundPoint a, GroundPoint b) { return std::hypot(a.x - b.x, a.z - b.z); }

// Degrees clockwise from north, as the map draws headings.
float bearingTo(GroundPoint from, GroundPoint to) { return std::atan2(to.x - from.x, to.z - from.z) * kDegrees; }

GroundPoint ahead(GroundPoint at, float heading, float forward, float right) {
    const float h = heading / kDegrees;
    return {at.x + std::sin(h) * forward + std::cos(h) * right, at.z + std::cos(h) * forward - std::sin(h) * right};
}

// The person at the window. Everything they decide on comes from the frame last drawn: the
// widgets and their texts, the maps' marks, the guide's arrows and beam, the fighters' crosses.
class Person {
public:
    Person(GameWindow& window, Engine& engine, fs::path pictures)
        : window_(window), engine_(engine), pictures_(std::move(pictures)) {}

    // One drawn frame: the events waiting are handed over, two game steps run, the window draws.
    bool frame() {
        if (!window_.poll(engine_)) return false;
        for (int i = 0; i < kStepsPerDraw; ++i) window_.step(engine_, engine_.settings().frameDelta);
        window_.draw(engine_);
        window_.present();
        view_.collect(engine_);
        return true;
    }
    // Frames until `done` holds, at most `seconds` of game time; false when it never did.
    bool until(const std::function<bool()>& done, double seconds, const std::function<void()>& each = {}) {
        const auto most = static_cast<int>(seconds / (engine_.settings().frameDelta * kStepsPerDraw));
        for (int i = 0; i < most; ++i) {
            if (done()) return true;
            if (each) each();
            if (!frame()) return false;
        }
        return done();
    }
    void wait(double seconds) {
        until([] { return false; }, seconds);
    }

    // ---- reading the screen --------------------------------------------------------------

    // A text as drawn, on top where it stands (what a click there would hit is it or its button).
    const DrawnWidget* text(std::string_view words) const {
        for (const DrawnWidget& w : view_.widgets()) {
            if (w.kind != WidgetKind::Text || w.text != words) continue;
            const DrawnWidget* top = view_.hit(middle(w));
            // A plain text takes no presses: nothing over it, or its own button, is on top.
            if (!top || top->object == w.object || top->object == w.object->parent()) return &w;
        }
        return nullptr;
    }
    // A button's label that is drawn and can be pressed.
    const DrawnWidget* button(std::string_view label) const {
        const DrawnWidget* shown = text(label);
        if (!shown) return nullptr;
        const DrawnWidget* top = view_.hit(middle(*shown));
        return top && top->kind == WidgetKind::Button && top->interactable ? shown : nullptr;
    }
    bool shows(std::string_view words) const { return text(words) != nullptr; }
    // Any drawn text that starts with `words`.
    std::string line(std::string_view starting) const {
        for (const DrawnWidget& w : view_.widgets())
            if (w.kind == WidgetKind::Text && w.text.starts_with(starting)) return std::string(w.text);
        return {};
    }
    std::string texts() const {
        std::ostringstream out;
        for (const DrawnWidget& w : view_.widgets())
            if (w.kind == WidgetKind::Text && !w.text.empty()) out << " \"" << w.text << "\"";
        return out.str();
    }
    std::vector<Shown> marks() const {
        std::vector<Shown> m;
        window_.maps().shown(m);
        return m;
    }
    // The nearest mark of that kind the map shows, if any.
    std::optional<Shown> nearest(MarkKind kind, GroundPoint from) const {
        std::optional<Shown> best;
        for (const Shown& m : marks())
            if (m.kind == kind && (!best || apart(m.at, from) < apart(best->at, from))) best = m;
        return best;
    }
    // Where the player's arrow stands on the map and the way it points.
    bool me(GroundPoint& at, float& heading) const { return window_.maps().playerArrow(at, heading); }
    // The way on: the guide's arrows as laid on the ground, the first corner more than a few
    // metres off; else the beam; else nothing.
    std::optional<GroundPoint> guide(GroundPoint from, float beyond) const {
        for (const WorldPainter::GuideLeg& leg : window_.world().guideLegs()) {
            const GroundPoint end{leg.to.x, leg.to.z};
            if (apart(end, from) > beyond) return end;
        }
        if (window_.world().targetMarked())
            return GroundPoint{window_.world().targetAt().x, window_.world().targetAt().z};
        return std::nullopt;
    }

    // ---- hands -----------------------------------------------------------------------------

    void key(SDL_Keycode key, bool down) {
        if (held_[key] == down) return;
        held_[key] = down;
        windowtest::pushKey(key, down);
    }
    void letGo() {
        for (auto& [k, down] : held_)
            if (down) key(k, false);
    }
    void clickAt(Vec2 canvasPoint) {
        const Vec2 at = window_.toWindow(canvasPoint);
        windowtest::pushMouse(SDL_MOUSEMOTION, at);
        windowtest::pushClick(at);
    }
    // Clicks the button labelled so once it shows; false (and what the screen showed) when it never does.
    bool click(std::string_view label, double within, std::string& problem) {
        const DrawnWidget* shown = nullptr;
        if (!until([&] { return (shown = button(label)) != nullptr; }, within)) {
            problem = "no \"" + std::string(label) + "\" to click; the screen shows" + texts();
            picture("no-" + std::string(label) + "-to-click");
            return false;
        }
        clickAt(middle(*shown));
        frame();
        return true;
    }
    void picture(const std::string& name) {
        window_.draw(engine_);
        EXPECT_EQ(window_.capture(pictures_ / (name + ".png")), "");
        window_.present();
    }

    // ---- walking and fighting on the keys ---------------------------------------------------

    // One frame's keys for walking to `goal`: the arrows turn towards it, W walks once it is near
    // ahead; stuck against something, a step aside.
    void walkToward(GroundPoint goal, bool walk = true) {
        GroundPoint at;
        float heading = 0;
        if (!me(at, heading)) return;
        const float off = wrap(bearingTo(at, goal) - heading);
        key(SDLK_RIGHT, off > 7);
        key(SDLK_LEFT, off < -7);
        const bool forward = walk && std::fabs(off) < 40;
        // Pushing on and getting nowhere: a few steps to the side.
        const double now = engine_.time().time();
        if (forward && now - progressAt_ > 1.2) {
            sideUntil_ = now + 0.6;
            progressAt_ = now;
        }
        if (!forward || apart(at, lastAt_) > 0.5f) {
            lastAt_ = at;
            progressAt_ = now;
        }
        key(SDLK_d, now < sideUntil_);
        key(SDLK_w, forward);
    }
    // Walks by `goal` (asked again each frame) until `done`; false when the time ran out.
    bool walk(const std::function<std::optional<GroundPoint>()>& goal, const std::function<bool()>& done,
              double seconds) {
        const bool reached = until(done, seconds, [&] {
            const auto g = goal();
            if (g) walkToward(*g);
            else letGo();
        });
        letGo();
        frame();
        return reached;
    }
    // Fights what the map shows as enemies, the nearest living one first (a cross over a fighter
    // says it is down), punching with J in reach, until `done`.
    bool fight(const std::function<bool()>& done, double seconds) {
        bool fist = false;
        const bool won = until(done, seconds, [&] {
            GroundPoint at;
            float heading = 0;
            if (!me(at, heading)) return;
            std::vector<Vec3> down;
            window_.fighterBars().crossesAt(down);
            std::optional<Shown> foe;
            for (const Shown& m : marks()) {
                if (m.kind != MarkKind::Fighter) continue;
                bool dead = false;
                for (const Vec3& d : down) dead = dead || apart({d.x, d.z}, m.at) < 0.8f;
                if (!dead && (!foe || apart(m.at, at) < apart(foe->at, at))) foe = m;
            }
            if (!foe) {
                letGo();
                return;
            }
            const float away = apart(foe->at, at);
            const float off = wrap(bearingTo(at, foe->at) - heading);
            walkToward(foe->at, away > 1.1f);
            fist = !fist && away < 1.6f && std::fabs(off) < 20;
            key(SDLK_j, fist);
        });
        letGo();
        frame();
        return won;
    }

    // ---- driving --------------------------------------------------------------------------

    // The car the player sits in, as the map shows it: the vehicle nearest the player's arrow.
    std::optional<Shown> car() const {
        GroundPoint at;
        float heading = 0;
        if (!me(at, heading)) return std::nullopt;
        return nearest(MarkKind::Vehicle, at);
    }
    // The nearest of the cars the window drew (what looks like a car, not a bike or a box), as the
    // map marks it, with the way it faces.
    std::optional<Shown> seenCar(GroundPoint from) const {
        std::optional<GroundPoint> best;
        for (const Vec3& c : window_.world().carsDrawn())
            if (!best || apart({c.x, c.z}, from) < apart(*best, from)) best = GroundPoint{c.x, c.z};
        if (!best) return std::nullopt;
        const auto mark = nearest(MarkKind::Vehicle, *best);
        return mark && apart(mark->at, *best) < 1.0f ? mark : std::nullopt;
    }
    // Walks round to the driver's door of the nearest car in sight until Get In is offered.
    bool walkToTheCar(double seconds) {
        return walk(
            [&]() -> std::optional<GroundPoint> {
                GroundPoint at;
                float heading = 0;
                if (!me(at, heading)) return std::nullopt;
                const auto c = seenCar(at);
                if (!c) return std::nullopt;
                // The driver's door on its left; from the far side, round its back first.
                const GroundPoint door = ahead(c->at, c->heading, 0.6f, -2.4f);
                const GroundPoint behind = ahead(c->at, c->heading, -3.5f, -2.4f);
                const float side = wrap(bearingTo(c->at, at) - c->heading);
                return side > -10 && side < 170 && apart(at, c->at) < 6 ? behind : door;
            },
            [&] { return shows("Get In"); }, seconds);
    }
    // Drives along the guide by the keys: W on, A and D to steer, until `done`.
    bool driveByKeys(const std::function<bool()>& done, double seconds) {
        const bool arrived = until(done, seconds, [&] {
            const auto c = car();
            const auto goal = c ? guide(c->at, 6) : std::nullopt;
            if (!goal) return;
            const float off = wrap(bearingTo(c->at, *goal) - c->heading);
            key(SDLK_w, std::fabs(off) < 70 || frameCount_++ % 3 == 0);
            key(SDLK_d, off > 5);
            key(SDLK_a, off < -5);
        });
        letGo();
        frame();
        return arrived;
    }
    // The same by mouse on the driving screen: Gas once, then the steering buttons as the way bends.
    bool driveByMouse(const std::function<bool()>& done, double seconds, std::string& problem) {
        if (!click("Gas", 3, problem)) return false;
        std::string pressed = "|";
        const bool arrived = until(done, seconds, [&] {
            const auto c = car();
            const auto goal = c ? guide(c->at, 6) : std::nullopt;
            if (!goal) return;
            const float off = wrap(bearingTo(c->at, *goal) - c->heading);
            const std::string want = off > 6 ? ">" : off < -6 ? "<" : "|";
            if (want == pressed) return;
            if (const DrawnWidget* b = button(want)) {
                clickAt(middle(*b));
                pressed = want;
            }
        });
        frame();
        return arrived;
    }

    static Vec2 middle(const DrawnWidget& w) {
        return {w.rect.at.x + w.rect.size.x / 2, w.rect.at.y + w.rect.size.y / 2};
    }

private:
    static constexpr int kStepsPerDraw = 2;
    GameWindow& window_;
    Engine& engine_;
    fs::path pictures_;
    DrawView view_;
    std::map<SDL_Keycode, bool> held_;
    GroundPoint lastAt_;
    double progressAt_ = 0, sideUntil_ = -1;
    unsigned frameCount_ = 0;
};

class PlayByScreen : public ::testing::Test {
protected:
    void SetUp() override {
        GameHostSettings settings;  // a fresh store: the consent not yet given, only level 0 open
        settings.prefs = std::make_shared<MemoryPrefStore>();
        settings.seed = 5;
        opening_ = GameHost::open(settings);
        ASSERT_TRUE(opening_.host) << opening_.contentErrors.str() << opening_.storeRefusal;
        WindowSettings ws;
        ws.audio = false;
        ws.vsync = false;
        windowtest::TestWindow opened = windowtest::openTestWindow(ws);
        if (!opened.skip.empty()) GTEST_SKIP() << opened.skip;
        window_ = std::move(opened.window);
        ASSERT_TRUE(window_) << opened.failure;
        ASSERT_TRUE(opening_.host->start());
        fs::create_directories(folder());
        person_ = std::make_unique<Person>(*window_, engine(), folder());
    }
    void TearDown() override {
        std::error_code ec;
        if (!windowtest::keepPictures()) fs::remove_all(scratch(), ec);
    }
    static fs::path scratch() {
        return fs::temp_directory_path() / ("cellblock-play-by-screen-" + std::to_string(::getpid()));
    }
    static fs::path folder() { return windowtest::pictureFolder(scratch()); }
    Engine& engine() { return opening_.host->engine(); }
    bool in(const char* scene) { return engine().scene().name() == scene; }

    // From the main menu to a level: Play, the shop's Next, the mode and the level panel.
    void startLevel(const char* campaign, int level) {
        Person& p = *person_;
        std::string problem;
        ASSERT_TRUE(p.until([&] { return in("MyMainMenu") || in("MainMenuKOVA"); }, 30)) << engine().scene().name();
        ASSERT_TRUE(p.click("Play", 10, problem)) << problem;
        ASSERT_TRUE(p.click("Next", 20, problem)) << problem;
        ASSERT_TRUE(p.click("Mode 1", 20, problem)) << problem;
        ASSERT_TRUE(p.click(campaign, 5, problem)) << problem;
        const std::string entry = std::to_string(level + 1);
        ASSERT_TRUE(p.click(entry, 5, problem)) << problem;
        ASSERT_TRUE(p.click("Play", 5, problem)) << problem;
        ASSERT_TRUE(p.until([&] { return in(campaign); }, 20)) << "the level's scene after Play";
    }
    // The level's mission text read and confirmed; the objective line stays drawn in play.
    void readTheJob(const char* ok = "Ok") {
        Person& p = *person_;
        std::string problem;
        ASSERT_TRUE(p.until([&] { return p.button(ok) != nullptr; }, 30))
            << "the mission text's " << ok << ";" << p.texts();
        p.wait(3);  // it types itself out
        ASSERT_TRUE(p.click(ok, 2, problem)) << problem;
        p.wait(0.5);
    }
    // Won: the success panel says what it paid; `then` (Next: the next level at once, as the
    // level panel opens a level only once the one after it is won; Home: the menu) goes on.
    void collect(const std::string& name, const char* then) {
        Person& p = *person_;
        std::string problem;
        ASSERT_TRUE(p.until([&] { return !p.line("Paid:").empty(); }, 20)) << name << " was not won;" << p.texts();
        p.picture(name + "-won");
        ASSERT_TRUE(p.click(then, 5, problem)) << problem;
    }

    GameHostOpening opening_;
    std::unique_ptr<GameWindow> window_;
    std::unique_ptr<Person> person_;
};

TEST_F(PlayByScreen, ANewPlayerWinsTheFirstThreeStoryLevelsAndTwoEscapesByWhatTheScreenShows) {
    Person& p = *person_;
    std::string problem;
    ASSERT_TRUE(p.click("Agree", 10, problem)) << problem;

    // Story 0: answer Ray, walk round to the driver's door, get in with F, drive on the keys.
    {
        SCOPED_TRACE("story 0");
        ASSERT_NO_FATAL_FAILURE(startLevel("Story", 0));
        ASSERT_TRUE(p.click("Answer", 10, problem)) << problem;
        ASSERT_NO_FATAL_FAILURE(readTheJob());
        p.picture("story-00-start");
        EXPECT_FALSE(p.line("Uncle Ray needs a driver").empty()) << "the objective stays up;" << p.texts();
        ASSERT_TRUE(p.walkToTheCar(40)) << "no Get In by the car;" << p.texts();
        p.picture("story-00-at-the-car");
        p.key(SDLK_f, true);
        p.frame();
        p.key(SDLK_f, false);
        ASSERT_TRUE(p.until([&] { return p.shows("Gas"); }, 10)) << "the driving screen;" << p.texts();
        p.wait(1);
        p.picture("story-00-driving");
        ASSERT_TRUE(p.driveByKeys([&] { return !p.line("Paid:").empty(); }, 120))
            << "never reached the garage;" << p.texts();
        ASSERT_NO_FATAL_FAILURE(collect("story-00", "Next"));
    }

    // Story 1: to the till the map rings, then the three guards, by the fist.
    {
        SCOPED_TRACE("story 1");
        ASSERT_TRUE(p.until([&] { return in("Story"); }, 20));
        ASSERT_NO_FATAL_FAILURE(readTheJob());
        p.picture("story-01-start");
        EXPECT_FALSE(p.line("The mall closes at nine").empty()) << p.texts();
        GroundPoint at;
        float heading = 0;
        ASSERT_TRUE(p.me(at, heading)) << "the mini map shows the player";
        const auto till = p.nearest(MarkKind::Checkpoint, at);
        ASSERT_TRUE(till) << "the map rings the till";
        const GroundPoint tillAt = till->at;
        const auto atTheTill = [&] {
            GroundPoint a;
            float h = 0;
            return p.me(a, h) && apart(a, tillAt) < 0.9f;
        };
        ASSERT_TRUE(p.walk([&] { return std::optional<GroundPoint>(tillAt); }, atTheTill, 30))
            << "never stood at the till;" << p.texts();
        p.picture("story-01-guards");
        ASSERT_TRUE(p.fight([&] { return p.shows("Kills left: 0") || !p.line("Paid:").empty(); }, 120))
            << p.line("Kills left") << ";" << p.texts();
        p.picture("story-01-fought");
        ASSERT_NO_FATAL_FAILURE(collect("story-01", "Next"));
    }

    // Story 2: by mouse, Get In, Gas and the steering buttons, down the arrows to the docks.
    {
        SCOPED_TRACE("story 2");
        ASSERT_TRUE(p.until([&] { return in("Story"); }, 20));
        ASSERT_NO_FATAL_FAILURE(readTheJob());
        p.picture("story-02-start");
        ASSERT_TRUE(p.walkToTheCar(40)) << "no Get In by the car;" << p.texts();
        ASSERT_TRUE(p.click("Get In", 2, problem)) << problem;
        ASSERT_TRUE(p.until([&] { return p.shows("Gas"); }, 10)) << "the driving screen;" << p.texts();
        p.wait(1);
        ASSERT_TRUE(p.driveByMouse([&] { return !p.line("Paid:").empty(); }, 150, problem))
            << problem << "never reached the docks;" << p.texts();
        ASSERT_NO_FATAL_FAILURE(collect("story-02", "Home"));
    }

    // Escape 0: out of the cell and down the corridor to the laundry door, by the arrows.
    {
        SCOPED_TRACE("escape 0");
        ASSERT_NO_FATAL_FAILURE(startLevel("Escape", 0));
        ASSERT_NO_FATAL_FAILURE(readTheJob("OK"));
        p.picture("escape-0-start");
        EXPECT_FALSE(p.line("Get down the block to the laundry door").empty()) << "the line says where;" << p.texts();
        GroundPoint at;
        float heading = 0;
        ASSERT_TRUE(p.me(at, heading));
        ASSERT_TRUE(p.walk(
            [&]() -> std::optional<GroundPoint> {
                GroundPoint a;
                float h = 0;
                return p.me(a, h) ? p.guide(a, 1.5f) : std::nullopt;
            },
            [&] { return !p.line("Paid:").empty(); }, 90))
            << "the laundry door;" << p.texts();
        ASSERT_NO_FATAL_FAILURE(collect("escape-0", "Next"));
    }

    // Escape 1: lie still in the van.
    {
        SCOPED_TRACE("escape 1");
        ASSERT_TRUE(p.until([&] { return in("Escape"); }, 20));
        ASSERT_NO_FATAL_FAILURE(readTheJob("OK"));
        p.picture("escape-1-start");
        ASSERT_TRUE(p.until([&] { return !p.line("Paid:").empty(); }, 60)) << p.texts();
        ASSERT_NO_FATAL_FAILURE(collect("escape-1", "Home"));
    }
}

}  // namespace
}  // namespace cb
