// A session played in the window through real SDL events and recorded (play --record) is played
// back by `run` to the same trace, byte for byte: the consent, the menus, story level 0 walked
// to the car on the on-screen stick, the car got into with F, driven to the garage and won. A
// recording whose process is killed mid-level is still a script that runs to where it got.
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include "app/GameHost.h"
#include "app/record/SessionRecorder.h"
#include "app/scenario/RefResolver.h"
#include "app/scenario/ScenarioProgram.h"
#include "app/window/GameWindow.h"
#include "app/window/WindowPlay.h"
#include "mission/My_Game_Manager.h"
#include "platform/core/Engine.h"
#include "platform/core/MemoryPrefStore.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/vehicle/VehicleStatus.h"
#include "platform/render/DrawView.h"
#include "tests/app/window/WindowTestSupport.h"
#include "tests/support/ContentFolder.h"
#include "vehicles/RFPSDriverControl.h"

namespace cb {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using windowtest::pushKey;
using windowtest::pushMouse;

// The signed angle from the way the player faces to `to`, on the ground: positive to the right.
float bearing(const Transform& from, Vec3 to) {
    const Vec3 f = from.forward();
    const float way = std::atan2(to.x - from.position().x, to.z - from.position().z);
    float angle = (way - std::atan2(f.x, f.z)) * 57.2957795f;
    while (angle > 180) angle -= 360;
    while (angle < -180) angle += 360;
    return angle;
}

float flatDistance(Vec3 a, Vec3 b) { return std::hypot(a.x - b.x, a.z - b.z); }

// A person at the window: looks at the screen, moves the mouse and presses keys, all as SDL
// events, and lets the window hand them to the engine frame by frame.
class Person {
public:
    Person(GameWindow& window, Engine& engine) : window_(window), engine_(engine), refs_(engine) {}

    // From now on a frame takes as long as it stands for, as the window's pacing holds it.
    void atRealSpeed() { realSpeed_ = true; }
    // One frame: the events waiting are handed over, the engine runs, the window draws.
    bool frame() {
        if (realSpeed_) ::usleep(static_cast<useconds_t>(engine_.settings().frameDelta * 1e6));
        if (!window_.poll(engine_)) return false;
        window_.step(engine_, engine_.settings().frameDelta);
        window_.draw(engine_);
        window_.present();
        return true;
    }
    // Runs frames until `done` holds, at most `seconds` of game frames; false when it never did.
    bool until(const std::function<bool()>& done, double seconds, const std::function<void()>& each = {}) {
        const auto most = static_cast<int>(seconds / engine_.settings().frameDelta);
        for (int i = 0; i < most; ++i) {
            if (done()) return true;
            if (each) each();
            if (!frame()) return false;
        }
        return done();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    SceneObject* object(const std::string& text) {
        std::string error;
        const auto ref = scenario::parseRef(text, error);
        if (!ref) return nullptr;
        const scenario::Found found = refs_.resolve(*ref);
        return found.good() ? scenario::objectOf(found.object) : nullptr;
    }
    bool active(const std::string& text) {
        SceneObject* o = object(text);
        return o && o->activeInHierarchy();
    }
    // Where the widget on that object is drawn, in window pixels; none when it is not drawn.
    std::optional<Vec2> onScreen(const std::string& text) {
        const SceneObject* o = object(text);
        view_.collect(engine_);
        for (const DrawnWidget& w : view_.widgets())
            if (o && w.object == o)
                return window_.toWindow({w.rect.at.x + w.rect.size.x / 2, w.rect.at.y + w.rect.size.y / 2});
        return std::nullopt;
    }
    // Clicks the button once it is drawn; false when it never is.
    bool click(const std::string& text, double within = 15) {
        std::optional<Vec2> at;
        frame();  // seen as the window last drew it
        if (!until([&] { return (at = onScreen(text)).has_value(); }, within)) return false;
        pushMouse(SDL_MOUSEMOTION, *at);
        pushMouse(SDL_MOUSEBUTTONDOWN, *at);
        pushMouse(SDL_MOUSEBUTTONUP, *at);
        frame();
        return true;
    }
    void key(SDL_Keycode key, bool down) {
        if (held_[key] == down) return;
        held_[key] = down;
        pushKey(key, down);
    }
    // Walks to `to` on the on-screen stick, turning with the arrow keys.
    bool walkTo(const std::string& to, float within, double seconds) {
        const Transform& player = object("/Player")->transform();
        const std::optional<Vec2> stick = onScreen("FirstPersonWalker.joystick");
        if (!stick) return false;
        bool down = false;
        const bool reached = until(
            [&] { return flatDistance(player.position(), object(to)->transform().position()) < within; }, seconds,
            [&] {
                const float angle = bearing(player, object(to)->transform().position());
                key(SDLK_RIGHT, angle > 6);
                key(SDLK_LEFT, angle < -6);
                const bool go = std::fabs(angle) < 25;
                if (go && !down) {
                    pushMouse(SDL_MOUSEBUTTONDOWN, *stick);
                    pushMouse(SDL_MOUSEMOTION, {stick->x, stick->y - 60});  // up the screen: forward
                } else if (go) {
                    // A hand is never quite still on the stick.
                    pushMouse(SDL_MOUSEMOTION,
                              {stick->x + static_cast<float>(engine_.time().frameCount() % 3) - 1, stick->y - 60});
                } else if (down) {
                    pushMouse(SDL_MOUSEBUTTONUP, {stick->x, stick->y - 60});
                }
                down = go;
            });
        if (down) pushMouse(SDL_MOUSEBUTTONUP, {stick->x, stick->y - 60});
        key(SDLK_RIGHT, false);
        key(SDLK_LEFT, false);
        frame();
        return reached;
    }
    // Drives the car the player sits in toward `to` on the keys, until `done`.
    bool driveTo(const std::string& to, const std::function<bool()>& done, double seconds) {
        const Transform& car = object("/Car")->transform();
        const bool reached = until(done, seconds, [&] {
            const float angle = bearing(car, object(to)->transform().position());
            key(SDLK_w, true);
            key(SDLK_d, angle > 4);
            key(SDLK_a, angle < -4);
        });
        for (SDL_Keycode k : {SDLK_w, SDLK_a, SDLK_d}) key(k, false);
        frame();
        return reached;
    }

private:
    GameWindow& window_;
    Engine& engine_;
    scenario::RefResolver refs_;
    DrawView view_;
    std::map<SDL_Keycode, bool> held_;
    bool realSpeed_ = false;
};

// What a session reached.
enum class Reached { Nothing, Level, Seated, Won };

// Plays from the consent to story level 0 won, recording into `script` (and `trace`); returns
// how far it got. `mid` is called once the player is on foot in the level.
Reached playAndRecord(const fs::path& script, const fs::path& trace, std::string& problem,
                      const std::function<void()>& mid = {}) {
    GameHostSettings settings;
    settings.prefs = std::make_shared<MemoryPrefStore>();
    settings.seed = 11;
    GameHostOpening opening = GameHost::open(settings);
    if (!opening.host) {
        problem = opening.contentErrors.str();
        return Reached::Nothing;
    }
    Engine& engine = opening.host->engine();
    WindowSettings ws;
    ws.width = 960;
    ws.height = 540;
    ws.audio = false;
    ws.vsync = false;
    auto window = GameWindow::open(ws, problem);
    if (!window) return Reached::Nothing;
    RecordSettings record;
    record.file = script;
    record.seed = settings.seed;
    if ((problem = SessionRecorder::refusal(record)) != "") return Reached::Nothing;
    auto recorder = SessionRecorder::open(engine, record);
    std::ofstream traceOut(trace, std::ios::binary);
    recorder->setTrace(&traceOut);
    if (!opening.host->start() || !recorder->begin(problem)) return Reached::Nothing;
    window->setInputSink(recorder.get());

    Person person(*window, engine);
    Reached reached = Reached::Nothing;
    auto fail = [&](const std::string& what) {
        problem = what + " (scene " + engine.scene().name() + ")";
        return reached;
    };
    if (!person.click("/Canvas/Privacy/Agree")) return fail("the consent's Agree");
    if (!person.until([&] { return engine.scene().name() == "MyMainMenu"; }, 20))
        return fail("the main menu, agree " + std::to_string(engine.prefs().getInt("agree", 0)));
    if (!person.click("/Canvas/Menu_Panel/Play", 5)) return fail("the menu's Play");
    if (!person.click("PlayerSelection.NextButton", 20)) return fail("the shop's Next");
    if (!person.click("ModesSelection.Modes[0]", 20)) return fail("mode 1");
    if (!person.click("ModesSelection.NextButton_onModes")) return fail("the mode's Next");
    if (!person.click("LevelSelection.Levels[0]")) return fail("level 0");
    if (!person.click("LevelSelection.NextButton_On_Levels")) return fail("the level's Play");
    if (!person.until([&] { return engine.scene().name() == "Story"; }, 20)) return fail("the story");
    reached = Reached::Level;
    if (!person.until([&] { return person.active("My_Game_Manager.RingcallPanel"); }, 5)) return fail("the call");
    if (!person.click("/Canvas/RingcallPanel/Answer")) return fail("the call's Answer");
    if (!person.until([&] { return person.active("My_Game_Manager.ObjectivePanel"); }, 15)) return fail("the job");
    person.frames(120);
    if (!person.click("/Canvas/ObjectivePanel/Ok")) return fail("the job's Ok");
    person.frames(10);
    if (mid) {
        mid();
        person.atRealSpeed();
    }
    if (!person.walkTo("/Car/Handle", 0.8f, 30))
        return fail("the walk to the car, " +
                    std::to_string(flatDistance(person.object("/Player")->transform().position(),
                                                person.object("/Car/Handle")->transform().position())) +
                    " m away");
    person.key(SDLK_f, true);
    auto* driver = engine.scene().findFirst<RFPSDriverControl>(true);
    if (!person.until([&] { return driver && driver->gettingOnCar; }, 3)) return fail("getting in");
    person.key(SDLK_f, false);
    auto* status = person.object("/Car")->getComponent<VehicleStatus>();
    if (!person.until([&] { return status->vehicleStatus() == VehicleStatus::kPlayer; }, 10)) return fail("seated");
    reached = Reached::Seated;
    if (!person.driveTo(
            "/Levels/Level 00/Garage", [&] { return person.active("My_Game_Manager.SuccessPanel"); }, 90))
        return fail("the drive to the garage");
    reached = Reached::Won;
    person.frames(30);
    // Ctrl-Q closes the window; the recording is then finished.
    pushKey(SDLK_q, true, KMOD_LCTRL);
    if (window->poll(engine)) return fail("Ctrl-Q closing the window");
    if (!recorder->finish(problem)) return reached;
    traceOut.close();
    return reached;
}

class RecordWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY")) GTEST_SKIP() << "no display server";
    }
    test::ContentFolder scratch_;
};

TEST_F(RecordWindowTest, ASessionWonInTheWindowIsReplayedByRunToTheSameTrace) {
    const fs::path script = scratch_.root() / "won.cbs";
    const fs::path played = scratch_.root() / "played.jsonl";
    std::string problem;
    ASSERT_EQ(playAndRecord(script, played, problem), Reached::Won) << problem;
    const std::string text = readAll(script);
    for (const char* line :
         {"fps 60\n", "seed 11\n", "prefs clear\n", "start Splash\n", "tap /Canvas/Privacy/Agree\n",
          "tap /Canvas/RingcallPanel/Answer\n", "key f down\n", "key f up\n", "key w down\n", "key right down\n",
          "drag up\n", "expect scene Story\n", "expect level 0\n", "expect pref agree 1\n", "expect pref Mission1 1\n",
          "expect active My_Game_Manager.SuccessPanel\n", "expect inactive My_Game_Manager.FailPanel\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
    EXPECT_NE(text.find("\ndrag "), std::string::npos) << "the walk on the stick";
    if (std::getenv("SHOWREC")) std::cout << text;

    ScenarioOptions run;
    run.script = script.string();
    run.trace = scratch_.root() / "replayed.jsonl";
    std::ostringstream out, err;
    ASSERT_EQ(runScenarioFile(run, out, err), 0) << err.str();
    const std::string replayed = readAll(*run.trace);
    EXPECT_EQ(readAll(played), replayed);
    EXPECT_GT(replayed.size(), 1000u);
}

// Under the window's own pacing (real time, fixed steps, several frames a draw or none) the
// recording counts game frames: the keys pressed between draws replay at the frame they came.
TEST_F(RecordWindowTest, ASessionPacedToTheWallClockReplaysFrameForFrame) {
    GameHostSettings settings;
    settings.prefs = std::make_shared<MemoryPrefStore>();
    GameHostOpening opening = GameHost::open(settings);
    ASSERT_TRUE(opening.host) << opening.contentErrors.str();
    Engine& engine = opening.host->engine();
    WindowSettings ws;
    ws.audio = false;
    std::string why;
    auto window = GameWindow::open(ws, why);
    ASSERT_TRUE(window) << why;
    RecordSettings record;
    record.file = scratch_.root() / "paced.cbs";
    ASSERT_EQ(SessionRecorder::refusal(record), "");
    auto recorder = SessionRecorder::open(engine, record);
    std::ostringstream played;
    recorder->setTrace(&played);
    ASSERT_TRUE(opening.host->start());
    ASSERT_TRUE(recorder->begin(why)) << why;
    window->setInputSink(recorder.get());
    PacedPlay play;
    play.seconds = 1.5;
    int draws = 0;
    play.afterDraw = [&] {
        if (++draws % 7 == 0) pushKey(draws % 2 ? SDLK_SPACE : SDLK_j, (draws / 7) % 2 == 1);
    };
    playPaced(*window, engine, play);
    if (const char* dir = std::getenv("CELLBLOCK_SCREENSHOTS")) {  // the window's mark that it records
        window->draw(engine);
        EXPECT_EQ(window->capture(fs::path(dir) / "recording.png"), "");
        window->present();
    }
    ASSERT_TRUE(recorder->finish(why)) << why;
    const std::string text = readAll(record.file);
    EXPECT_NE(text.find("key "), std::string::npos) << text;
    EXPECT_GT(engine.time().frameCount(), 30u) << "a second and a half of game frames";

    ScenarioOptions run;
    run.script = record.file.string();
    run.trace = scratch_.root() / "paced.jsonl";
    std::ostringstream out, err;
    ASSERT_EQ(runScenarioFile(run, out, err), 0) << err.str();
    EXPECT_EQ(played.str(), readAll(*run.trace));
}

// The process is killed (SIGKILL: nothing of its own runs) once the player walks in the level;
// what the file holds is a whole script, and it runs to where the session got.
TEST_F(RecordWindowTest, ARecordingKilledMidLevelIsAScriptAsFarAsItGot) {
    const fs::path script = scratch_.root() / "killed.cbs";
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        std::string problem;
        playAndRecord(script, scratch_.root() / "killed.jsonl", problem, [&] {
            // Mid-level, on foot: the parent is told, and the walk goes on at real speed until
            // the kill.
            const char c = 'm';
            if (::write(ready[1], &c, 1) != 1) ::_exit(3);
        });
        ::_exit(4);  // finished before the kill: the parent fails the test
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1) << "the child reached the level";
    // More than the second a save waits for, while the player walks to the car.
    ::usleep(2500 * 1000);
    ASSERT_EQ(::kill(child, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child was killed, not done: exit " << WEXITSTATUS(status);
    ::close(ready[0]);

    const std::string text = readAll(script);
    const std::size_t ok = text.find("tap /Canvas/ObjectivePanel/Ok\n");
    ASSERT_NE(ok, std::string::npos) << text;
    EXPECT_NE(text.find("\ndrag ", ok), std::string::npos) << "the walk after it was saved";
    EXPECT_EQ(text.find("expect "), std::string::npos) << "no expectations: the session never ended";
    EXPECT_EQ(text.back(), '\n');

    ScenarioOptions run;
    run.script = script.string();
    run.trace = scratch_.root() / "replayed.jsonl";
    std::ostringstream out, err;
    ASSERT_EQ(runScenarioFile(run, out, err), 0) << err.str();
    // The replay stands in the level, where the player walked.
    const std::string trace = readAll(*run.trace);
    EXPECT_NE(trace.find("\"command\":\"tap /Canvas/ObjectivePanel/Ok\""), std::string::npos);
}

}  // namespace
}  // namespace cb
