// Cut scenes from a scene file: start, timed cues, end; stopped early, replayed, paused, refused.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/Camera.h"
#include "platform/timeline/CutScene.h"
#include "platform/timeline/MarkerMover.h"
#include "tests/platform/ui/WidgetScene.h"

namespace cb {
namespace {

using test::Seconds;

// Records what the cut scene's bindings call, with the game time of each call.
class CueRecorder : public Component {
public:
    std::vector<std::pair<std::string, double>> marks;
    void Mark(std::string what) { marks.emplace_back(std::move(what), engine().time().time()); }

    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& m : marks) out.push_back(m.first);
        return out;
    }
    double at(const std::string& what) const {
        for (const auto& m : marks)
            if (m.first == what) return m.second;
        return -1;
    }
};
const bool registered = registerClass<CueRecorder>("CueRecorder", [](auto& c) { c.op("Mark", &CueRecorder::Mark); });

using Names = std::vector<std::string>;

// An opening of 3 s: a guard shown at 0.5 s, the car moved to its second marker at 2 s, and at the
// end the director told and the cut scene hidden. The cues are written out of order on purpose,
// and one lies past the end.
const char* kIntro = R"J([
  {"name": "Director", "components": [{"class": "CueRecorder"}]},
  {"name": "Guard", "active": false, "components": [{"class": "ActiveSwitch"}]},
  {"name": "Car", "components": [{"class": "MarkerMover", "markers": ["/Markers/Gate", "/Markers/Yard"]}]},
  {"name": "Markers", "children": [
    {"name": "Gate", "position": [0, 0, 0]},
    {"name": "Yard", "position": [10, 0, 5], "rotation": [0, 90, 0]}]},
  {"name": "Intro", "active": false, "components": [
    {"class": "ActiveSwitch"},
    {"class": "CutScene", "length": 3,
     "onStart": ["CueRecorder.Mark(\"start\")"],
     "cues": [
       {"at": 2, "do": ["/Car:MarkerMover.MoveTo(1)", "CueRecorder.Mark(\"car\")"]},
       {"at": 0.5, "do": "/Guard:ActiveSwitch.Show"},
       {"at": 0.5, "do": "CueRecorder.Mark(\"guard\")"},
       {"at": 7, "do": "CueRecorder.Mark(\"late\")"},
       {"at": 3, "do": "CueRecorder.Mark(\"last\")"}],
     "onEnd": ["CueRecorder.Mark(\"end\")", "/Intro:ActiveSwitch.Hide"]}]}
])J";

struct Intro {
    LogCapture log;
    test::WidgetScene s{kIntro};
    CueRecorder* director = s.component<CueRecorder>("/Director");
    CutScene* cut = s.component<CutScene>("/Intro");
    SceneObject* intro = s.object("/Intro");
    SceneObject* guard = s.object("/Guard");
    SceneObject* car = s.object("/Car");

    double now() const { return s.engine.time().time(); }
};

constexpr double kFrame = 1.0 / 60.0;

// Ran in the first frame at or past `due` seconds after `started` (game time is a sum of frame
// deltas, so "at" allows for its rounding).
void expectRanAt(double ranAt, double started, double due, const char* what) {
    EXPECT_GE(ranAt - started, due - 1e-9) << what;
    EXPECT_LT(ranAt - started, due + kFrame - 1e-9) << what;
}

TEST(CutScene, PlaysStartThenEachCueAtItsTimeThenEndWhenActivated) {
    Intro t;
    ASSERT_TRUE(t.s.loaded) << t.s.report();
    ASSERT_TRUE(t.cut);
    t.s.run(Seconds{1});
    EXPECT_TRUE(t.director->marks.empty()) << "an inactive cut scene plays nothing";
    EXPECT_FALSE(t.cut->playing());

    const double started = t.now();
    t.intro->setActive(true);
    EXPECT_EQ(t.director->names(), Names{"start"}) << "the start bindings run as it becomes active";
    EXPECT_TRUE(t.cut->playing());
    EXPECT_TRUE(t.log.contains("/Intro: CutScene cue at 7 s is past its length of 3 s and never runs"));

    t.s.run(Seconds{1});
    EXPECT_TRUE(t.guard->activeSelf());
    expectRanAt(t.director->at("guard"), started, 0.5, "guard");
    EXPECT_EQ(t.car->transform().position(), (Vec3{0, 0, 0}));
    EXPECT_NEAR(t.cut->elapsed(), 1.0, 1e-9);

    t.s.run(Seconds{1.5});
    EXPECT_EQ(t.car->transform().position(), (Vec3{10, 0, 5}));
    EXPECT_LT(angleBetween(t.car->transform().rotation(), Quat::euler(0, 90, 0)), 0.01f);
    expectRanAt(t.director->at("car"), started, 2.0, "car");
    EXPECT_TRUE(t.cut->playing());
    EXPECT_FALSE(t.cut->finished());

    t.s.run(Seconds{1});
    EXPECT_EQ(t.director->names(), (Names{"start", "guard", "car", "last", "end"}))
        << "cues in time order, one at the length just before the end, none past it";
    expectRanAt(t.director->at("end"), started, 3.0, "end");
    EXPECT_TRUE(t.cut->finished());
    EXPECT_FALSE(t.cut->playing());
    EXPECT_FALSE(t.intro->activeSelf()) << "its end binding hid it";
    EXPECT_DOUBLE_EQ(t.cut->elapsed(), 3.0);
}

TEST(CutScene, StoppedBeforeItsEndItNeverEndsAndActivatedAgainPlaysFromTheStart) {
    Intro t;
    ASSERT_TRUE(t.s.loaded) << t.s.report();
    t.intro->setActive(true);
    t.s.run(Seconds{1});
    t.intro->setActive(false);
    EXPECT_FALSE(t.cut->playing());
    EXPECT_FALSE(t.cut->finished());
    EXPECT_NEAR(t.cut->elapsed(), 1.0, 1e-9) << "held where it stopped";
    t.s.run(Seconds{5});
    EXPECT_EQ(t.director->names(), (Names{"start", "guard"})) << "no later cue and no end once stopped";

    t.guard->setActive(false);
    const double again = t.now();
    t.intro->setActive(true);
    t.s.run(Seconds{0.25});
    EXPECT_FALSE(t.guard->activeSelf()) << "the replay starts from 0, not from where it stopped";
    t.s.run(Seconds{3});
    EXPECT_EQ(t.director->names(), (Names{"start", "guard", "start", "guard", "car", "last", "end"}));
    expectRanAt(t.director->at("end"), again, 3.0, "end of the replay");
    EXPECT_TRUE(t.cut->finished());
}

TEST(CutScene, APausedGameHoldsTheCutScene) {
    Intro t;
    ASSERT_TRUE(t.s.loaded) << t.s.report();
    t.intro->setActive(true);
    t.s.run(Seconds{0.25});
    t.s.engine.time().setTimeScale(0);
    t.s.run(Seconds{10});
    EXPECT_EQ(t.director->names(), Names{"start"});
    EXPECT_NEAR(t.cut->elapsed(), 0.25, 1e-9);
    t.s.engine.time().setTimeScale(1);
    t.s.run(Seconds{3});
    EXPECT_TRUE(t.cut->finished());
}

TEST(CutScene, SkipEndsItOnceAtOnceAndOnlyWhilePlaying) {
    Intro t;
    ASSERT_TRUE(t.s.loaded) << t.s.report();
    t.cut->Skip();
    EXPECT_TRUE(t.director->marks.empty()) << "an inactive cut scene has nothing to skip";
    EXPECT_FALSE(t.cut->finished());

    t.intro->setActive(true);
    t.s.run(Seconds{1});
    const double skipped = t.now();
    t.cut->Skip();
    EXPECT_EQ(t.director->names(), (Names{"start", "guard", "end"})) << "the end at once, the later cues never";
    expectRanAt(t.director->at("end"), skipped, 0, "end");
    EXPECT_TRUE(t.cut->finished());
    EXPECT_FALSE(t.cut->playing());
    EXPECT_NEAR(t.cut->elapsed(), 1.0, 1e-9) << "held where it was skipped";
    EXPECT_FALSE(t.intro->activeSelf());

    // Shown again without its end hiding it, its own end would be the second end of this run.
    t.cut->onEnd.entries().pop_back();
    t.intro->setActive(true);
    t.s.run(Seconds{0.25});
    t.cut->Skip();
    t.cut->Skip();
    t.s.run(Seconds{5});
    EXPECT_EQ(t.director->names(), (Names{"start", "guard", "end", "start", "end"}))
        << "one end per run, whether skipped twice or left to reach its length";
    EXPECT_EQ(t.car->transform().position(), (Vec3{0, 0, 0})) << "a skipped cue does not run later";
    EXPECT_TRUE(t.intro->activeSelf());

    t.cut->Skip();
    EXPECT_EQ(t.director->names().size(), 5u) << "an ended cut scene skips nothing";
}

TEST(CutScene, ACueMaySkipItsOwnCutScene) {
    test::WidgetScene s(R"J([
      {"name": "Director", "components": [{"class": "CueRecorder"}]},
      {"name": "Short", "active": false, "components": [
        {"class": "CutScene", "length": 4, "onStart": ["CueRecorder.Mark(\"start\")"],
         "cues": [{"at": 1, "do": ["/Short:CutScene.Skip", "CueRecorder.Mark(\"after skip\")"]},
                  {"at": 2, "do": "CueRecorder.Mark(\"late\")"}],
         "onEnd": ["CueRecorder.Mark(\"end\")"]}]}
    ])J");
    ASSERT_TRUE(s.loaded) << s.report();
    auto* director = s.component<CueRecorder>("/Director");
    s.object("/Short")->setActive(true);
    s.run(Seconds{6});
    EXPECT_EQ(director->names(), (Names{"start", "end", "after skip"}))
        << "the cue's own bindings finish; nothing of the timeline after them runs";
    EXPECT_TRUE(s.component<CutScene>("/Short")->finished());
}

TEST(CutScene, OneActiveAtLoadPlaysFromTheLoadAndAnEndThatRestartsItPlaysAgain) {
    // A looping backdrop: its end reactivates it, so it starts over at once.
    test::WidgetScene s(R"J([
      {"name": "Director", "components": [{"class": "CueRecorder"}]},
      {"name": "Loop", "components": [
        {"class": "ActiveSwitch"},
        {"class": "CutScene", "length": 1, "onStart": ["CueRecorder.Mark(\"start\")"],
         "cues": [{"at": 0, "do": "CueRecorder.Mark(\"zero\")"}],
         "onEnd": ["CueRecorder.Mark(\"end\")", "/Loop:ActiveSwitch.Hide", "/Loop:ActiveSwitch.Show"]}]}
    ])J");
    ASSERT_TRUE(s.loaded) << s.report();
    auto* director = s.component<CueRecorder>("/Director");
    EXPECT_EQ(director->names(), (Names{"start", "zero"})) << "a cue at 0 runs with the start";
    s.run(Seconds{2.5});
    EXPECT_EQ(director->names(), (Names{"start", "zero", "end", "start", "zero", "end", "start", "zero"}));
    EXPECT_TRUE(s.component<CutScene>("/Loop")->playing());
}

TEST(CutScene, HoldsThePlayersCameraOffWhileItPlaysAndGivesItBackOnceWhicheverWayItEnds) {
    test::WidgetScene s(R"J([
      {"name": "Eye", "components": [{"class": "Camera"}]},
      {"name": "Scene", "active": false, "components": [
        {"class": "CutScene", "length": 2, "holdsCamera": "/Eye:Camera"}]}
    ])J");
    ASSERT_TRUE(s.loaded) << s.report();
    auto* eye = s.component<Camera>("/Eye");
    SceneObject* scene = s.object("/Scene");
    auto* cut = s.component<CutScene>("/Scene");

    scene->setActive(true);
    EXPECT_FALSE(eye->enabled()) << "off while it plays";
    s.run(Seconds{2.1});
    EXPECT_TRUE(cut->finished());
    EXPECT_TRUE(eye->enabled()) << "on again at its end";

    scene->setActive(false);
    scene->setActive(true);
    cut->Skip();
    EXPECT_TRUE(eye->enabled()) << "on again when skipped";
    scene->setActive(false);
    EXPECT_TRUE(eye->enabled());

    scene->setActive(true);
    scene->setActive(false);
    EXPECT_TRUE(eye->enabled()) << "on again when stopped before its end";

    // A camera that was off when it started is left off: it was never the cut scene's to give.
    eye->setEnabled(false);
    scene->setActive(true);
    s.run(Seconds{2.1});
    EXPECT_FALSE(eye->enabled());
}

TEST(CutScene, MisshapenCuesAreRefusedWithTheirLocation) {
    LogCapture log;
    test::WidgetScene s(R"J([
      {"name": "Cut", "components": [{"class": "CutScene", "length": 2, "cues": [
        {"at": -1, "do": "/Cut:CutScene.Nope"},
        {"do": []},
        {"at": 1},
        {"at": 1, "do": [], "when": 3},
        "at 1"]}]}
    ])J");
    EXPECT_FALSE(s.loaded);
    for (const char* expected : {
             "/objects/0/components/0/cues/0/at: expected seconds, 0 or more, got -1",
             "/objects/0/components/0/cues/0/do: CutScene has no operation \"Nope\"",
             "/objects/0/components/0/cues/1: a cue needs \"at\"",
             "/objects/0/components/0/cues/2: a cue needs \"do\"",
             "/objects/0/components/0/cues/3/when: a cue has only \"at\" and \"do\"",
             "/objects/0/components/0/cues/4: expected a cue",
         })
        EXPECT_TRUE(log.contains(expected)) << expected;
}

// A figure of a cut scene: it walks from where it stands through three marks, its animator
// walking while it goes, while a shot keeps it in frame.
const char* kWalk = R"J([
  {"name": "Marks", "children": [
    {"name": "A", "position": [2, 0, 0]},
    {"name": "B", "position": [2, 0, 4]},
    {"name": "C", "position": [-1, 0, 4], "rotation": [0, 45, 0]}]},
  {"name": "Ray", "components": [
    {"class": "Animator", "controller": "Animators/Door"},
    {"class": "MarkerMover", "markers": "/Marks/*", "speed": 2, "speedParameter": "Speed"}]},
  {"name": "Shot", "position": [0, 3, -6], "components": [
    {"class": "MarkerMover", "markers": ["/Marks/C"], "lookAt": "/Ray", "lookHeight": 1}]},
  {"name": "Scene", "active": false, "components": [
    {"class": "CutScene", "length": 6, "cues": [{"at": 1, "do": "/Ray:MarkerMover.WalkTo(2)"}]}]}
])J";

// The way the object faces, flattened and made a unit vector.
Vec3 facing(const SceneObject& o) {
    Vec3 f = o.transform().forward();
    f.y = 0;
    return f * (1.0f / f.length());
}

TEST(MarkerMover, WalkToGoesThroughEachMarkerAtItsSpeedFacingItsWayAndAnimatesTheWalk) {
    test::WidgetScene s(kWalk);
    ASSERT_TRUE(s.loaded) << s.report();
    SceneObject* ray = s.object("/Ray");
    auto* walker = s.component<MarkerMover>("/Ray");
    auto* animator = s.component<Animator>("/Ray");
    s.object("/Scene")->setActive(true);
    s.run(Seconds{0.5});
    EXPECT_FALSE(walker->walking()) << "nothing moves before its cue";
    EXPECT_EQ(ray->transform().position(), (Vec3{0, 0, 0}));

    // At 2 m/s: A is 2 m off, then B 4 m further and C 3 m beyond: 4.5 s in all, from 1 s.
    s.run(Seconds{1.0});  // 0.5 s of walking: 1 m towards A
    EXPECT_TRUE(walker->walking());
    EXPECT_NEAR(ray->transform().position().x, 1.0f, 0.05f);
    EXPECT_NEAR(facing(*ray).x, 1.0f, 1e-3f) << "facing its way to A";
    EXPECT_FLOAT_EQ(animator->getFloat("Speed"), 2.0f);
    EXPECT_EQ(animator->currentStateName(), "Walk");

    s.run(Seconds{2.0});  // 2.5 s of walking: past A, 3 m up the leg to B
    EXPECT_NEAR(ray->transform().position().x, 2.0f, 1e-4f);
    EXPECT_NEAR(ray->transform().position().z, 3.0f, 0.05f);
    EXPECT_NEAR(facing(*ray).z, 1.0f, 1e-3f) << "turned at A towards B";

    s.run(Seconds{2.2});  // past 4.5 s of walking: arrived at C
    EXPECT_FALSE(walker->walking());
    EXPECT_EQ(ray->transform().position(), (Vec3{-1, 0, 4}));
    EXPECT_NEAR(facing(*ray).x, -1.0f, 1e-3f) << "it keeps the facing of its last leg, not the marker's";
    EXPECT_FLOAT_EQ(animator->getFloat("Speed"), 0.0f);
    s.run(Seconds{0.1});
    EXPECT_EQ(animator->currentStateName(), "Idle") << "standing, it stops walking";

    // The shot looked at the figure the whole way; now it faces where the figure stands.
    const SceneObject* shot = s.object("/Shot");
    const Vec3 want = Vec3{-1, 1, 4} - shot->transform().position();
    EXPECT_GT(dot(shot->transform().forward(), want * (1.0f / want.length())), 0.9999f);

    // Back down the list: from C through B to A, and a jump cancels a walk under way.
    walker->WalkTo(0);
    s.run(Seconds{1.0});
    EXPECT_NEAR(ray->transform().position().z, 4.0f, 1e-4f);
    EXPECT_NEAR(ray->transform().position().x, 1.0f, 0.05f) << "walking back towards B";
    walker->MoveTo(2);
    EXPECT_FALSE(walker->walking());
    EXPECT_FLOAT_EQ(animator->getFloat("Speed"), 0.0f);
    s.run(Seconds{1.0});
    EXPECT_EQ(ray->transform().position(), (Vec3{-1, 0, 4})) << "the jump replaced the walk";

    // A gate slides along its way without turning.
    walker->faceAlong = false;
    const Quat before = ray->transform().rotation();
    walker->WalkTo(1);
    s.run(Seconds{2.0});
    EXPECT_EQ(ray->transform().position(), (Vec3{2, 0, 4}));
    EXPECT_EQ(ray->transform().rotation(), before);
}

TEST(MarkerMover, APausedGameHoldsAWalkAndADisabledMoverStopsIt) {
    test::WidgetScene s(kWalk);
    ASSERT_TRUE(s.loaded) << s.report();
    SceneObject* ray = s.object("/Ray");
    auto* walker = s.component<MarkerMover>("/Ray");
    walker->WalkTo(1);
    s.run(Seconds{0.5});
    const Vec3 held = ray->transform().position();
    s.engine.time().setTimeScale(0);
    s.run(Seconds{3});
    EXPECT_EQ(ray->transform().position(), held);
    s.engine.time().setTimeScale(1);
    walker->setEnabled(false);
    EXPECT_FALSE(walker->walking());
    EXPECT_FLOAT_EQ(s.component<Animator>("/Ray")->getFloat("Speed"), 0.0f);
    s.run(Seconds{3});
    EXPECT_EQ(ray->transform().position(), held);
}

TEST(MarkerMover, AMarkerTheListLacksIsLoggedAndTheObjectStays) {
    LogCapture log;
    test::WidgetScene s(R"J([
      {"name": "Car", "position": [1, 2, 3], "components": [{"class": "MarkerMover", "markers": [null]}]}
    ])J");
    ASSERT_TRUE(s.loaded) << s.report();
    auto* mover = s.component<MarkerMover>("/Car");
    ASSERT_TRUE(mover);
    mover->MoveTo(0);
    mover->MoveTo(4);
    mover->WalkTo(5);
    EXPECT_EQ(s.object("/Car")->transform().position(), (Vec3{1, 2, 3}));
    EXPECT_TRUE(log.contains("/Car: MarkerMover.markers[0] names nothing; step skipped"));
    EXPECT_TRUE(log.contains("/Car: MarkerMover.markers[4] is not in the list; step skipped"));
    EXPECT_TRUE(log.contains("/Car: MarkerMover.markers[5] is not in the list; step skipped"));
    EXPECT_FALSE(mover->walking());
}

}  // namespace
}  // namespace cb
