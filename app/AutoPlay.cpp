/*
 * Plays a planned list of levels through the game's own screens and reports how far it got. The
 * autoplay function resolves folders, checks the frame rate, reads the walkthroughs into a plan,
 * opens the host and hands plan and summary to AutoPlayer. Its play loop looks at the active
 * scene's name, acts on that screen and waits for the next scene, until the plan is used up or a
 * step fails. Steps are small scripts run by a ScenarioRunner; a failure is printed where it
 * happens and its exit code kept in code_. The scene counter must be read before the action that
 * causes a load.
 */
#include "app/AutoPlay.h"

#include <cstdio>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <vector>

#include "app/GameCommands.h"
#include "app/GameHost.h"
#include "app/RunRules.h"
#include "app/scenario/ScenarioRunner.h"
#include "app/scenario/ScriptLimits.h"
#include "app/scenario/ScriptParser.h"
#include "app/scenario/TraceFile.h"
#include "app/scenario/TraceWriter.h"
#include "frontend/PlayerSelection.h"
#include "mission/GlobalScripts.h"
#include "mission/MissionRules.h"
#include "platform/content/ContentLocator.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineSystem.h"
#include "platform/prefs/SqlitePrefStore.h"
#include "platform/services/Adverts.h"
#include "platform/services/Analytics.h"

namespace cb {

using namespace scenario;

namespace {

// Together with kEscapeLevels this makes 21 + 10 = 31 planned levels. readPlan asks for a
// walkthrough for each of them, so raising either count calls for new files too.
constexpr int kStoryLevels = 21;
constexpr int kModeOneLevels = 12;  // story levels 0..11; mode 2 plays 12..20
constexpr int kEscapeLevels = 10;
// Character numbers run 0 to 7. The right arrow is taken to wrap from 7 back to 0, which the tap
// counts in shop() rely on.
constexpr int kCharacters = 8;
// The bot's own bounds, on the run's clock: a scene behind a loading bar, a screen's buttons.
constexpr double kSceneLoadSeconds = 15;
// Screens a run may pass: each level's, and a few front-end screens between modes. A front end
// that sends the bot in circles ends the run here instead of holding it.
constexpr int kScreensPerLevel = 8;
// All walkthroughs of a run together may be as big as one script: each is held parsed for the
// whole run, at some tens of bytes a byte of script, so 31 files at the size limit of one would
// cost over a gigabyte. The shipped ones are some forty kilobytes in all.
constexpr std::size_t kMaxWalkthroughBytes = script_limits::kMaxScriptBytes;

// One level to play, in plan order. win is an index into script.definitions, so it holds only as
// long as that list keeps its order; playLevel copies the whole list for this reason.
struct PlannedLevel {
    bool escape = false;
    int level = 0;
    std::filesystem::path file;
    Script script;  // the walkthrough, parsed
    std::size_t win = 0;
    int winLine = 0;  // of `define win`
};

// Used in messages and at the start of the progress line, so a change here alters the printed
// result lines as well.
std::string campaignOf(bool escape) { return escape ? "escape" : "story"; }

std::string levelName(const PlannedLevel& l) { return campaignOf(l.escape) + " level " + std::to_string(l.level); }

// Counts scene activations, so that a reload of the same scene is seen as a new screen.
class SceneLoads : public EngineSystem {
public:
    // Counts by event and not by name: going from one Story level straight to the next keeps the
    // scene's name but still raises the count.
    void sceneActivated(Scene&) override { ++count; }
    std::uint64_t count = 0;
};

// Drives one run over an engine that has already started. It is registered with that engine
// through loads_ for its whole life, so the host must outlive it.
class AutoPlayer {
public:
    // The trace stream is kept twice: trace_ writes the bot's own marks, and the raw pointer goes
    // to each runner, so both end up in one stream in the order things happen. A null stream means
    // no trace was asked for.
    AutoPlayer(GameHost& host, const AutoPlayWatch* watch, std::ostream* trace, std::ostream& out, std::ostream& err)
        : host_(host), engine_(host.engine()), watch_(watch), traceOut_(trace), trace_(trace), out_(out), err_(err) {
        engine_.addSystem(loads_);
    }
    // loads_ is a member and dies with this object, so the engine has to let go of it first.
    ~AutoPlayer() { engine_.removeSystem(loads_); }
    // A copy would carry a second counter that was never added to the engine, and its destructor
    // would still try to remove it.
    AutoPlayer(const AutoPlayer&) = delete;
    AutoPlayer& operator=(const AutoPlayer&) = delete;

    int play(std::vector<PlannedLevel>& plan, AutoPlaySummary& summary);

private:
    // Runs the bot's own commands, written as a script would write them, through the runner.
    bool step(const std::string& what, const std::string& commands);
    bool playLevel(PlannedLevel& level);
    bool leaveLevel(const PlannedLevel& level);
    bool shop();
    bool choose(const PlannedLevel& level);
    bool waitForLoad(const std::string& what, std::uint64_t loadsBefore);
    void mark(const std::string& what);
    bool closed() const { return engine_.quitRequested(); }
    // Narrower than closed(): the engine may be asked to quit by the game itself, while this is
    // true only when a watch gives a reason. A headless run has no watch and is never stopped in
    // this sense.
    bool stopped() const { return watch_ && !watch_->stopped().empty(); }
    // Prints the message, records the code and returns it, so play() can return the call directly
    // while the bool helpers return false and leave the code in code_.
    int fail(int code, const std::string& message) {
        // A run the person stopped has not failed: whatever it was waiting for, say only that.
        if (stopped()) {
            // Several callers may report one after another while a stopped run unwinds, for
            // instance step() and then playLevel(). The code already set shows that the line has
            // been printed, so it comes out once.
            if (code_ != kAutoPlayStopped) err_ << "autoplay: the run was stopped (" << watch_->stopped() << ")\n";
            code_ = kAutoPlayStopped;
            return code_;
        }
        err_ << "autoplay: " << message << '\n';
        code_ = code;
        return code;
    }

    GameHost& host_;
    Engine& engine_;
    const AutoPlayWatch* watch_;
    std::ostream* traceOut_;
    TraceWriter trace_;
    std::ostream& out_;
    std::ostream& err_;
    // Counter values mean something only when compared with one read earlier in the same run; see
    // waitForLoad.
    SceneLoads loads_;
    // Set once a purchase has been confirmed in the store, and never cleared, so a run buys at
    // most one character. While nothing is affordable it stays false and the next visit to the
    // shop tries again.
    bool bought_ = false;
    // Code of the latest failure. It stays at kScenarioPassed until fail() is called.
    int code_ = kScenarioPassed;
};

void AutoPlayer::mark(const std::string& what) {
    trace_.write(0, "autoplay: " + what, engine_.time(), Outcome::ok(), {});
}

// Returns false after fail() has printed the reason and set code_, so callers simply pass the
// false on. A new runner is made for each step; what carries over between steps lives in the
// engine and the store.
bool AutoPlayer::step(const std::string& what, const std::string& commands) {
    mark(what);
    // The second argument stands where a file name would, so a parse error names the step it came
    // from.
    ParseResult parsed = parseScript(commands, "autoplay (" + what + ")");
    if (!parsed.ok()) {
        // The bot writes these lines itself: a bad one is a fault of the bot, said as it is.
        fail(kScenarioUnusable, parsed.errors.front().str());
        return false;
    }
    ScenarioRunner runner(engine_, host_.prefs());
    runner.setTrace(traceOut_);
    const ScenarioResult result = runner.run(parsed.script);
    if (result.exitCode == kScenarioPassed) return true;
    fail(result.exitCode, result.message);
    return false;
}

// Runs frames until the load count moves away from loadsBefore. The caller must take that value
// before its tap: the load may already happen in the frames the tap itself runs, and a value taken
// afterwards would leave this waiting for a second load until the deadline.
bool AutoPlayer::waitForLoad(const std::string& what, std::uint64_t loadsBefore) {
    mark("wait for a scene to load (" + what + ")");
    // The deadline is on the engine's clock, which advances by frames. At 60 frames per second, 15
    // seconds are about 900 frames, however long the machine takes to run them.
    const double deadline = engine_.time().realTime() + kSceneLoadSeconds;
    while (loads_.count == loadsBefore) {
        // Checked before the next frame, so a quit request ends the wait without running another
        // frame. If the quit came from the watch, fail() replaces this message with the stopped
        // one.
        if (engine_.time().realTime() >= deadline || closed()) {
            fail(kScenarioFailed, what + ": expected a scene to load within " + num(kSceneLoadSeconds) +
                                      " s, got none (scene " + engine_.scene().name() + " stays)");
            return false;
        }
        engine_.runFrame();
    }
    return true;
}

// Runs the walkthrough's win definition in the scene that is already active, then checks that the
// success panel is up. Prints one verdict line, won or lost, unless the person stopped the run
// while win was playing.
bool AutoPlayer::playLevel(PlannedLevel& level) {
    const std::string name = levelName(level);
    // The scene name alone does not tell which level was loaded. Without this check a wrong choice
    // in the front end would play one level's walkthrough against another.
    if (GlobalScripts::CurrLevelIndex != level.level) {
        fail(kScenarioFailed, name + ": expected the " + engine_.scene().name() + " scene to load level " +
                                  std::to_string(level.level) + ", got level " +
                                  std::to_string(GlobalScripts::CurrLevelIndex));
        return false;
    }
    mark(name + ": do win from " + level.file.filename().string());
    const double began = engine_.time().realTime();
    // A new script is built around the definitions, holding a single command. Commands that stand
    // outside definitions in the walkthrough are left out, since they may set up a starting point
    // of their own and would undo what the buttons led to.
    Script run;
    run.file = level.file.string();
    run.definitions = level.script.definitions;
    // The command carries the line of the win definition, so a failure reported against it points
    // into the walkthrough file.
    run.commands.push_back(Command{level.winLine, "do win", Do{"win", level.win}});
    ScenarioResult result;
    {
        ScenarioRunner runner(engine_, host_.prefs());
        runner.setTrace(traceOut_);
        result = runner.run(run);
    }
    // Taken before the success panel is checked, so the printed time covers the walkthrough alone.
    const double seconds = engine_.time().realTime() - began;
    auto progress = [&](const char* verdict) {
        // Ends with endl so that the line is flushed as soon as the level ends and can be followed
        // during a long run.
        out_ << campaignOf(level.escape) << ' ' << std::setw(2) << level.level << "  " << verdict << "  " << std::fixed
             << std::setprecision(2) << seconds << " s game time" << std::defaultfloat << std::endl;
    };
    if (result.exitCode != kScenarioPassed) {
        if (!stopped()) progress("lost");
        fail(result.exitCode, name + ": " + result.message);
        return false;
    }
    // The two campaigns keep their success panel under differently named objects. leaveLevel makes
    // the same choice, and the two must stay in step.
    const std::string director = level.escape ? "My_Game_Manager1" : "My_Game_Manager";
    // step() has already printed what the runner found; the lines below add which walkthrough
    // definition ended in the wrong place.
    if (!step(name + ": the success panel", "expect active " + director + ".SuccessPanel")) {
        progress("lost");
        err_ << "autoplay: " << name << ": " << shownFile(level.file.string()) << ":" << level.winLine
             << ": expected its win definition to end on the success panel\n";
        return false;
    }
    progress("won");
    return true;
}

// Taps the panel's next button and waits for some scene to load. Which one is not checked here:
// play() reads the scene name on its next turn and decides from that.
bool AutoPlayer::leaveLevel(const PlannedLevel& level) {
    const std::string director = level.escape ? "My_Game_Manager1" : "My_Game_Manager";
    const std::uint64_t before = loads_.count;
    if (!step(levelName(level) + ": next", "tap " + director + ".SuccessPanel/Next")) return false;
    return waitForLoad("after " + levelName(level) + "'s next button", before);
}

// Buys the cheapest affordable character if none was bought in this run, then moves to an owned
// one and leaves. The order matters, since the purchase changes both what is owned and what is
// shown.
bool AutoPlayer::shop() {
    if (!step("the shop", "frames 1")) return false;
    auto* selection = engine_.scene().findFirst<PlayerSelection>(false);
    if (!selection) {
        fail(kScenarioUnusable,
             "the shop: expected a PlayerSelection in scene " + engine_.scene().name() + ", got none");
        return false;
    }
    PrefStore& prefs = engine_.prefs();
    // Character 0 has no price to pay and counts as owned whatever the store says. The others are
    // owned when their key holds exactly 1.
    auto owned = [&](int n) {
        const char* key = PlayerSelection::ownershipKey(n);
        return n == 0 || (key && prefs.getInt(key) == 1);
    };
    // The stored number is brought into 0..7 even when negative, because % keeps the sign: -1 % 8
    // is -1, plus 8 is 7, and 7 % 8 stays 7. It is read anew at each call, as the taps may have
    // changed it.
    auto shown = [&] { return ((prefs.getInt("MyPlayers") % kCharacters) + kCharacters) % kCharacters; };
    // One tap for each step to the right, wrapping at the end. From 6 to 1 the loop passes 6, 7
    // and 0, which makes three taps; when n is already shown the string is empty.
    auto arrowsTo = [&](int n) {
        std::string taps;
        for (int at = shown(); at != n; at = (at + 1) % kCharacters) taps += "tap PlayerSelection.rightarrow\n";
        return taps;
    };
    if (!bought_) {
        const int coins = prefs.getInt(progress::kCurrency);
        int cheapest = -1;
        // Starts at 1 because 0 is always owned, and stops at the shorter of the character count
        // and the price list. The strict comparison keeps the lower number when two prices are
        // equal: with 500, 300, 300 for characters 1 to 3 and 400 coins, character 2 is chosen.
        for (int n = 1; n < kCharacters && n < static_cast<int>(selection->Players_Price.size()); ++n)
            if (!owned(n) && selection->Players_Price[static_cast<std::size_t>(n)] <= coins &&
                (cheapest < 0 || selection->Players_Price[static_cast<std::size_t>(n)] <
                                     selection->Players_Price[static_cast<std::size_t>(cheapest)]))
                cheapest = n;
        if (cheapest > 0) {
            const std::string key = PlayerSelection::ownershipKey(cheapest);
            // The last command checks the store, so bought_ is set only after the ownership key
            // really reads 1.
            if (!step("buy character " + std::to_string(cheapest), arrowsTo(cheapest) +
                                                                       "tap PlayerSelection.buy_Button\n"
                                                                       "tap PlayerSelection.Are_You_Sure/Yes\n"
                                                                       "expect pref " +
                                                                       key + " 1\n"))
                return false;
            bought_ = true;
        }
    }
    // Moves right from the shown character to the first owned one. The search always ends because
    // 0 is owned: from 5 with nothing else owned it goes 6, 7, 0.
    int pick = shown();
    while (!owned(pick)) pick = (pick + 1) % kCharacters;
    const std::uint64_t before = loads_.count;
    if (!step("leave the shop", arrowsTo(pick) + "tap PlayerSelection.NextButton\n")) return false;
    return waitForLoad("after the shop's next button", before);
}

// Builds the taps for one of three routes: the escape campaign, the story's first mode (levels 0
// to 11) or its second (12 to 20). Each route selects a mode, lets a frame pass, selects the level
// and confirms.
bool AutoPlayer::choose(const PlannedLevel& level) {
    std::string taps;
    if (level.escape) {
        // These buttons are numbered from 1 while the plan counts from 0, so escape level 3 is the
        // button "Level 4".
        taps =
            "tap ModesSelection.Modes[0]\n"
            "tap ModesSelection.Modes[0]/#1/Escape\n"
            "frames 1\n"
            "tap \"/Canvas/EscapeLevels/Level " +
            std::to_string(level.level + 1) +
            "\"\n"
            "tap /Canvas/EscapeLevels/Next\n";
    } else if (level.level < kModeOneLevels) {
        // Here the level is an index into a list that starts at 0, so the planned number is used
        // unchanged.
        taps =
            "tap ModesSelection.Modes[0]\n"
            "tap ModesSelection.NextButton_onModes\n"
            "frames 1\n"
            "tap LevelSelection.Levels[" +
            std::to_string(level.level) +
            "]\n"
            "tap LevelSelection.NextButton_On_Levels\n";
    } else {
        // The second mode numbers its buttons from 1 again: planned level 12 gives 12 - 12 + 1 =
        // "Level 1", and 20 gives "Level 9".
        taps =
            "tap ModesSelection.Modes[1]\n"
            "tap ModesSelection.Modes[1]/#1/Story\n"
            "frames 1\n"
            "tap \"/Canvas/StoryLevelsMode2/Level " +
            std::to_string(level.level - kModeOneLevels + 1) +
            "\"\n"
            "tap /Canvas/StoryLevelsMode2/Next\n";
    }
    const std::uint64_t before = loads_.count;
    if (!step("choose " + levelName(level), "frames 1\n" + taps)) return false;
    return waitForLoad("after choosing " + levelName(level), before);
}

// One turn of the loop handles one screen. The plan index moves on only after a win, so shop and
// menu screens in between leave the target level as it is, and choose() can pick it again after
// the front end has been passed once more.
int AutoPlayer::play(std::vector<PlannedLevel>& plan, AutoPlaySummary& summary) {
    std::size_t next = 0;
    // With the full plan this is 31 * 8 + 16 = 264 screens for the whole run, not for each level.
    const int screens = static_cast<int>(plan.size()) * kScreensPerLevel + 16;
    for (int screen = 0; next < plan.size(); ++screen) {
        if (closed()) return fail(kScenarioFailed, "the run was stopped (the window was closed or the game quit)");
        const std::string scene = engine_.scene().name();
        if (screen >= screens)
            return fail(kScenarioFailed, "expected " + levelName(plan[next]) + " within " + std::to_string(screens) +
                                             " screens, got scene " + scene + " still");
        const PlannedLevel& level = plan[next];
        bool ok = true;
        if (scene == "Splash") {
            const std::uint64_t before = loads_.count;
            // Read before the step, because it decides which command is sent. A store that already
            // holds the consent has no button to tap, so the bot just lets a frame pass.
            const bool asked = engine_.prefs().getInt("agree") == 0;
            ok = step("the splash", asked ? "tap /Canvas/Privacy/Agree" : "frames 1") &&
                 waitForLoad("after the splash", before);
        } else if (scene == "MyMainMenu" || scene == "MainMenuKOVA") {
            const std::uint64_t before = loads_.count;
            ok =
                step("the main menu", "frames 1\ntap-op MyMainMenu.PlaY") && waitForLoad("after the main menu", before);
        } else if (scene == "MyPlayerSelection") {
            ok = shop();
        } else if (scene == "MyModeandLevels") {
            ok = choose(level);
        } else if (scene == (level.escape ? "Escape" : "Story")) {
            ok = playLevel(plan[next]);
            if (ok) {
                // Counted before leaving, so a level that was won still counts if its next button
                // then leads nowhere.
                ++summary.levelsWon;
                ++next;
                // level still refers to the entry just won, although next has moved on. This holds
                // because the plan is not resized during the run.
                ok = leaveLevel(level);
            }
        } else {
            return fail(kScenarioFailed, "expected the front end or the " +
                                             std::string(level.escape ? "Escape" : "Story") + " scene for " +
                                             levelName(level) + ", got scene " + scene);
        }
        if (!ok) return code_ == kScenarioPassed ? kScenarioFailed : code_;
    }
    return kScenarioPassed;
}

// The commands that make a run's starting point rather than play it. `win` runs in the scene and
// on the store the real buttons led to, so one of these there would rewrite the player's
// progress or jump the run to a scene of its own.
bool isSetUp(const CommandBody& body) {
    // The list is kept by hand: a new command that changes the store, the level or the clock's
    // set-up has to be added here, or win could run it unnoticed.
    return std::holds_alternative<PrefsClear>(body) || std::holds_alternative<PrefsSet>(body) ||
           std::holds_alternative<SetLevel>(body) || std::holds_alternative<SetSeed>(body) ||
           std::holds_alternative<SetFps>(body) || std::holds_alternative<Start>(body) ||
           std::holds_alternative<Forget>(body);
}

// What `win` would run that autoplay cannot: a set-up command, or more frames than a day of the
// run's clock, in `win` itself or in any definition it does, however deep. Each definition is
// looked at once. The message, located, when there is one; "" otherwise.
std::string winProblem(const Script& script, std::size_t win, double fps) {
    // Marking definitions also ends the recursion when they do each other in a circle, and keeps a
    // definition reached by several paths from being searched again.
    std::vector<bool> seen(script.definitions.size(), false);
    // A lambda cannot name itself, so it is handed to itself as the first argument.
    auto look = [&](auto& self, std::size_t at, const std::string& doneFrom) -> std::string {
        if (at >= seen.size() || seen[at]) return {};
        seen[at] = true;
        const Definition& definition = script.definitions[at];
        for (const Command& command : definition.commands) {
            const std::string where = shownFile(script.file) + ":" + std::to_string(command.line) + ": ";
            const std::string inside =
                at == win ? std::string() : " (in " + definition.name + ", done from " + doneFrom + ")";
            if (isSetUp(command.body))
                return where + "expected no set-up inside win (it plays on from the scene the buttons loaded), got " +
                       command.text + inside;
            // The limit depends on the frame rate: a day at 60 frames per second is 86400 * 60 =
            // 5,184,000 frames, at 30 half of that.
            if (const Frames* frames = std::get_if<Frames>(&command.body))
                if (std::string expected = run_rules::framesProblem(frames->count, fps); !expected.empty())
                    return where + "expected the number of frames " + expected + ", got " +
                           std::to_string(frames->count) + inside;
            // Goes down into the called definition before the commands that follow, so the problem
            // reported is the first one in the order of playing.
            if (const Do* d = std::get_if<Do>(&command.body))
                if (std::string problem =
                        self(self, d->definition, definition.name + " at line " + std::to_string(command.line));
                    !problem.empty())
                    return problem;
        }
        return {};
    };
    return look(look, win, "win");
}

// Reads every walkthrough the run needs; names each that cannot be used.
bool readPlan(const std::filesystem::path& folder, double fps, std::vector<PlannedLevel>& plan, std::ostream& err) {
    bool usable = true;
    std::size_t read = 0;  // bytes of the walkthroughs parsed so far
    bool overBudget = false;
    // Adds one level to the plan, or prints why it cannot and clears usable. It then carries on
    // with the other levels, so one run names all unusable files; only going over the shared
    // budget ends the reading.
    auto add = [&](bool escape, int level) {
        if (overBudget) return;
        PlannedLevel l;
        l.escape = escape;
        l.level = level;
        l.file = folder / walkthroughFileName(escape, level);
        std::error_code ec;
        if (!std::filesystem::exists(l.file, ec)) {
            err << "autoplay: " << levelName(l) << ": expected its walkthrough " << shownFile(l.file.string())
                << ", got no such file\n";
            usable = false;
            return;
        }
        // Past the budget nothing more is read: the size on disk says so first, what was read
        // says so for a file that grew in between.
        const auto refuseOver = [&](std::uintmax_t bytes) {
            err << "autoplay: " << levelName(l) << ": " << shownFile(l.file.string())
                << ": expected the walkthroughs together to be at most " << kMaxWalkthroughBytes << " bytes, got "
                << read + bytes << " with this one\n";
            usable = false;
            overBudget = true;
        };
        // The size is capped at the limit for one script, so a single huge file met first gives 0
        // + limit, which is not over the budget, and goes on to the parser to be judged as one
        // file. If the size cannot be read, the byte check after parsing still applies.
        if (const std::uintmax_t size = std::filesystem::file_size(l.file, ec);
            !ec && read + std::min<std::uintmax_t>(size, script_limits::kMaxScriptBytes) > kMaxWalkthroughBytes)
            return refuseOver(size);
        ParseResult parsed = parseScriptFile(l.file.string());
        if (read + parsed.bytes > kMaxWalkthroughBytes) return refuseOver(parsed.bytes);
        // Added before the parse result is looked at, so files with errors use up the budget too.
        read += parsed.bytes;
        if (!parsed.ok()) {
            for (const auto& e : parsed.errors) err << "autoplay: " << levelName(l) << ": " << e.str() << '\n';
            usable = false;
            return;
        }
        l.script = std::move(parsed.script);
        bool found = false;
        for (std::size_t i = 0; i < l.script.definitions.size(); ++i)
            if (l.script.definitions[i].name == "win") {
                // The loop does not stop at the first match, so the index and line kept are those
                // of the last definition named win.
                l.win = i;
                l.winLine = l.script.definitions[i].line;
                found = true;
            }
        if (!found) {
            err << "autoplay: " << levelName(l) << ": " << shownFile(l.file.string())
                << ": expected a definition of win, got none\n";
            usable = false;
            return;
        }
        if (std::string problem = winProblem(l.script, l.win, fps); !problem.empty()) {
            err << "autoplay: " << levelName(l) << ": " << problem << '\n';
            usable = false;
            return;
        }
        // Entries are added in playing order, and the plan is complete only when usable is still
        // true at the end.
        plan.push_back(std::move(l));
    };
    for (int i = 0; i < kStoryLevels; ++i) add(false, i);
    for (int i = 0; i < kEscapeLevels; ++i) add(true, i);
    return usable;
}

}  // namespace

std::string walkthroughFileName(bool escape, int level) {
    char name[32];
    // Story numbers are padded to two digits, escape numbers are not. The buffer has room for any
    // int: the longest name, with -2147483648, takes 22 characters and the closing zero.
    std::snprintf(name, sizeof name, escape ? "escape-%d.cbs" : "story-%02d.cbs", level);
    return name;
}

int autoplay(const AutoPlayOptions& options) { return autoplay(options, std::cout, std::cerr).exitCode; }

// Checks run from cheap to costly, and each refusal returns before the host is opened or a window
// is made where it can. Once the run has been tried, won or lost, the summary is filled in and
// printed.
AutoPlaySummary autoplay(const AutoPlayOptions& options, std::ostream& out, std::ostream& err) {
    AutoPlaySummary summary;
    std::filesystem::path root = options.contentRoot;
    if (root.empty()) {
        const ContentSearch search = ContentLocator::forThisProgram();
        if (!search.found()) {
            err << "autoplay: " << search.str() << '\n';
            summary.exitCode = kScenarioUnusable;
            return summary;
        }
        root = search.folder();
    }
    const std::filesystem::path folder = options.walkthroughs.empty() ? root / "walkthroughs" : options.walkthroughs;
    std::vector<PlannedLevel> plan;
    if (std::error_code ec; !std::filesystem::is_directory(folder, ec)) {
        err << "autoplay: expected a folder of walkthroughs at " << shownFile(folder.string()) << ", got none\n";
        summary.exitCode = kScenarioUnusable;
        return summary;
    }
    // Must come before readPlan, which uses the frame rate to judge the walkthroughs' frame
    // counts.
    if (std::string expected = run_rules::fpsProblem(options.fps); !expected.empty()) {
        err << "autoplay: expected --fps " << expected << ", got " << num(options.fps) << '\n';
        summary.exitCode = kScenarioUnusable;
        return summary;
    }
    if (!readPlan(folder, options.fps, plan, err)) {
        summary.exitCode = kScenarioUnusable;
        return summary;
    }
    summary.levelsPlanned = static_cast<int>(plan.size());

    std::unique_ptr<TraceFile> trace;
    if (options.trace) {
        // The files the trace must not replace: the walkthroughs about to be played, and the files
        // that make up the store when one was named.
        std::vector<std::filesystem::path> keep;
        for (const auto& l : plan) keep.push_back(l.file);
        if (options.prefs)
            for (auto& file : SqlitePrefStore::filesOf(*options.prefs)) keep.push_back(std::move(file));
        std::string why;
        if (!(trace = TraceFile::create(*options.trace, keep, why))) {
            err << "autoplay: " << why << '\n';
            summary.exitCode = kScenarioUnusable;
            return summary;
        }
    }
    GameHostSettings settings;
    settings.contentRoot = root;
    settings.prefsFile = options.prefs;
    settings.fps = options.fps;
    settings.seed = options.seed;
    GameHostOpening opening = GameHost::open(settings);
    if (!opening.host) {
        if (!opening.storeRefusal.empty()) err << "autoplay: " << opening.storeRefusal << '\n';
        else
            err << "autoplay: expected usable content in " << shownFile(root.string()) << ", got\n"
                << opening.contentErrors.str();
        summary.exitCode = kScenarioUnusable;
        return summary;
    }
    GameHost& host = *opening.host;
    Engine& engine = host.engine();
    std::unique_ptr<AutoPlayWatch> watcher;
    if (options.watch) {
        std::string why = noDisplay();
        // The display is asked about first; the watcher is made only when there is one. In either
        // case why holds the reason that is printed.
        if (!why.empty() || !(watcher = options.watch(engine, why))) {
            err << "autoplay: no window (" << why << ")\n";
            summary.exitCode = kScenarioUnusable;
            return summary;
        }
        // Added before the start, so the watch is already in place when the first scene comes up.
        engine.addSystem(*watcher);
    }
    if (!host.start()) {
        err << "autoplay: expected the start-up scene to load, got none\n";
        summary.exitCode = kScenarioUnusable;
    } else {
        // Lives only in this block, so its counter is taken off the engine while the host still
        // exists.
        AutoPlayer player(host, watcher.get(), trace ? &trace->stream() : nullptr, out, err);
        summary.exitCode = player.play(plan, summary);
    }
    if (watcher) engine.removeSystem(*watcher);

    PrefStore& prefs = host.prefs();
    // The figures below are read from the host's engine, store and services, so they have to be
    // copied before the host is released.
    summary.runSeconds = engine.time().realTime();
    summary.frames = engine.time().frameCount();
    summary.coins = prefs.getInt(progress::kCurrency);
    summary.mission = prefs.getInt(progress::kMission);
    summary.unlockMode = prefs.getInt(progress::kUnlockMode);
    // Starts at 1 for character 0, which is owned without a key, as in shop().
    summary.charactersOwned = 1;
    for (int n = 1; n < kCharacters; ++n)
        if (const char* key = PlayerSelection::ownershipKey(n); key && prefs.getInt(key) == 1)
            ++summary.charactersOwned;
    summary.analyticsEvents = host.analytics().count();
    summary.interstitials = host.adverts().count();
    // The watch was made for this engine, so it goes before the host that owns the engine.
    watcher.reset();
    opening.host.reset();  // the store's last commit, before the verdict

    std::string traceProblem;
    if (trace && !trace->finish(traceProblem)) {
        err << "autoplay: " << traceProblem << '\n';
        // A trace that could not be finished turns a won run into exit 2 but leaves an earlier
        // failure code as it was.
        if (summary.exitCode == kScenarioPassed) summary.exitCode = kScenarioUnusable;
    }
    out << "autoplay: " << summary.levelsWon << " of " << summary.levelsPlanned << " levels won in " << std::fixed
        << std::setprecision(2) << summary.runSeconds << " s game time (" << summary.frames << " frames)\n"
        << std::defaultfloat << "coins " << summary.coins << ", \"Mission1\" " << summary.mission << ", \"UnlockMode\" "
        << summary.unlockMode << ", characters owned " << summary.charactersOwned << ", analytics events "
        << summary.analyticsEvents << ", interstitial requests " << summary.interstitials << '\n';
    return summary;
}

}  // namespace cb
