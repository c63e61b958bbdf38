// `cellblock run` against a small fixture content folder: exit codes and messages, the reference
// forms, commands, time, and a trace that repeats byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <limits>
#include <map>
#include <optional>
#include <span>
#include <sstream>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/GameHost.h"
#include "app/scenario/ScenarioProgram.h"
#include "app/scenario/ScenarioRunner.h"
#include "app/scenario/ScenarioWiring.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/MemoryPrefStore.h"
#include "platform/core/SceneAssembly.h"
#include "platform/physics/Collider.h"
#include "platform/services/Adverts.h"
#include "platform/services/Analytics.h"
#include "tests/support/ContentFolder.h"

namespace cb {
namespace {

// A fixture component with a field of every kind a script reaches, and operations that act on
// the engine the way game code does.
class ScenarioCounter : public Component {
public:
    // Moved by Bump, Add and Roll and by the trigger callbacks, so a script can tell which of them
    // ran by the sum. In the fixture /Boss starts at 5, and several expected totals below build on
    // that: 5, then Add 3 and one Bump, gives 9.
    int count = 0;
    float speed = 1.5f;
    bool armed = false;
    std::string label;
    float fireAfter = 0;  // game seconds after start until `armed` is set
    int presses = 0;      // frames that saw "space" go down
    int held = 0;         // frames that saw a finger held
    int fingerDowns = 0;  // frames that saw a finger go down
    float fingerX = 0;    // where the finger was, across
    // Three entries, so the indexes run from 0 to 2: scores[1] reads 2, while scores[3] must fail
    // with "which has 3". A change of the length here changes the messages the reference tests
    // look for.
    std::vector<int> scores{1, 2, 3};
    // The three reference fields below let a script step from one object to another through a
    // field, by a single reference, by a list entry or straight to a component. An unset one is a
    // case of its own: on /Hidden the target refers to nothing and the expectation must fail with
    // that text.
    Ref<SceneObject> target;
    std::vector<Ref<SceneObject>> doors;
    Ref<ScenarioCounter> partner;

    // With fireAfter at 0 nothing is scheduled and the component stays unarmed. The call is timed
    // in game seconds, not real ones, which is what the frozen-clock test leans on: at time scale
    // 0 it does not come, however many frames pass.
    void onStarted() override {
        if (fireAfter > 0)
            invoke(fireAfter, [this] {
                armed = true;
                // The label goes in front, so the component labelled "boss" writes "boss armed",
                // the text the `expect log` and `until log` tests look for. The log line and the
                // flag appear together, so waiting for one is enough to find the other.
                Log::info(label, " armed");
            });
    }
    void onTick() override {
        // Input is sampled once a frame, so these counters hold frames and not commands. A press
        // is an edge: space held down over two frames adds one to presses. A held finger is a
        // state and adds one for each frame in which it is still down.
        const Input& input = engine().input();
        if (input.keyDown(KeyCode::Space)) ++presses;
        if (input.pointerHeld()) ++held;
        if (input.pointerPressed()) ++fingerDowns;
        fingerX = input.pointerPosition().x;
    }
    // Counts what tagged "Player" comes and goes, as a level's trigger would.
    void onTriggerEnter(Collider& other) override {
        // The tag test is what makes `enter GATE Enemy` leave the count alone while `enter GATE
        // Player` raises it. Entering and leaving must filter alike, or a body that came in
        // uncounted would still be subtracted on its way out.
        if (other.object().compareTag("Player")) ++count;
    }
    void onTriggerExit(Collider& other) override {
        if (other.object().compareTag("Player")) --count;
    }
    void Bump() { ++count; }
    void Add(int n) { count += n; }
    // Draws from the engine's own generator, so the number depends on the run's seed and on how
    // many draws came before it. Tests foretell it with a fresh Random of the same seed and the
    // same range; other bounds here, or an earlier draw in the Arena scene, would break them.
    void Roll() { count = engine().random().range(0, 1000000); }
    void Freeze() { engine().time().setTimeScale(0); }
    // The load is asked for in the middle of a frame and takes effect at its end. Until a frame
    // has run, the old scene is still the one that scripts resolve against. An unknown name ends
    // as a log line, which the log tests use to produce as many lines as they need.
    void LoadScene(std::string name) { engine().scenes().loadScene(name); }
    void SetSpeed(float value) { speed = value; }
    void Report(std::string event) {
        if (auto* analytics = engine().service<Analytics>()) analytics->logEvent(event);
    }
    void Advert() {
        if (auto* adverts = engine().service<Adverts>()) adverts->requestInterstitial();
    }
};

// Registration happens while the namespace's variables are initialised, before a test body runs,
// so that scene files and scripts can name the class. The strings are the names they use: a member
// not listed here cannot be reached by `set`, `expect field` or `call`, and a renamed string
// breaks the fixture files.
const bool registered = registerClass<ScenarioCounter>("ScenarioCounter", [](auto& c) {
    c.field("count", &ScenarioCounter::count);
    c.field("speed", &ScenarioCounter::speed);
    c.field("armed", &ScenarioCounter::armed);
    c.field("label", &ScenarioCounter::label);
    c.field("fireAfter", &ScenarioCounter::fireAfter);
    c.field("presses", &ScenarioCounter::presses);
    c.field("held", &ScenarioCounter::held);
    c.field("fingerDowns", &ScenarioCounter::fingerDowns);
    c.field("fingerX", &ScenarioCounter::fingerX);
    c.field("scores", &ScenarioCounter::scores);
    c.field("target", &ScenarioCounter::target);
    c.field("doors", &ScenarioCounter::doors);
    c.field("partner", &ScenarioCounter::partner);
    // Operations can be called from a script and also be bound to a button or slider in a scene
    // file. Their signatures decide what `call` accepts: Add wants one int, and Bump refuses an
    // argument, both found before the run starts.
    c.op("Bump", &ScenarioCounter::Bump);
    c.op("Add", &ScenarioCounter::Add);
    c.op("Roll", &ScenarioCounter::Roll);
    c.op("Freeze", &ScenarioCounter::Freeze);
    c.op("LoadScene", &ScenarioCounter::LoadScene);
    c.op("SetSpeed", &ScenarioCounter::SetSpeed);
    c.op("Report", &ScenarioCounter::Report);
    c.op("Advert", &ScenarioCounter::Advert);
});

namespace fs = std::filesystem;

// Built from the source folder given at compile time, so the fixtures are found whatever the
// working folder is. One test below changes the working folder while it runs.
fs::path fixtureContent() { return fs::path(CELLBLOCK_SOURCE_DIR) / "tests/app/fixtures/content"; }

// Binary mode keeps the bytes as they are, which the byte-for-byte trace comparison needs. A file
// that cannot be opened gives an empty text, the same as a file with nothing in it, so the result
// alone does not tell the two apart.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct Outcome {
    // Starts at -1, which is none of the exit codes the tests expect (0, 1 and 2), so an outcome
    // that was not filled in cannot pass for a finished run.
    int code = -1;
    std::string out, err;
};

// A few lines played after a scene starts, the exit code they must give and a part of what they
// must write to the error stream.
struct LinesCase {
    const char* lines;
    int code;
    const char* message;
};

class ScenarioRun : public ::testing::Test {
protected:
    void SetUp() override {
        // Uses the registration's result, so a class that failed to register shows up here and not
        // as a puzzling "expected a registered class" from the first script.
        ASSERT_TRUE(registered);
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id too: other checkouts on the machine run the same tests at the same time.
        dir_ = fs::path(::testing::TempDir()) /
               (std::string("cb_scenario_") + info->name() + "_" + std::to_string(::getpid()));
        // Process ids come round again, so a folder left by an earlier run that ended before
        // TearDown may have this very name. Several tests compare the whole listing of the folder
        // and would trip over its files.
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Plays a script the way the command line does, from a file. That file is named walk.cbs,
    // which is why the expected messages start with "walk.cbs:LINE:". The options come by value:
    // the script path is replaced here whatever the caller set, and the fixture content is filled
    // in when no content root was given.
    Outcome run(const std::string& script, ScenarioOptions options = {}) {
        const fs::path file = dir_ / "walk.cbs";
        // The stream is a temporary, so it is flushed and closed at the end of this statement.
        // Keeping it open in a variable could leave the run reading a file whose text has not been
        // written yet.
        std::ofstream(file, std::ios::binary) << script;
        options.script = file.string();
        if (options.contentRoot.empty()) options.contentRoot = fixtureContent();
        std::ostringstream out, err;
        Outcome o;
        o.code = runScenarioFile(options, out, err);
        o.out = out.str();
        o.err = err.str();
        return o;
    }

    // Plays each case on its own after `start SCENE`.
    void expectEach(const char* scene, std::span<const LinesCase> cases) {
        for (const LinesCase& c : cases) {
            Outcome miss = run(std::string("start ") + scene + "\n" + c.lines + "\n");
            EXPECT_EQ(miss.code, c.code) << c.lines << miss.err;
            EXPECT_NE(miss.err.find(c.message), std::string::npos) << c.lines << " gave " << miss.err;
        }
    }

    fs::path dir_;
};

// The code separates two kinds of failure. An expectation that does not hold gives 1, and so does
// a path that finds no object, since objects may come and go during play. A script or scene that
// cannot be used, with an unknown class, field, operation or command or an argument of the wrong
// type, gives 2.
TEST_F(ScenarioRun, ExitCodesAndLocatedMessages) {
    struct Case {
        const char* script;
        int code;
        const char* message;  // part of what goes to the error stream; "" for a pass
    } cases[] = {
        {"start Arena\nexpect field ScenarioCounter.label \"hidden\"\n", 0, ""},
        {"start\nexpect scene Arena\n", 0, ""},  // build index 0 by default
        {"start Arena\nexpect field /Boss:ScenarioCounter.count 6\n", 1,
         "walk.cbs:2: expected field /Boss:ScenarioCounter.count 6, got 5"},
        {"expect scene Arena\n", 1, "walk.cbs:1: expected scene Arena, got scene \"\""},
        {"start Arena\nprefs set Mission1 int 3\nexpect pref Mission1 2\n", 1,
         "walk.cbs:3: expected pref Mission1 2, got int 3"},
        {"start Arena\nexpect pref Mission1 0\n", 1, "expected pref Mission1 0, got no pref \"Mission1\""},
        {"start Arena\nexpect active /World/Nope\n", 1,
         "walk.cbs:2: expected active /World/Nope, got no child \"Nope\" of /World"},
        {"start Arena\nexpect active Nope\n", 2, "walk.cbs:2: expected a registered class, got \"Nope\""},
        {"start Arena\nset ScenarioCounter.nope 1\n", 2,
         "walk.cbs:2: expected a field of ScenarioCounter, got \"nope\""},
        {"start Arena\ncall ScenarioCounter.Nope\n", 2,
         "walk.cbs:2: expected an operation of ScenarioCounter, got \"Nope\""},
        {"start Arena\nfly away\n", 2, "walk.cbs:2: unknown command \"fly\""},
        {"start Nowhere\n", 2, "walk.cbs:1: expected a scene of the build list, got \"Nowhere\""},
        {"start Broken\n", 2,
         "walk.cbs:1: expected a usable scene \"Broken\", got 1 problem\n  scenes/Broken.json: "
         "/objects/0/components/0"},
        {"start Arena\nset ScenarioCounter.armed \"yes\"\n", 2,
         "walk.cbs:2: expected true or false for ScenarioCounter.armed, got \"yes\""},
        {"start Arena\ncall /Boss:ScenarioCounter.Add\n", 2, "walk.cbs:2: expected an int argument for Add, got none"},
        {"start Arena\ncall /Boss:ScenarioCounter.Bump 1\n", 2,
         "walk.cbs:2: expected Bump without an argument, got \"1\""},
        {"start Arena\nexpect field /Boss:ScenarioCounter.scores 1\n", 2,
         "expected an entry [i] of the list ScenarioCounter.scores"},
        {"start Arena\nexpect field /Boss:ScenarioCounter.target 1\n", 2, "expected an int, float, bool or text field"},
        {"start Arena\nexpect field /Boss.count 1\n", 2,
         "expected a field (Type.field or Type.field[i]), got \"/Boss.count\""},
    };
    for (const auto& c : cases) {
        Outcome o = run(c.script);
        EXPECT_EQ(o.code, c.code) << c.script << o.err;
        if (c.code == 0) {
            EXPECT_EQ(o.err, "") << c.script;
            EXPECT_NE(o.out.find("walk.cbs: passed"), std::string::npos) << o.out;
        } else {
            EXPECT_NE(o.err.find(c.message), std::string::npos) << c.script << "gave:\n" << o.err;
        }
    }
}

// Scripts are checked to the end before the first frame, so a mistake on the last line costs no
// play time and leaves no half-played run behind. The trace file is asked for so that the test can
// see that no command was recorded.
TEST_F(ScenarioRun, UnusableScriptsAndContentStopBeforeAnythingRuns) {
    ScenarioOptions options;
    options.trace = dir_ / "trace.jsonl";
    // An unknown operation on the last line is found before the first frame is run.
    Outcome o = run("start Arena\nframes 5\ntap-op Nope.Go\n", options);
    EXPECT_EQ(o.code, 2);
    EXPECT_NE(o.err.find("walk.cbs:3: expected a registered class, got \"Nope\""), std::string::npos) << o.err;
    EXPECT_EQ(readFile(*options.trace), "");

    // Both bad lines must be reported from one run: the check goes on after the first mistake, so
    // a script's author does not have to mend and rerun line by line.
    Outcome bad = run("start Arena\nframes x\nfly\n");
    EXPECT_EQ(bad.code, 2);
    EXPECT_NE(bad.err.find("walk.cbs:2: "), std::string::npos) << bad.err;
    EXPECT_NE(bad.err.find("walk.cbs:3: "), std::string::npos) << bad.err;

    ScenarioOptions noContent;
    noContent.contentRoot = dir_ / "no content here";
    Outcome content = run("start\n", noContent);
    EXPECT_EQ(content.code, 2);
    EXPECT_NE(content.err.find("build.json"), std::string::npos) << content.err;

    // Calls the program function directly, because run() would write a script file and put its
    // path in place of the missing one.
    ScenarioOptions noScript;
    std::ostringstream out, err;
    noScript.script = (dir_ / "missing.cbs").string();
    noScript.contentRoot = fixtureContent();
    EXPECT_EQ(runScenarioFile(noScript, out, err), 2);
    EXPECT_NE(err.str().find("missing.cbs: cannot read the script"), std::string::npos) << err.str();
}

// Children are numbered from 0: /World has three, so #2 is the last of them and #7 is refused.
// Numbers compare with a small tolerance: a speed of 1.5 matches 1.50009, off by 0.00009, but not
// 1.5002, off by 0.0002. A position takes its own tolerance last: 1.05 for 1 holds with 0.1 and
// fails without it.
TEST_F(ScenarioRun, ReferencesResolveAsTheTableSays) {
    Outcome o = run(R"(start Arena
# the first of a class in file order, active or not; the object carrying it where one is meant
expect field ScenarioCounter.label "hidden"
expect inactive ScenarioCounter
expect active /World
expect position /World/Crate 1 2 3
expect position /World/#2 1 2 3
expect position /World/Crate/Lid 1 3 3
# what a field refers to, and steps from there
expect position /Boss:ScenarioCounter.target 1 2 3
expect position /Boss:ScenarioCounter.target/#0 1 3 3
expect position /Boss:ScenarioCounter.target/Lid 1 3 3
expect field /Boss:ScenarioCounter.partner.label "gate"
expect field /World/Gate:ScenarioCounter.label "gate"
expect active /Boss:ScenarioCounter.doors[0]
expect inactive /Boss:ScenarioCounter.doors[1]
expect field /Boss:ScenarioCounter.scores[1] 2
expect field /Boss:ScenarioCounter.speed 1.50009
expect field /Boss:ScenarioCounter.armed false
expect enabled /Boss:ScenarioCounter
expect enabled /Boss
expect position /World/Crate 1.05 2 3 0.1
)");
    EXPECT_EQ(o.code, 0) << o.err;

    struct Case {
        const char* line;
        int code;
        const char* got;
    } misses[] = {
        {"expect active /Nowhere", 1, "got no root object \"Nowhere\" in the scene \"Arena\""},
        {"expect active /World/#7", 1, "got no child #7 of /World, which has 3"},
        {"expect active /World/Crate:ScenarioCounter", 1, "got no ScenarioCounter on /World/Crate"},
        {"expect active /Boss:ScenarioCounter.doors[4]", 1, "got no entry 4 in ScenarioCounter.doors, which has 2"},
        {"expect active ScenarioCounter.target", 1, "got ScenarioCounter.target on /Hidden refers to nothing"},
        {"expect field /Boss:ScenarioCounter.speed 1.5002", 1, "got 1.5"},
        {"expect field /Boss:ScenarioCounter.scores[3] 1", 1, "got no entry 3 in ScenarioCounter.scores, which has 3"},
        {"expect position /World/Crate 1.05 2 3", 1, "got (1, 2, 3)"},
        {"expect enabled /World", 2, "expected a component (say REF:Type), got the object /World with 0 components"},
        {"expect active /Boss:ScenarioCounter.count", 2,
         "expected a reference in ScenarioCounter.count, got a field of type int"},
    };
    for (const auto& m : misses) {
        Outcome miss = run(std::string("start Arena\n") + m.line + "\n");
        EXPECT_EQ(miss.code, m.code) << m.line << miss.err;
        EXPECT_NE(miss.err.find(m.got), std::string::npos) << m.line << " gave " << miss.err;
    }
}

// The bare class name reaches the first counter of the scene, so setting it to 4 leaves /Boss at
// its 5, which Add 3 and Bump bring to 9. Moving the crate carries its lid along, still 1 above.
// The finger is held for 2 + 1 frames, hence held 3; the last `drag 5 5` and `drag up` fall within
// one frame, which still counts as a second press down but not as a held frame.
TEST_F(ScenarioRun, CommandsChangeFieldsObjectsInputPrefsAndTheLevel) {
    Outcome o = run(R"(start Arena
set ScenarioCounter.count 4
expect field ScenarioCounter.count 4
set /Boss:ScenarioCounter.scores[2] 9
expect field /Boss:ScenarioCounter.scores[2] 9
set /Boss:ScenarioCounter.speed 2
expect field /Boss:ScenarioCounter.speed 2.0
set /Boss:ScenarioCounter.label "two words"
expect field /Boss:ScenarioCounter.label "two words"
call /Boss:ScenarioCounter.Add 3
call /Boss.Bump
expect field /Boss:ScenarioCounter.count 9
move /World/Crate 4 5 6
expect position /World/Crate/Lid 4 6 6
key space down
frames 2
key space up
frames 1
expect field /Boss:ScenarioCounter.presses 1
drag 10 20
frames 2
drag 30.5 40
frames 1
expect field /Boss:ScenarioCounter.fingerX 30.5
drag up
frames 3
drag 5 5
drag up
frames 1
expect field /Boss:ScenarioCounter.held 3
expect field /Boss:ScenarioCounter.fingerDowns 2
prefs set Mission1 int 3
prefs set music float 0.5
expect pref Mission1 3
expect pref music 0.5
prefs clear
expect no-pref Mission1
expect level 0
level 7
expect level 7
)");
    EXPECT_EQ(o.code, 0) << o.err;
    // Every run is an application start: the level index begins at 0 again.
    EXPECT_EQ(run("expect level 0\n").code, 0);
}

// Presses go through the widgets' own bindings, so effects add up along the script. Play bumps the
// counter and reports an event, and the second press by `tap-op` brings both to 2. The shop button
// adds 10 once it is made interactable, which gives 12. `forget` clears the recorded events and
// adverts but leaves the component's fields alone, or that last sum would not come out.
TEST_F(ScenarioRun, WidgetsAreReadAndPressedAsAPlayerWould) {
    Outcome o = run(R"(start Menu
expect text /Canvas/Title "Main Menu"
expect text Text "Main Menu"
expect fill /Canvas/Bar 0.25
expect value /Canvas/Music 1
expect interactable /Canvas/Play
expect not-interactable /Canvas/Shop
expect volume /Speaker 0.5
expect param /Hero Speed 0
expect param /Hero Wave false
call /Hero:Animator.setTrigger "Wave"
expect param /Hero Wave true
expect no-event Play
tap /Canvas/Play
expect field ScenarioCounter.count 1
expect event Play
expect event Play 1
# the hidden button is bound to Bump too, but only an active one counts
tap-op ScenarioCounter.Bump
expect field ScenarioCounter.count 2
expect event Play 2
slide /Canvas/Music 0.4
expect value /Canvas/Music 0.4
expect field ScenarioCounter.speed 0.4
tap /Canvas/Twin
expect interstitials 1
forget
expect interstitials 0
expect no-event Play
set /Canvas/Shop:Button.interactable true
tap /Canvas/Shop
expect field ScenarioCounter.count 12
)");
    EXPECT_EQ(o.code, 0) << o.err;

    // These start from a fresh Menu scene, so nothing pressed in the script above counts here:
    // `expect event Play` finds 0 events. A `tap-op` must match exactly one active, interactable
    // button; the two Twin buttons make Advert ambiguous, and the message lists both.
    const LinesCase cases[] = {
        {"tap /Canvas/Shop", 1, "expected a tappable button at /Canvas/Shop, got /Canvas/Shop, not interactable"},
        {"tap /Canvas/Hidden", 1, "expected a tappable button at /Canvas/Hidden, got /Canvas/Hidden, inactive"},
        {"tap /Canvas/Title", 1, "expected a button to tap at /Canvas/Title, got no Button on /Canvas/Title"},
        {"tap-op ScenarioCounter.Advert", 1,
         "expected one active interactable button bound to ScenarioCounter.Advert, got 2: /Canvas/Twin /Canvas/Twin2"},
        {"tap-op ScenarioCounter.Add", 1, "bound to ScenarioCounter.Add, got none"},
        {"expect text /Canvas/Title \"Main\"", 1, "expected text /Canvas/Title \"Main\", got \"Main Menu\""},
        {"expect fill /Canvas/Bar 1", 1, "got 0.25"},
        {"expect param /Hero Nope 1", 1, "got no parameter \"Nope\""},
        {"expect event Play", 1, "expected event Play, got 0 events"},
        {"expect interstitials 1", 1, "expected interstitials 1, got 0"},
        {"enter /Canvas/Play Player", 2, "/Canvas/Play has no collider"},
    };
    expectEach("Menu", cases);
}

// `enter` and `exit` only set the bodies up; the trigger callbacks come from the physics step.
// That is why the count is still 0 right after `enter` and is read again after two frames. The
// Enemy passes through the same trigger without changing it, and the Player's exit takes the count
// back to 0.
TEST_F(ScenarioRun, EnterAndExitGoThroughTheRealPhysicsStep) {
    Outcome o = run(R"(start Arena
enter /World/Gate Player
expect field /World/Gate:ScenarioCounter.count 0
frames 2
expect field /World/Gate:ScenarioCounter.count 1
enter /World/Gate Enemy
frames 2
expect field /World/Gate:ScenarioCounter.count 1
exit /World/Gate Player
frames 2
expect field /World/Gate:ScenarioCounter.count 0
)");
    EXPECT_EQ(o.code, 0) << o.err;
}

TEST_F(ScenarioRun, WaitsAndConditionsRunOnTheRunsClock) {
    Outcome armed = run(R"(start Arena
wait 0.3
expect field /Boss:ScenarioCounter.armed false
until field /Boss:ScenarioCounter.armed true within 1
expect log "boss armed"
forget
until log "boss armed" within 0.5
)");
    // The failure is the intended end of the script. The component arms once, so after `forget`
    // has dropped its log line no other one comes, and the second wait runs out its 0.5 s with 0
    // lines to show.
    EXPECT_EQ(armed.code, 1);
    EXPECT_NE(armed.err.find("walk.cbs:7: expected log \"boss armed\" within 0.5 s, got none among 0 log lines"),
              std::string::npos)
        << armed.err;

    // Game time stands still at time scale 0, so a game-time call never comes; the limit is real time.
    ScenarioOptions options;
    options.trace = dir_ / "frozen.jsonl";
    Outcome frozen =
        run("start Arena\ncall ScenarioCounter.Freeze\nexpect timescale 0\nuntil field /Boss:ScenarioCounter.armed "
            "true within 2\n",
            options);
    // The wait has to end although game time stands still. If the limit were counted in game
    // seconds, this script would not finish.
    EXPECT_EQ(frozen.code, 1);
    EXPECT_NE(frozen.err.find("walk.cbs:4: expected field /Boss:ScenarioCounter.armed true within 2 s, got false"),
              std::string::npos)
        << frozen.err;
    // The two clocks part here: 2 s of real time at 60 frames a second is 120 frames, and the
    // game's time is still 0 after them. Quotes and field order matter, since the trace line is
    // compared as text.
    EXPECT_NE(readFile(*options.trace)
                  .find("\"line\":4,\"command\":\"until field /Boss:ScenarioCounter.armed true within "
                        "2\",\"frame\":120,\"time\":0.000000,\"realTime\":2.000000,\"result\":\"failed\""),
              std::string::npos)
        << readFile(*options.trace);

    // A scene load takes effect at the end of the frame; until then its objects do not resolve.
    options.trace = dir_ / "load.jsonl";
    Outcome load = run(R"(start Arena
call /Boss:ScenarioCounter.LoadScene "Second"
expect scene Arena
until field /Exit:ScenarioCounter.label "exit" within 1
expect scene Second
)",
                       options);
    EXPECT_EQ(load.code, 0) << load.err;
    EXPECT_NE(readFile(*options.trace)
                  .find("\"line\":4,\"command\":\"until field /Exit:ScenarioCounter.label \\\"exit\\\" within "
                        "1\",\"frame\":1,"),
              std::string::npos)
        << readFile(*options.trace);
}

TEST_F(ScenarioRun, TheSameScriptAndSeedGiveTheSameTraceByteForByte) {
    // The last line cannot hold, since a roll starts from 0 and -1 lies below it. The run
    // therefore fails on purpose and its message puts the rolled number into the trace, where a
    // difference between generators would show.
    const std::string script = R"(start Arena   # seeded below
call /Boss:ScenarioCounter.Roll
frames 7
wait 0.5
until field /Boss:ScenarioCounter.armed true
expect field /Boss:ScenarioCounter.count -1
)";
    // Each call writes a trace of its own name, so the second does not replace the first before
    // they are compared. The rate is set to 30 to show that the option, and not the default of 60,
    // decides the frame times below.
    auto traceOf = [&](std::uint64_t seed, const char* name) {
        ScenarioOptions options;
        options.seed = seed;
        options.fps = 30;
        options.trace = dir_ / name;
        Outcome o = run(script, options);
        EXPECT_EQ(o.code, 1) << o.err;
        return readFile(*options.trace);
    };
    const std::string first = traceOf(11, "a.jsonl");
    const std::string second = traceOf(11, "b.jsonl");
    EXPECT_EQ(first, second);
    // Searching backwards from position 0 can match only at the start of the text, so this asks
    // whether the trace begins with these two lines. The first line pins down the exact form of an
    // entry, down to the six decimals of the times.
    EXPECT_EQ(first.rfind("{\"line\":1,\"command\":\"start "
                          "Arena\",\"frame\":0,\"time\":0.000000,\"realTime\":0.000000,\"result\":\"ok\"}\n"
                          "{\"line\":2,\"command\":\"call /Boss:ScenarioCounter.Roll\",\"frame\":0,",
                          0),
              0u)
        << first;
    // Seven frames at 30 a second end at 7 / 30 = 0.233333 s. The wait of 0.5 s that follows is 15
    // more frames, so its entry stands at frame 22.
    EXPECT_NE(first.find("\"line\":3,\"command\":\"frames 7\",\"frame\":7,\"time\":0.233333,\"realTime\":0.233333,"),
              std::string::npos)
        << first;
    EXPECT_NE(first.find("\"line\":4,\"command\":\"wait 0.5\",\"frame\":22,"), std::string::npos) << first;
    Random roll(11);
    const std::string got = "got " + std::to_string(roll.range(0, 1000000));
    EXPECT_NE(first.find("\"result\":\"failed\",\"message\":\"expected field /Boss:ScenarioCounter.count -1, " + got +
                         "\"}\n"),
              std::string::npos)
        << first;
    // One line for each of the script's six commands, the failed one included. The comment behind
    // `start` adds no entry.
    EXPECT_EQ(std::count(first.begin(), first.end(), '\n'), 6);

    // The `seed` command reseeds the same generator.
    Random reseeded(5);
    Outcome seeded =
        run("start Arena\nseed 5\ncall /Boss:ScenarioCounter.Roll\nexpect field /Boss:ScenarioCounter.count " +
            std::to_string(reseeded.range(0, 1000000)) + "\n");
    EXPECT_EQ(seeded.code, 0) << seeded.err;
}

TEST_F(ScenarioRun, APrefsFileIsUsedAndKeptWhileTheDefaultStoreIsFreshEachRun) {
    ScenarioOptions options;
    options.prefs = dir_ / "prefs.sqlite";
    // Two separate runs share nothing but the file, so the second can read 120 only if the first
    // saved it. The third run names no file and must find no such preference, which shows that the
    // default store does not pick up what the others left.
    EXPECT_EQ(run("prefs set Total_Currency int 120\n", options).code, 0);
    Outcome again = run("expect pref Total_Currency 120\n", options);
    EXPECT_EQ(again.code, 0) << again.err;
    Outcome fresh = run("expect no-pref Total_Currency\n");
    EXPECT_EQ(fresh.code, 0) << fresh.err;
}

// Every name in the folder with its bytes (links as where they lead).
std::map<std::string, std::string> listing(const fs::path& folder) {
    // Keyed by name, so two listings compare equal whatever order the folder's entries are given
    // in. Folders below the top are noted but not entered, so a change inside one would not be
    // seen.
    std::map<std::string, std::string> items;
    for (const auto& item : fs::directory_iterator(folder)) {
        // Looks at the entry itself and not at what it points to. With a plain status a link would
        // be read as its target's file, and a link replaced by a copy of that file would look
        // unchanged.
        const auto status = item.symlink_status();
        items[item.path().filename().string()] = fs::is_symlink(status) ? "-> " + fs::read_symlink(item.path()).string()
                                                 : fs::is_regular_file(status) ? readFile(item.path())
                                                                               : "(folder)";
    }
    return items;
}

// Writing the trace over the script or the preference store would destroy what the run reads. The
// refusal has to see through links, both a relative and an absolute one, and has to cover the
// files that stand beside the store as well as the store itself.
TEST_F(ScenarioRun, ATracePathNamingAFileTheRunUsesIsRefusedAndNothingIsTouched) {
    ScenarioOptions options;
    options.prefs = dir_ / "prefs.sqlite";
    ASSERT_EQ(run("prefs set Total_Currency int 120\n", options).code, 0);
    fs::create_symlink("walk.cbs", dir_ / "script-link");
    fs::create_symlink(dir_ / "prefs.sqlite", dir_ / "store-link");
    fs::create_directory(dir_ / "traces");
    // Would set the stored 120 to 0 if it ran. The last check of the test reads 120 again, so a
    // run that was refused late, after playing its commands, is caught too.
    const char* const script = "prefs set Total_Currency int 0\nframes 1\n";
    std::ofstream(dir_ / "walk.cbs", std::ios::binary) << script;  // as run() writes it
    struct Case {
        const char* trace;
        const char* why;
    } cases[] = {
        {"walk.cbs", "which the run uses"},         {"prefs.sqlite", "which the run uses"},
        {"prefs.sqlite-wal", "which the run uses"}, {"prefs.sqlite.lock", "which the run uses"},
        {"script-link", "which the run uses"},      {"store-link", "which the run uses"},
        {"traces", "not a regular file"},
    };
    // Taken after the script, the links and the folder are in place. run() then writes the same
    // script text again, so an unchanged folder gives the same listing after each refused run.
    const auto before = listing(dir_);
    for (const Case& c : cases) {
        options.trace = dir_ / c.trace;
        Outcome o = run(script, options);
        EXPECT_EQ(o.code, 2) << c.trace;
        EXPECT_NE(o.err.find("the trace file \"" + options.trace->string() + "\" is refused"), std::string::npos)
            << o.err;
        EXPECT_NE(o.err.find(c.why), std::string::npos) << o.err;
        EXPECT_EQ(listing(dir_), before) << c.trace;
    }
    // The last trace path is still one that is refused, so it is dropped before the store is read
    // in an ordinary run.
    options.trace.reset();
    EXPECT_EQ(run("expect pref Total_Currency 120\n", options).code, 0) << "the store kept its value";
}

TEST_F(ScenarioRun, TheTraceReplacesAnOldOneWholeThroughALinkAndLeavesNoSideFile) {
    // The traces get a folder apart from the script, so the counts of files below are counts of
    // traces and of what writing them left behind.
    fs::create_directory(dir_ / "out");
    std::ofstream(dir_ / "out" / "trace.jsonl") << "an old trace\n";
    fs::create_symlink(dir_ / "out" / "trace.jsonl", dir_ / "latest.jsonl");
    ScenarioOptions options;
    options.trace = dir_ / "latest.jsonl";
    Outcome o = run("frames 2\n", options);
    ASSERT_EQ(o.code, 0) << o.err;
    // The new trace goes into the file the link leads to. Replacing the link itself by a regular
    // file would leave the old trace in the out folder and cut the connection between the two.
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir_ / "latest.jsonl")));
    EXPECT_EQ(readFile(dir_ / "out" / "trace.jsonl").rfind("{\"line\":1,\"command\":\"frames 2\"", 0), 0u);
    EXPECT_EQ(listing(dir_ / "out").size(), 1u) << "no side file left";

    // A failed run leaves its trace too.
    options.trace = dir_ / "out" / "failed.jsonl";
    EXPECT_EQ(run("frames 1\nexpect pref agree 1\n", options).code, 1);
    EXPECT_NE(readFile(*options.trace).find("\"result\":\"failed\""), std::string::npos);
    // The finished trace from before and the failed run's own make two. A third name would be a
    // side file left by the failure path.
    EXPECT_EQ(listing(dir_ / "out").size(), 2u);
}

// The real program, stopped by each signal that ends it while it writes its trace: the old trace
// stays whole and no side file is left.
TEST_F(ScenarioRun, ARunStoppedByASignalLeavesNoSideFileOfItsTrace) {
    // Far more play than the test has time for: at 60 frames a second one of these waits is 86400
    // x 60 = 5184000 frames, and there are 200 of them. The run is thus still going, with its
    // trace unfinished, when the signal arrives. A single longer wait is not possible, as 86400 s
    // is the limit for one.
    std::string script = "start\n";
    for (int i = 0; i < 200; ++i) script += "wait 86400\n";
    std::ofstream(dir_ / "long.cbs", std::ios::binary) << script;
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::ofstream(dir_ / "t.jsonl", std::ios::binary) << "an old trace\n";
        // The argument list below holds bare pointers into these strings, so they have to live
        // until the child has been spawned. Temporaries inside the list would be gone before then.
        const std::string program = CELLBLOCK_PROGRAM, scriptPath = (dir_ / "long.cbs").string(),
                          tracePath = (dir_ / "t.jsonl").string();
        // posix_spawn takes pointers to non-const characters but does not write through them,
        // hence the casts. The null pointer at the end marks the end of the list and must stay
        // last.
        std::vector<char*> argv = {const_cast<char*>(program.c_str()),    const_cast<char*>("run"),
                                   const_cast<char*>(scriptPath.c_str()), const_cast<char*>("--trace"),
                                   const_cast<char*>(tracePath.c_str()),  nullptr};
        // The child starts with the default action for every signal, whatever this process has.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t defaults;
        sigfillset(&defaults);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        // A blocked signal stays blocked in a spawned program, just as an ignored one stays
        // ignored, as under nohup. The empty mask makes sure that the signal sent below is
        // delivered.
        sigset_t none;
        sigemptyset(&none);
        posix_spawnattr_setsigmask(&attributes, &none);
        // The set of default signals and the mask are used only if these flags name them. Without
        // the flags both settings above would be passed along and have no effect.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        // The child's output goes nowhere, so it does not mix with the test's own report.
        posix_spawn_file_actions_addopen(&files, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, 2, "/dev/null", O_WRONLY, 0);
        pid_t child = 0;
        ASSERT_EQ(posix_spawn(&child, program.c_str(), &files, &attributes, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&files);
        posix_spawnattr_destroy(&attributes);

        // Once the side file is there, the run is writing.
        bool writing = false;
        // At most 1000 tries of 10 ms, about 10 s, and no wait at all once the file is seen. A
        // signal sent before the side file exists would test nothing, since there would be nothing
        // to clean up.
        for (int tries = 0; tries < 1000 && !writing; ++tries) {
            // The dot at the end of the prefix matters: the old trace is named t.jsonl and must
            // not be taken for the side file, whose name goes on after the dot.
            for (const auto& [name, bytes] : listing(dir_)) writing = writing || name.starts_with("t.jsonl.");
            if (!writing) ::usleep(10000);
        }
        // Does not leave the test on failure: the child is still running and has to be stopped and
        // waited for below.
        EXPECT_TRUE(writing) << "no side file appeared";
        ::kill(child, signal);
        int status = 0;
        pid_t ended = 0;
        for (int tries = 0; tries < 1000 && ended == 0; ++tries) {
            // Polls without blocking, again for about 10 s, so a run that ignores the signal fails
            // this test and does not hang it. Zero means the child has not ended yet.
            ended = ::waitpid(child, &status, WNOHANG);
            if (ended == 0) ::usleep(10000);
        }
        // A child that outlived the wait is killed outright and waited for, so that neither a
        // running program nor a zombie remains when the next signal's turn writes to the same
        // files.
        if (ended == 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "signal " << signal << " did not end the run";
        }
        // The child has to die of the signal itself. A program that catches it, tidies up and then
        // exits with a code is not reported as signalled, and a shell or script that started it
        // could not tell that it was interrupted.
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal << ", status " << status;
        // The script and the old trace, byte for byte, and nothing else. No walk.cbs is expected,
        // because this test starts the program itself and does not go through run().
        const std::map<std::string, std::string> left = {{"long.cbs", script}, {"t.jsonl", "an old trace\n"}};
        EXPECT_EQ(listing(dir_), left) << "signal " << signal;
    }
}

TEST_F(ScenarioRun, AStorePathThatCannotBeAStoreIsRefusedAndNothingIsLeftBehind) {
    fs::create_directory(dir_ / "Docs");
    std::ofstream(dir_ / "notes.txt") << "a note";
    struct Case {
        const char* prefs;
        const char* why;
    } cases[] = {
        {"", "path is empty"},
        {"Docs", "it is a folder"},
        {"notes.txt", "not a Cellblock preference store"},
    };
    // The working folder belongs to the whole test process, so it is kept here and put back at the
    // end. The checks in the loop do not leave the test on failure, which lets the line that
    // restores it run.
    const fs::path working = fs::current_path();
    fs::current_path(dir_);  // where an empty path would have put a file
    const auto before = listing(dir_);
    for (const Case& c : cases) {
        ScenarioOptions options;
        options.prefs = c.prefs;
        Outcome o = run("prefs set agree int 1\n", options);
        EXPECT_EQ(o.code, 2) << c.prefs;
        EXPECT_NE(o.err.find(c.why), std::string::npos) << o.err;
        auto after = listing(dir_);
        // run() writes walk.cbs, which was not there when the first listing was taken. It is left
        // out on both sides so that whatever else differs must come from the refused store.
        after.erase("walk.cbs");
        auto expected = before;
        expected.erase("walk.cbs");
        EXPECT_EQ(after, expected) << c.prefs;
    }
    fs::current_path(working);
}

TEST_F(ScenarioRun, TimeScaleActivationAndGameTimeActAsGameCodeWould) {
    // At 60 frames a second, 30 frames give 0.5 s; the next 30 at half speed add 0.25 and make
    // 0.75; the ten at scale 0 add nothing. 0.7 with a tolerance of 0.06 also fits, being 0.05
    // away. /Intro then plays for 1.5 s, from 0.75 to 2.25. Switching /World off makes its
    // children inactive too, and switching it on brings the lid back.
    Outcome o = run(R"(start Arena
expect time 0
frames 30
expect time 0.5
timescale 0.5
expect timescale 0.5
frames 30
expect time 0.75
expect time 0.7 0.06
timescale 0
frames 10
expect time 0.75
timescale 1
expect inactive /World/Door
activate /World/Door
expect active /World/Door
deactivate /World
expect inactive /World/Crate/Lid
expect inactive /World/Door
activate /World
expect active /World/Crate/Lid
deactivate /Boss:ScenarioCounter.target
expect inactive /World/Crate
activate /Intro
expect not ended /Intro
until ended /Intro within 2
expect time 2.25 0.02
)");
    EXPECT_EQ(o.code, 0) << o.err;

    const LinesCase cases[] = {
        {"frames 6\nexpect time 0.2", 1, "walk.cbs:3: expected time 0.2, got 0.1 s"},
        {"activate /World/Nope", 1, "walk.cbs:2: expected an object to activate at /World/Nope, got no child \"Nope\""},
        {"deactivate Nope", 2, "walk.cbs:2: expected a registered class, got \"Nope\""},
        {"timescale 1000", 2, "walk.cbs:2: timescale: expected the time scale from 0 to 100, got \"1000\""},
        {"expect ended /Intro", 1, "walk.cbs:2: expected ended /Intro, got not played to its end"},
        {"expect ended /World/Door", 1, "walk.cbs:2: expected ended /World/Door"},
    };
    expectEach("Arena", cases);
}

TEST_F(ScenarioRun, NotHoldsWhenItsClauseDoesNotAndAReferenceToNothingNeverPasses) {
    // Each clause here names something that exists but does not have the value, or a record that
    // is simply absent, such as a preference not set or an event not reported. Absence of that
    // kind satisfies `not`; a path that leads nowhere does not, as the cases below show.
    Outcome o = run(R"(start Menu
expect not active /Canvas/Hidden
expect not text /Canvas/Title "Shop"
expect not field /Logic:ScenarioCounter.count 1
expect not pref Mission1 3
expect not event Play
tap /Canvas/Play
expect not event Play 2
expect not no-event Play
expect not interactable /Canvas/Shop
expect not position /Speaker 1 1 1
expect not scene Arena
expect not timescale 0
expect not level 3
expect not log "boss armed"
)");
    EXPECT_EQ(o.code, 0) << o.err;

    const LinesCase cases[] = {
        {"expect not active /Canvas", 1, "walk.cbs:2: expected not active /Canvas, got active"},
        {"expect not text /Canvas/Title \"Main Menu\"", 1, "got \"Main Menu\""},
        {"expect not value /Canvas/Music 1", 1, "expected not value /Canvas/Music 1, got 1"},
        {"expect not interstitials 0", 1, "expected not interstitials 0, got 0"},
        {"expect not no-event Play", 1, "walk.cbs:2: expected not no-event Play, got 0 events"},
        {"expect not pref Mission1 0\nprefs set Mission1 int 0\nexpect not pref Mission1 0", 1,
         "walk.cbs:4: expected not pref Mission1 0, got int 0"},
        {"expect not scene Menu", 1, "got scene \"Menu\""},
        {"expect not log \"Play\"", 0, ""},
        // a mistyped path, a missing list entry: neither the clause nor its `not` holds
        {"expect not active /Canvas/Nope", 1, "expected not active /Canvas/Nope, got no child \"Nope\" of /Canvas"},
        {"expect not active /Nope", 1, "got no root object \"Nope\""},
        {"expect not field /Logic:ScenarioCounter.scores[7] 1", 1, "got no entry 7 in ScenarioCounter.scores"},
        {"expect not param /Hero Nope 1", 1, "got no parameter \"Nope\""},
        {"expect not field /Logic:ScenarioCounter.target 1", 2, "an int, float, bool or text field"},
    };
    expectEach("Menu", cases);

    // `until not` waits for the clause to stop holding; one that names nothing keeps waiting.
    Outcome armed = run(R"(start Arena
until not field /Boss:ScenarioCounter.armed false within 1
expect time 0.5 0.02
until not active /World/Nope within 0.5
)");
    // The first wait succeeds at about 0.5 s, when the component arms. The second names an object
    // that does not exist, so it must run out its time and not count as "no longer active".
    EXPECT_EQ(armed.code, 1);
    EXPECT_NE(armed.err.find("walk.cbs:4: expected not active /World/Nope within 0.5 s, got no child \"Nope\""),
              std::string::npos)
        << armed.err;
}

TEST_F(ScenarioRun, EventTotalsAndTapsNarrowedToOneComponent) {
    Outcome o = run(R"(start Menu
expect events 0
tap-op /Logic2:ScenarioCounter.Report
expect event Other 1
expect events 1
tap-op /Canvas/Play/../Play:Button.onClick
)");
    EXPECT_EQ(o.code, 2);  // the last line: a Button has no such operation

    // Two buttons are bound to Report on two different components, one reporting Play and the
    // other Other. Naming the component picks one of them, and the total of events rises from 1 to
    // 2 over the two taps. `forget` sets the total back to 0.
    Outcome narrowed = run(R"(start Menu
tap-op /Logic:ScenarioCounter.Report
expect event Play 1
expect no-event Other
expect events 1
tap-op /Logic2:ScenarioCounter.Report
expect events 2
forget
expect events 0
tap-op /Logic2:ScenarioCounter.Bump
)");
    EXPECT_EQ(narrowed.code, 1);
    // A button bound to Bump does exist in this scene, since the widget test taps it without
    // naming a component. Finding none here shows that the reference narrows the search to the
    // buttons of /Logic2.
    EXPECT_NE(narrowed.err.find("walk.cbs:10: expected one active interactable button bound to "
                                "/Logic2:ScenarioCounter.Bump, got none"),
              std::string::npos)
        << narrowed.err;

    const LinesCase cases[] = {
        // Without REF both buttons that report count, whichever component they report to.
        {"tap-op ScenarioCounter.Report", 1, "got 2: /Canvas/Play /Canvas/Other"},
        {"tap-op /Nope:ScenarioCounter.Report", 1, "got no root object \"Nope\""},
        {"tap-op /Logic:Nope.Report", 2, "expected a registered class, got \"Nope\""},
        {"tap-op /Logic:ScenarioCounter.Nope", 2, "expected an operation of ScenarioCounter, got \"Nope\""},
        {"expect events 3", 1, "expected events 3, got 0 events"},
    };
    expectEach("Menu", cases);
}

TEST_F(ScenarioRun, DefinitionsRunWhereDoStandsAndAFailureSaysWhereItWasDoneFrom) {
    ScenarioOptions options;
    options.trace = dir_ / "trace.jsonl";
    // Three bumps take /Boss from 5 to 8, with a frame each: 3 / 60 = 0.05 s. The 13 commands are
    // those carried out, `do` lines included: start, the outer `do` with two inner ones of three
    // commands each, one more `do bump` of three, and the two expectations. The definitions
    // themselves are not counted.
    Outcome o = run(R"(define bump
call /Boss:ScenarioCounter.Bump
frames 1
end
define bump-twice
do bump
do bump
end
start Arena
do bump-twice
do bump
expect field /Boss:ScenarioCounter.count 8
expect time 0.05
)",
                    options);
    EXPECT_EQ(o.code, 0) << o.err;
    EXPECT_NE(o.out.find("passed, 13 commands"), std::string::npos) << o.out;
    const std::string trace = readFile(*options.trace);
    EXPECT_NE(trace.find("{\"line\":2,\"command\":\"call /Boss:ScenarioCounter.Bump\",\"frame\":0,"), std::string::npos)
        << trace;
    // A `do` is recorded when its body has finished, after the body's own entries. So the first
    // `do bump` stands at frame 1, after its one frame, and `do bump-twice` at frame 2.
    EXPECT_NE(trace.find("{\"line\":6,\"command\":\"do bump\",\"frame\":1,"), std::string::npos) << trace;
    EXPECT_NE(trace.find("{\"line\":10,\"command\":\"do bump-twice\",\"frame\":2,"), std::string::npos) << trace;

    options.trace = dir_ / "failed.jsonl";
    // The same check passes when done directly, with the count at 5, and fails from inside
    // bump-and-check, with the count at 6. The line of the expectation is 2 both times, so only
    // the chain of places it was done from tells the reader which use failed.
    Outcome failed = run(R"(define check
expect field /Boss:ScenarioCounter.count 5
end
define bump-and-check
call /Boss:ScenarioCounter.Bump
do check
end
start Arena
do check
do bump-and-check
)",
                         options);
    EXPECT_EQ(failed.code, 1);
    EXPECT_NE(failed.err.find("walk.cbs:2: expected field /Boss:ScenarioCounter.count 5, got 6 "
                              "(in check, done at line 6; in bump-and-check, done at line 10)"),
              std::string::npos)
        << failed.err;
    // The enclosing `do` gets a failed entry of its own, which points to the line inside that
    // stopped it. A reader of the trace can follow the failure from the outer line inwards.
    EXPECT_NE(readFile(*options.trace)
                  .find("{\"line\":10,\"command\":\"do bump-and-check\",\"frame\":0,\"time\":0.000000,\"realTime\":"
                        "0.000000,\"result\":\"failed\",\"message\":\"expected bump-and-check to finish, got line 2: "),
              std::string::npos)
        << readFile(*options.trace);

    // A body is checked before the run begins, even one never done.
    Outcome unusable = run("define never\ncall ScenarioCounter.Nope\nend\nstart Arena\nframes 3\n", options);
    EXPECT_EQ(unusable.code, 2);
    EXPECT_NE(unusable.err.find("walk.cbs:2: expected an operation of ScenarioCounter, got \"Nope\""),
              std::string::npos)
        << unusable.err;
    // Both mistakes must come out of one check: a `do` of a name that is not defined, and a
    // definition that reaches the end of the script without its `end`.
    Outcome misused = run("start Arena\ndo nothing\ndefine x\n", options);
    EXPECT_EQ(misused.code, 2);
    EXPECT_NE(misused.err.find("walk.cbs:2: do: unknown definition \"nothing\""), std::string::npos) << misused.err;
    EXPECT_NE(misused.err.find("walk.cbs:3: define: \"x\" has no end"), std::string::npos) << misused.err;
}

TEST_F(ScenarioRun, StartDropsALoadStillPendingFromTheSceneBefore) {
    // The load of Second is still waiting when Menu is started. If it were kept, the frames that
    // follow would carry it out and replace Menu. The second half asks for the same load without a
    // `start` in between and does arrive in Second, so it is the `start` that drops it.
    Outcome o = run(R"(start Arena
call /Boss:ScenarioCounter.LoadScene "Second"
start Menu
frames 2
expect scene Menu
start Arena
call /Boss:ScenarioCounter.LoadScene "Second"
frames 1
expect scene Second
)");
    EXPECT_EQ(o.code, 0) << o.err;
}

TEST_F(ScenarioRun, ControlCharactersInWhatAScriptSaysAreEscapedInBothHalvesOfAMessage) {
    // A terminal's control sequences (set the title, clear the screen) written into a script: each
    // failure shows them as escapes, what was expected as well as what was got.
    const LinesCase cases[] = {
        {"expect active \"/World/\x1B]0;pwned\x07\"", 1, "expected active \"/World/\\x1B]0;pwned\\x07\", got "},
        {"tap \"/World/\x1B[2J\"", 1, "expected a button to tap at /World/\\x1B[2J, got "},
        {"walk-to \"/World/\x1B[2J\"", 1, "/World/\\x1B[2J"},
        {"expect text \"/World/\x1B[2J\" \"\x1B[31mred\"", 1, "expected text \"/World/\\x1B[2J\" \"\\x1B[31mred\""},
        {"expect log \"\x1B[2J\"", 1, "expected log \"\\x1B[2J\", got none"},
        // A log line that holds one, in the lines a failed `expect log` shows.
        {"call ScenarioCounter.LoadScene \"\x1B]2;title\x07\"\nframes 1\nexpect log never", 1,
         "\n  scene '\\x1B]2;title\\x07' is not in the build list\n"},
    };
    expectEach("Arena", cases);
    // The escaped text being there does not prove that the raw bytes are absent, since a message
    // could hold both. Each script is played once more and the whole error output searched for the
    // two control bytes.
    for (const LinesCase& c : cases) {
        const Outcome o = run(std::string("start Arena\n") + c.lines + "\n");
        EXPECT_EQ(o.err.find_first_of("\x1B\x07"), std::string::npos) << c.lines << " gave " << o.err;
    }

    // What was got names the content's own objects: one whose name holds a control sequence shows
    // it escaped too.
    test::ContentFolder content({{"build.json", R"({"scenes": [{"name": "Hall", "file": "scenes/Hall.json"}]})"},
                                 {"scenes/Hall.json", R"({"objects": [{"name": "Door\u001b]0;pwned\u0007",
                                     "active": false, "components": [{"class": "Button"}]}]})"}});
    ScenarioOptions hall;
    hall.contentRoot = content.root();
    const Outcome inactive = run("start Hall\ntap Button\n", hall);
    EXPECT_EQ(inactive.code, 1) << inactive.err;
    EXPECT_NE(inactive.err.find("got /Door\\x1B]0;pwned\\x07, inactive"), std::string::npos) << inactive.err;
    EXPECT_EQ(inactive.err.find_first_of("\x1B\x07"), std::string::npos) << inactive.err;

    // A script's own name, in what a pass and a failure print.
    const fs::path evil = dir_ / "evil\x1B[2J.cbs";
    std::ofstream(evil, std::ios::binary) << "start Arena\n";
    ScenarioOptions options;
    // The path is set by hand and the program called directly, because run() would play the script
    // under the plain name walk.cbs. The same file is then rewritten twice, to print the name in
    // the three kinds of ending: passed, failed and unusable.
    options.script = evil.string();
    options.contentRoot = fixtureContent();
    std::ostringstream out, err;
    EXPECT_EQ(runScenarioFile(options, out, err), 0) << err.str();
    EXPECT_EQ(out.str(), (dir_ / "evil\\x1B[2J.cbs").string() + ": passed, 1 command\n");
    std::ofstream(evil, std::ios::binary) << "start Arena\nexpect scene Menu\n";
    std::ostringstream failedOut, failedErr;
    EXPECT_EQ(runScenarioFile(options, failedOut, failedErr), 1);
    EXPECT_EQ(failedErr.str().rfind((dir_ / "evil\\x1B[2J.cbs:2: expected scene Menu").string(), 0), 0u)
        << failedErr.str();
    std::ofstream(evil, std::ios::binary) << "fly\n";
    std::ostringstream badOut, badErr;
    EXPECT_EQ(runScenarioFile(options, badOut, badErr), 2);
    EXPECT_EQ(badErr.str().rfind((dir_ / "evil\\x1B[2J.cbs:1: unknown command").string(), 0), 0u) << badErr.str();
}

TEST_F(ScenarioRun, AFailedLogExpectationShowsTheLastLinesThatWereThere) {
    Outcome none = run("start Arena\nexpect log \"boss armed\"\n");
    EXPECT_EQ(none.code, 1);
    EXPECT_NE(none.err.find("walk.cbs:2: expected log \"boss armed\", got none among 0 log lines\n"), std::string::npos)
        << none.err;

    // Waits beyond the 0.5 s at which the component arms, so there is one line to show. The
    // message uses the singular "1 log line" for it.
    Outcome some = run("start Arena\nwait 0.6\nexpect log \"boss disarmed\"\n");
    EXPECT_EQ(some.code, 1);
    EXPECT_NE(some.err.find("expected log \"boss disarmed\", got none among 1 log line:\n  boss armed\n"),
              std::string::npos)
        << some.err;

    // Many lines: the last ten, each cut short.
    std::string script = "start Arena\n";
    // One refused load is one log line, written when the frame ends, hence the `frames 1` after
    // each call. Of the 15, numbered 0 to 14, the last ten are 5 to 14, so Nowhere5 must open the
    // list and Nowhere4 must be missing from it.
    for (int i = 0; i < 15; ++i) {
        const std::string name = i == 14 ? std::string(300, 'x') : "Nowhere" + std::to_string(i);
        script += "call ScenarioCounter.LoadScene \"" + name + "\"\nframes 1\n";
    }
    script += "expect log \"never said\"\n";
    Outcome many = run(script);
    EXPECT_EQ(many.code, 1);
    EXPECT_NE(many.err.find("got none among 15 log lines, the last 10:\n  scene 'Nowhere5' is not in the build "
                            "list\n  scene 'Nowhere6'"),
              std::string::npos)
        << many.err;
    EXPECT_EQ(many.err.find("Nowhere4'"), std::string::npos) << many.err;
    // A line is cut after 160 characters and marked with dots: "scene '" takes 7 of them, which
    // leaves 153 of the 300 letters of the name.
    EXPECT_NE(many.err.find("\n  scene '" + std::string(153, 'x') + "...\n"), std::string::npos) << many.err;
}

TEST_F(ScenarioRun, TheScriptsFrameRateAndTheFpsOptionMustAgree) {
    ScenarioOptions options;
    options.trace = dir_ / "fps.jsonl";
    // Three frames at 30 a second are 0.1 s; at the default rate of 60 they would be 0.05, so the
    // time shows that the script's own rate was used. The comment line before `fps` does not keep
    // it from being the first command.
    Outcome own = run("# at the script's own rate\nfps 30\nstart Arena\nframes 3\nexpect time 0.1\n", options);
    EXPECT_EQ(own.code, 0) << own.err;
    EXPECT_NE(readFile(*options.trace).find("\"command\":\"frames 3\",\"frame\":3,\"time\":0.100000"),
              std::string::npos);

    options.fps = 30;
    Outcome agreeing = run("fps 30\nstart Arena\nframes 3\nexpect time 0.1\n", options);
    EXPECT_EQ(agreeing.code, 0) << agreeing.err;

    options.fps = 60;
    Outcome contradicted = run("\nfps 30\nstart Arena\n", options);
    EXPECT_EQ(contradicted.code, 2);
    EXPECT_NE(contradicted.err.find("walk.cbs:2: expected --fps to agree with the script's fps 30, got --fps 60"),
              std::string::npos)
        << contradicted.err;

    // NaN is in the list because its comparisons with a number come out false: a check written as
    // "below 10 or above 1000" would let it through.
    for (double bad : {0.0, -1.0, 5000.0, std::numeric_limits<double>::quiet_NaN()}) {
        options.fps = bad;
        Outcome refused = run("start Arena\n", options);
        EXPECT_EQ(refused.code, 2) << bad;
        EXPECT_NE(refused.err.find("walk.cbs: expected --fps from 10 to 1000, got "), std::string::npos) << refused.err;
    }
    Outcome late = run("start Arena\nfps 30\n");
    EXPECT_EQ(late.code, 2);
    EXPECT_NE(late.err.find("walk.cbs:2: fps: only the first command may set the frame rate"), std::string::npos);
}

TEST_F(ScenarioRun, ScriptsThatCannotBeReadWholeOrWaitBeyondAnyRunAreRefusedBeforeAFrame) {
    // Item by item: a folder, a device that never ends, a file over the size limit.
    auto runFile = [&](const std::string& path) {
        ScenarioOptions options;
        options.script = path;
        options.contentRoot = fixtureContent();
        std::ostringstream out, err;
        Outcome o;
        o.code = runScenarioFile(options, out, err);
        o.out = out.str();
        o.err = err.str();
        return o;
    };
    Outcome folder = runFile(dir_.string());
    EXPECT_EQ(folder.code, 2);
    EXPECT_NE(folder.err.find(": expected a script file, got a folder"), std::string::npos) << folder.err;
    EXPECT_EQ(folder.out, "");
    // This device can be read without end, so it has to be refused by its kind before reading. A
    // size limit found by reading to the end would not return.
    Outcome zero = runFile("/dev/zero");
    EXPECT_EQ(zero.code, 2);
    EXPECT_EQ(zero.err, "/dev/zero: expected a script file, got a device, fifo or socket\n");
    const fs::path big = dir_ / "big.cbs";
    // Ten bytes over the limit of 2^20 = 1048576. Blank lines are valid script text, so nothing
    // but the size can be the reason for the refusal.
    std::ofstream(big, std::ios::binary) << std::string((1u << 20) + 10, '\n');
    Outcome tooBig = runFile(big.string());
    EXPECT_EQ(tooBig.code, 2);
    EXPECT_NE(tooBig.err.find("big.cbs: the script is over the limit of 1048576 bytes"), std::string::npos)
        << tooBig.err;

    ScenarioOptions options;
    options.trace = dir_ / "trace.jsonl";
    Outcome forever = run("start Arena\nframes 1\nwait 1e300\nuntil active /World within 1e300\n", options);
    EXPECT_EQ(forever.code, 2);
    EXPECT_NE(forever.err.find("walk.cbs:3: wait: expected the seconds of at most 86400 (a day of the run's clock), "
                               "got \"1e300\""),
              std::string::npos)
        << forever.err;
    EXPECT_NE(forever.err.find("walk.cbs:4: until: expected the seconds after within of at most 86400"),
              std::string::npos)
        << forever.err;
    EXPECT_EQ(readFile(*options.trace), "");

    // Frames have the same bound as waits: a day of the run's clock, at the run's own rate,
    // whether the script, --fps or the default of 60 sets it.
    const struct {
        // The bound is a day of 86400 s times the rate: 5184000 frames at 60, 864000 at 10. Each
        // of the first three cases is one frame over. The last exceeds even the bound at 1000, the
        // highest rate, so it can be refused while the script is read, before the run's rate is
        // known.
        const char* script;
        std::optional<double> fps;
        const char* message;
    } frames[] = {
        {"start Arena\nframes 5184001\n", std::nullopt,
         "walk.cbs:2: expected the number of frames of at most 5184000 (a day of the run's clock at 60 fps), got "
         "5184001"},
        {"start Arena\nframes 864001\n", 10,
         "walk.cbs:2: expected the number of frames of at most 864000 (a day of the run's clock at 10 fps), got "
         "864001"},
        {"fps 10\nstart Arena\nframes 864001\n", std::nullopt,
         "walk.cbs:3: frames: expected the number of frames of at most 864000 (a day of the run's clock at 10 fps), "
         "got 864001"},
        {"start Arena\nframes 2147483647\n", std::nullopt,
         "walk.cbs:2: frames: expected the number of frames of at most 86400000 (a day of the run's clock at 1000 "
         "fps)"},
    };
    for (const auto& f : frames) {
        // Works on a copy, so the rate of one case does not stay set for the next, while the trace
        // path is shared by them all.
        ScenarioOptions rate = options;
        rate.fps = f.fps;
        Outcome refused = run(f.script, rate);
        EXPECT_EQ(refused.code, 2) << f.script;
        EXPECT_NE(refused.err.find(f.message), std::string::npos) << f.script << " gave " << refused.err;
        EXPECT_EQ(readFile(*options.trace), "");
    }

    // A script with a byte-order mark runs; one with bytes that are not UTF-8 is reported, not a crash.
    EXPECT_EQ(run("\xEF\xBB\xBFstart Arena\nexpect scene Arena\n").code, 0);
    Outcome notText = run("start \"\xFF\xFE\"\n");
    // Code 2 comes from the ordinary check of scene names: the two bytes are read as two
    // replacement characters, and no scene has that name.
    EXPECT_EQ(notText.code, 2);
    // (The bytes read as replacement characters, which the message helper shows as escapes.)
    EXPECT_NE(notText.err.find("walk.cbs:1: expected a scene of the build list, got \"\\u{FFFD}\\u{FFFD}\""),
              std::string::npos)
        << notText.err;
}

TEST(ScenarioRunner, RunsAgainstAnEngineAlreadyPlayingAScene) {
    // Uses the runner without the program around it: the engine is opened here, the scene is built
    // from text and the script has no `start`. It shows that a script can take up an engine where
    // it stands.
    ASSERT_TRUE(registered);
    ContentErrors errors;
    GameHostSettings settings;
    settings.contentRoot = fixtureContent();
    GameHostOpening opening = GameHost::open(settings);
    ASSERT_TRUE(opening.host) << opening.contentErrors.str();
    std::unique_ptr<GameHost>& host = opening.host;
    Engine& engine = host->engine();
    PrefStore& prefs = host->prefs();
    auto scene = host->content().buildSceneFrom(
        engine,
        nlohmann::json::parse(
            R"({"objects": [{"name": "Solo", "components": [{"class": "ScenarioCounter", "label": "inline"}]}]})"),
        "inline.json", "Inline", 0, errors);
    ASSERT_TRUE(scene) << errors.str();
    // The runner works on whatever scene the engine holds, so the scene has to be active before
    // the script looks for a counter in it.
    SceneAssembly::activateScene(engine, std::move(scene));

    ScenarioRunner runner(engine, prefs);
    auto parsed = scenario::parseScript(
        "expect field ScenarioCounter.label \"inline\"\nprefs set agree int 1\nframes 1\n", "inline.cbs");
    ASSERT_TRUE(parsed.ok());
    ScenarioResult result = runner.run(parsed.script);
    EXPECT_EQ(result.exitCode, 0) << result.message;
    EXPECT_EQ(result.commandsRun, 3u);
    EXPECT_EQ(prefs.getInt("agree"), 1);
    EXPECT_FALSE(prefs.hasUnsavedChanges());  // the frame's end committed the write

    auto failing = scenario::parseScript("frames 2\nexpect field ScenarioCounter.label \"other\"\n", "inline.cbs");
    result = runner.run(failing.script);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.line, 2);
    EXPECT_EQ(result.message, "inline.cbs:2: expected field ScenarioCounter.label \"other\", got \"inline\"");
}

}  // namespace
}  // namespace cb
