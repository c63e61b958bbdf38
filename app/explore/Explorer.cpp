/*
 * Plays each chosen level many times, leaves its walkthrough at a random point, and reports what
 * goes wrong with a script that shows it again. explore() checks the options, parses the
 * walkthroughs into plans and makes one ExploreRun for each run; play() follows the walkthrough,
 * wanders by random moves, then tries to finish. Commands that hold are kept in done_, which is
 * both the body of the replay and the means of undoing: a failed move is taken back by opening a
 * new host and playing done_ into it. Findings of the same shape are merged per level.
 */
#include "app/explore/Explorer.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "app/AutoPlay.h"
#include "app/GameHost.h"
#include "app/RunRules.h"
#include "app/scenario/RefResolver.h"
#include "app/scenario/ScenarioRunner.h"
#include "app/scenario/ScriptParser.h"
#include "app/scenario/TraceFile.h"
#include "combat/FightingPed_AA.h"
#include "mission/EscapeLevels.h"
#include "mission/StoryLevels.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/EngineSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/FirstPersonWalker.h"
#include "platform/kits/vehicle/VehicleStatus.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/WidgetRect.h"

namespace cb {

using namespace scenario;

namespace {

// A run whose wandering moves fail this often wanders no further.
constexpr int kMaxRestarts = 4;
// How far the player may stray beyond the navigation mesh's bounds: across, and below its floor.
constexpr float kAreaMarginAcross = 15.0f;
constexpr float kAreaMarginBelow = 2.0f;
// Targets further than this are not worth a walk in the time a move has.
constexpr float kFarthestWalk = 90.0f;

// The splitmix64 step: inputs that differ by one give unrelated outputs. The unsigned arithmetic
// is meant to wrap.
std::uint64_t mixed(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// The run's own seed: one stream per seed, level and run.
std::uint64_t runSeed(std::uint64_t seed, std::size_t level, int run) {
    // Level and run become one number before mixing: level 2, run 5 gives 2000011. Pairs stay
    // distinct as long as a level has fewer than 1000003 runs.
    return mixed(mixed(seed) ^ mixed(static_cast<std::uint64_t>(level) * 1000003ull + static_cast<std::uint64_t>(run)));
}

// Writes text as a quoted word of a script, with a backslash before each quote and backslash, so
// that names and log lines can stand in a replay.
std::string inQuotes(const std::string& text) {
    std::string q = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

// A stream's default precision keeps six significant digits, so 12.3456789 is written 12.3457.
std::string decimal(double v) {
    std::ostringstream s;
    s << v;
    return s.str();
}

// What two findings share when they differ only in numbers (distances, times, positions).
std::string shapeOf(const std::string& text) {
    // A whole run of digits, points and hyphens becomes one mark: "at (3.5, -12)" gives "at (#,
    // #)". Hyphens and full stops in words are folded too, so "story-13" gives "story#"; the
    // result serves for comparison, not for display.
    std::string shape;
    for (char c : text) {
        if (std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-') {
            if (shape.empty() || shape.back() != '#') shape += '#';
        } else {
            shape += c;
        }
    }
    return shape;
}

// A reference that names this object and no other: its name where its siblings' differ, its
// place among them where they do not.
std::string uniquePath(const SceneObject& o) {
    std::string step;
    if (const SceneObject* parent = o.parent()) {
        std::size_t same = 0, index = 0;
        for (std::size_t i = 0; i < parent->childCount(); ++i) {
            const SceneObject* sibling = parent->children()[i];
            if (sibling == &o) index = i;
            if (sibling->name() == o.name()) ++same;
        }
        // The index counts from zero among all the children, not just those of the same name. If
        // the parent's first and third children are both called "Door", they become "#0" and "#2".
        step = same == 1 ? o.name() : "#" + std::to_string(index);
        return uniquePath(*parent) + "/" + step;
    }
    return "/" + o.name();
}

// An object counts as under itself. A null ancestor gives false, because the walk ends before null
// is ever compared, so targets() may pass a player that was not found.
bool under(const SceneObject& o, const SceneObject* ancestor) {
    for (const SceneObject* at = &o; at; at = at->parent())
        if (at == ancestor) return true;
    return false;
}

// Why a person cannot read `text` where it stands: on no canvas, off the screen, or under a
// widget drawn after it (an image of at least half opacity over the text's middle); empty when
// it can be read. `cover` is set to what lies over it. Widgets are drawn in scene order, each
// canvas over the ones before it, so what comes later in the scene lies on top.
std::string unreadable(const Text& text, const SceneObject*& cover) {
    cover = nullptr;
    const SceneObject& o = text.object();
    const std::optional<WidgetBox> box = boxOnCanvas(o);
    if (!box) return "on no canvas";
    // Canvases can be nested. The walk goes on to the top and keeps the last one it meets, so the
    // outermost canvas gives the size of the screen.
    const SceneObject* outer = nullptr;
    for (const SceneObject* at = &o; at; at = at->parent())
        if (at->getComponent<Canvas>()) outer = at;
    const Vec2 screen = outer ? outer->getComponent<Canvas>()->size() : Vec2{};
    const Vec2 middle{box->at.x + box->size.x * 0.5f, box->at.y + box->size.y * 0.5f};
    // Only the middle of the text's box is tested, here and against covers below. A text that is
    // partly cut off or partly covered still counts as readable while its middle is clear.
    if (!WidgetBox{{0, 0}, screen}.contains(middle)) return "outside the screen";
    // Set once the walk reaches the text itself; widgets met before that are drawn below it and
    // cannot hide it. The first cover found is kept, since later calls return at once.
    bool after = false;
    o.scene().forEachObject([&](SceneObject& other) {
        if (cover) return false;
        if (&other == &o) {
            after = true;
            return true;
        }
        // What sits under the text in the hierarchy is taken as part of it, not as something in
        // its way.
        if (!after || !other.activeInHierarchy() || under(other, &o)) return true;
        const Image* image = other.getComponent<Image>();
        if (!image || !image->enabled() || image->color().a < 0.5f) return true;
        if (const auto over = boxOnCanvas(other); over && over->contains(middle)) cover = &other;
        return true;
    });
    return cover ? "covered by " + cover->path() : std::string();
}

// One walkthrough made ready for exploring. `win` is an index into script.definitions, and the
// preamble is a copy of the commands, so a plan can be moved without breaking either. The director
// is the scene object whose panels and buttons the generated commands refer to.
struct LevelPlan {
    std::string name;  // "story-13"
    bool escape = false;
    int level = 0;
    std::filesystem::path file;
    Script script;
    std::size_t win = 0;
    std::vector<Command> preamble;  // what comes before `do win`
    std::string director() const { return escape ? "My_Game_Manager1" : "My_Game_Manager"; }
};

// Watches every frame for what a command's end would miss: the success panel shown again, and
// the player outside the playable area.
class RunWatch : public EngineSystem {
public:
    void endOfFrame() override {
        if (SceneObject* panel = success.get()) {
            const bool shown = panel->activeInHierarchy();
            // Counts the change from hidden to shown, so a panel that stays up for a thousand
            // frames counts once. A count of 2 means it was hidden in between.
            if (shown && !wasShown) ++shows;
            wasShown = shown;
        }
        SceneObject* p = player.get();
        // Once a position is recorded the check rests until inspect() has taken it, so the first
        // place outside is the one reported.
        if (!hasArea || !p || !p->activeInHierarchy() || outside) return;
        const Vec3 at = p->transform().position();
        // There is no test against areaMax.y: being high above the mesh does not count as leaving
        // the area, while falling below its floor does.
        if (at.x < areaMin.x || at.z < areaMin.z || at.y < areaMin.y || at.x > areaMax.x || at.z > areaMax.z)
            outside = at;
    }
    void reset() {
        success = {};
        player = {};
        wasShown = false;
        shows = 0;
        hasArea = false;
        outside.reset();
    }

    Ref<SceneObject> success;
    Ref<SceneObject> player;
    bool wasShown = false;
    int shows = 0;
    bool hasArea = false;
    Vec3 areaMin, areaMax;
    std::optional<Vec3> outside;
};

// `script` is the complete text of the replay, not just its last line. The soft-lock findings
// leave `key` empty, and explore() then makes one from the kind and the shape of the detail.
struct RawFinding {
    std::string kind, detail, script;
    std::string key;  // the same finding in another run has the same key
};

// One run of one level, which may be started several times. The kept commands, the log and the
// sets of things seen or unreachable last through a restart, while the host is replaced and the
// watch is reset. The settings, plan, options and trace stream are not owned and must outlive this
// object.
class ExploreRun {
public:
    // Each start of a run is a fresh program: nothing a run before left behind (a held key, a
    // paused clock, the game's run-long state) can change how it plays, so its replay plays the
    // same under `cellblock run`.
    ExploreRun(const GameHostSettings& settings, const LevelPlan& plan, std::ostream* trace, const ExploreOptions& o)
        : settings_(settings), plan_(plan), trace_(trace), options_(o) {}
    ~ExploreRun() { close(); }
    ExploreRun(const ExploreRun&) = delete;
    ExploreRun& operator=(const ExploreRun&) = delete;

    // Plays one run; false when it could not be played at all (`problem` says why).
    bool play(std::uint64_t seed, int run, std::vector<RawFinding>& found, int& restarts, std::string& problem);

private:
    ScenarioResult exec(const Command& command);
    std::optional<Command> line(const std::string& text);
    bool begin(std::string& problem);
    bool restart(std::string& problem);
    void commit(const Command& command);
    void inspect(std::vector<RawFinding>& found);
    std::string replay(const std::string& last) const;
    bool levelOver();
    bool shown(const std::string& field);
    bool playerDead();
    void wander(std::vector<RawFinding>& found, int& restarts, std::string& problem, bool& abandoned);
    bool tryMove(const std::string& text, std::vector<RawFinding>& found, int& restarts, std::string& problem,
                 bool& abandoned);
    std::vector<std::string> targets(bool& driving);
    std::vector<std::string> armedFighters();

    void close();

    const GameHostSettings& settings_;
    std::unique_ptr<GameHost> host_;
    Engine* engine_ = nullptr;
    const LevelPlan& plan_;
    std::ostream* trace_;
    RunWatch watch_;
    const ExploreOptions& options_;
    // Seeded once in play() and not rewound by a restart, so after a move is taken back the next
    // draw is a new one rather than the same failing move again.
    std::mt19937_64 rng_;
    std::uint64_t seed_ = 0;
    int run_ = 0;
    std::vector<Command> done_;        // every command kept, in order (the replay's body)
    std::unique_ptr<LogCapture> log_;  // the run's log, restarts included
    std::size_t logScanned_ = 0;
    std::set<std::string> seen_;         // what this run already reported
    std::set<std::string> unreachable_;  // targets a move of this run could not reach
    struct Seen {
        std::string text;
        bool showing = false;
    };
    std::map<const Text*, Seen> texts_;  // what each text read at the last look
    int header_ = 0;                     // lines of the replay before its commands
};

std::optional<Command> ExploreRun::line(const std::string& text) {
    ParseResult parsed = parseScript(text, "explore");
    if (!parsed.ok() || parsed.script.commands.size() != 1) return std::nullopt;
    Command c = parsed.script.commands.front();
    c.line = header_ + static_cast<int>(done_.size()) + 1;
    return c;
}

// Plays one command as a script of its own. The walkthrough's definitions go with it so that a
// `do` can find its body. The runner is new each time; what carries over from one command to the
// next is in the engine and the store. The caller decides from the exit code whether to commit the
// command.
ScenarioResult ExploreRun::exec(const Command& command) {
    Script s;
    s.file = plan_.name + "-run" + std::to_string(run_) + ".cbs";
    s.definitions = plan_.script.definitions;
    s.commands.push_back(command);
    ScenarioRunner runner(*engine_, host_->prefs());
    runner.setTrace(trace_);
    return runner.run(s);
}

// Keeps a command that held, without playing it. The copy is renumbered because a command taken
// from the walkthrough still carries its line in that file.
void ExploreRun::commit(const Command& command) {
    Command kept = command;
    kept.line = header_ + static_cast<int>(done_.size()) + 1;
    done_.push_back(std::move(kept));
}

// The lines written before the kept commands must match header_ as play() counts it: one for the
// comment, then each definition's body with its `define` and `end`. If the layout changes here,
// the count there must change too.
std::string ExploreRun::replay(const std::string& last) const {
    std::ostringstream s;
    s << "# " << plan_.name << ", cellblock explore run " << run_ << " (seed " << seed_ << ")\n";
    for (const Definition& d : plan_.script.definitions) {
        s << "define " << d.name << '\n';
        for (const Command& c : d.commands) s << c.text << '\n';
        s << "end\n";
    }
    for (const Command& c : done_) s << c.text << '\n';
    if (!last.empty()) s << last << '\n';
    return s.str();
}

// Asks by playing an `expect`, so the field is found the way a script would find it. False covers
// every outcome but a pass, so a reference that cannot be resolved reads as "not shown".
bool ExploreRun::shown(const std::string& field) {
    auto c = line("expect active " + plan_.director() + "." + field);
    return c && exec(*c).exitCode == kScenarioPassed;
}

bool ExploreRun::levelOver() { return shown("SuccessPanel") || shown("FailPanel"); }

// Without a player, or without a FirstPersonPlayer on it, the answer is false.
bool ExploreRun::playerDead() {
    SceneObject* p = watch_.player.get();
    const auto* health = p ? p->getComponent<FirstPersonPlayer>() : nullptr;
    return health && health->hitPoints() <= 0;
}

// The engine has been given watch_, a member of this object, so it is removed while the engine
// still exists. Only then is the host dropped, and the raw engine pointer with it.
void ExploreRun::close() {
    if (host_) host_->engine().removeSystem(watch_);
    host_.reset();
    engine_ = nullptr;
}

// Opens a new host and plays the kept commands into it. The first start and every restart both
// come through here, so the state reached depends on done_ alone and not on what an earlier host
// went through. A kept command that fails now ends the attempt with its message as the problem.
bool ExploreRun::begin(std::string& problem) {
    close();
    watch_.reset();
    GameHostOpening opening = GameHost::open(settings_);
    if (!opening.host) {
        problem = opening.storeRefusal.empty() ? opening.contentErrors.str() : opening.storeRefusal;
        return false;
    }
    host_ = std::move(opening.host);
    engine_ = &host_->engine();
    engine_->addSystem(watch_);
    for (const Command& c : done_) {
        const ScenarioResult r = exec(c);
        if (r.exitCode != kScenarioPassed) {
            problem = r.message;
            return false;
        }
    }
    // The watch gets its targets only after the kept commands have run. Until then it has no panel
    // and no area, so nothing that happens while they are played over is counted a second time.
    Scene& scene = engine_->scene();
    scene.forEachObject([&](SceneObject& o) {
        if (!watch_.player.get() && o.compareTag("Player") && o.getComponent<FirstPersonWalker>()) watch_.player = &o;
    });
    RefResolver refs(*engine_);
    // This check is parsed but not played. Only its reference is used, so that the watch follows
    // the very object a script means by the success panel.
    if (auto c = line("expect active " + plan_.director() + ".SuccessPanel")) {
        const auto* e = std::get_if<Expect>(&c->body);
        Found f = e ? refs.resolve(e->what.ref) : Found{};
        if (f.good()) watch_.success = objectOf(f.object);
    }
    // Without a navigation mesh hasArea stays false and the player's position is not checked. With
    // one reaching from (0, 0, 0) to (100, 5, 100), the player may go from -15 to 115 in x and z,
    // and down to -2.
    if (NavMesh* mesh = NavigationSystem::of(*engine_).mesh()) {
        watch_.hasArea = true;
        watch_.areaMin = mesh->boundsMin() - Vec3{kAreaMarginAcross, kAreaMarginBelow, kAreaMarginAcross};
        watch_.areaMax = mesh->boundsMax() + Vec3{kAreaMarginAcross, 0, kAreaMarginAcross};
    }
    return true;
}

// The commands played here have all held once, so a failure means that the run is not repeatable.
// That makes it a problem of the run and not a finding about the level.
bool ExploreRun::restart(std::string& problem) {
    if (!begin(problem)) {
        problem = "the run did not play the same way again: " + problem;
        return false;
    }
    return true;
}

// Gathers what has gone wrong since the last look: log lines, a second win, a player outside the
// area, texts that cannot be read. A command must be committed before this is called, or the
// replay attached to a finding would lack the command that caused it.
void ExploreRun::inspect(std::vector<RawFinding>& found) {
    // `key`: what makes two findings the same one (their detail less its numbers, unless given).
    auto report = [&](const std::string& kind, const std::string& detail, const std::string& last,
                      const std::string& key = {}) {
        const std::string same = kind + '\n' + (key.empty() ? shapeOf(detail) : key);
        // insert() tells whether the key is new to this run. seen_ is not cleared by a restart, so
        // what the replayed commands cause again is not reported again.
        if (seen_.insert(same).second) found.push_back({kind, detail, replay(last), same});
    };
    const auto& lines = log_->lines();
    // logScanned_ carries on from the last look. The capture spans restarts, so lines logged again
    // by a replay are read as well, and are then dropped by their key.
    for (; logScanned_ < lines.size(); ++logScanned_) {
        const LogLine& l = lines[logScanned_];
        if (l.level < LogLevel::Warning) continue;
        // The word "skipped" goes before the level: an error that contains it is filed as a
        // skipped step.
        const char* kind = l.text.find("skipped") != std::string::npos ? "skipped step"
                           : l.level == LogLevel::Error                ? "error"
                                                                       : "warning";
        report(kind, l.text, "expect not log " + inQuotes(l.text));
    }
    // `shows` is not set back, so this holds at every later look as well. The shape hides the
    // number, so "showed 2 times" and "showed 3 times" share one key and give one finding.
    if (watch_.shows > 1)
        report("won twice", "the success panel showed " + std::to_string(watch_.shows) + " times",
               "# the level has been won a second time here\nexpect not active " + plan_.director() + ".SuccessPanel");
    if (watch_.outside) {
        // The replay asks for a distance from the centre of the area, with the length from centre
        // to corner as its limit. For an area of 130 by 7 by 130 that is about 92.
        const Vec3 centre = (watch_.areaMin + watch_.areaMax) * 0.5f;
        const Vec3 at = *watch_.outside;
        report("left the playable area",
               "the player at (" + decimal(at.x) + ", " + decimal(at.y) + ", " + decimal(at.z) + ")",
               "# the player has left the playable area by here\nexpect position " +
                   inQuotes(uniquePath(*watch_.player.get())) + " " + decimal(centre.x) + " " + decimal(centre.y) +
                   " " + decimal(centre.z) + " " + decimal((watch_.areaMax - centre).length()));
        // Both are cleared so that the watch stops recording. A restart turns the area check on
        // again, but the detail has the same shape whatever the position, so seen_ drops the
        // repeat.
        watch_.outside.reset();
        watch_.hasArea = false;  // once a run
    }
    // Texts the rules changed or showed since the last look must be where a person reads them
    // (while the pause panel is up, nothing below it need be). One finding for each thing that
    // stands in the way, naming the texts it hides.
    std::vector<Text*> texts;
    engine_->scene().findAll(texts, false);
    const bool paused = shown("PausePanel");
    std::map<std::string, std::pair<std::vector<std::string>, std::string>> unread;  // why -> texts, replay line
    for (Text* t : texts) {
        // A text met for the first time gets an entry with `showing` false, so one that is already
        // up at the first look counts as news.
        Seen& last = texts_[t];
        const bool showing = t->enabled() && t->object().activeInHierarchy() && !t->text().empty();
        const bool news = showing && (!last.showing || t->text() != last.text);
        // Stored before the test for a pause. A text that changes while the pause panel is up is
        // therefore passed over for good, unless it changes or is shown anew later.
        last = {t->text(), showing};
        if (!news || paused) continue;
        const SceneObject* cover = nullptr;
        const std::string why = unreadable(*t, cover);
        if (why.empty()) continue;
        // Texts behind the same cover share an entry. A text with no cover gets its own path added
        // to the reason, so two texts that are off the screen remain two findings.
        auto& [names, expectation] = unread[cover ? why : why + " (" + t->object().path() + ")"];
        names.push_back(inQuotes(t->text()) + " on " + uniquePath(t->object()));
        if (cover) expectation = "expect inactive " + inQuotes(uniquePath(*cover));
    }
    for (const auto& [why, entry] : unread) {
        const auto& [names, expectation] = entry;
        std::string list;
        // Names at most three texts: five hidden ones are given as three names "and 2 more".
        for (std::size_t i = 0; i < names.size() && i < 3; ++i) list += (i ? ", " : "") + names[i];
        if (names.size() > 3) list += " and " + std::to_string(names.size() - 3) + " more";
        // The reason is passed as the key in place of the detail's shape, so the same cover hiding
        // other texts later in the run is not a new finding.
        report("not drawn", why + ": " + list,
               "# here " + list + " cannot be read: " + why + (expectation.empty() ? "" : "\n" + expectation), why);
    }
}

// Lists where a wandering move may head: vehicles, objects with a FightingPed_AA, and enabled
// trigger colliders. `driving` tells the caller whether to walk or to drive. Distances are
// measured from the player's car when he has one, else from the player, else from the origin.
std::vector<std::string> ExploreRun::targets(bool& driving) {
    driving = false;
    Scene& scene = engine_->scene();
    const SceneObject* player = watch_.player.get();
    std::vector<VehicleStatus*> vehicles;
    scene.findAll(vehicles, true);
    const SceneObject* car = nullptr;
    for (VehicleStatus* v : vehicles)
        if (v->vehicleStatus() == VehicleStatus::kPlayer) car = &v->object();
    driving = car != nullptr;
    const Vec3 from = car ? car->transform().position() : player ? player->transform().position() : Vec3{};
    std::vector<std::string> out;
    scene.forEachObject([&](SceneObject& o) {
        // The player's own parts and those of the car he drives are left out, since a move to them
        // would go nowhere.
        if (!o.activeInHierarchy() || under(o, player) || (car && under(o, car))) return;
        bool interesting = o.getComponent<VehicleStatus>() || o.getComponent<FightingPed_AA>();
        if (!interesting)
            if (const Collider* c = o.getComponent<Collider>(); c && c->enabled() && c->trigger()) interesting = true;
        if (!interesting) return;
        const Vec3 d = o.transform().position() - from;
        // Only the distance across the ground counts, not the height, and only for walks. A drive
        // may be sent to any distance.
        if (!driving && std::hypot(d.x, d.z) > kFarthestWalk) return;
        out.push_back(uniquePath(o));
    });
    return out;
}

// Takes every fighter whose component is enabled and who is not dead; no weapon is looked at.
std::vector<std::string> ExploreRun::armedFighters() {
    std::vector<FightingPed_AA*> fighters;
    engine_->scene().findAll(fighters, true);
    std::vector<std::string> out;
    for (FightingPed_AA* f : fighters)
        if (f->enabled() && !f->dead) out.push_back(uniquePath(f->object()));
    return out;
}

// Plays a wandering move; one that does not hold is taken back by playing the run again
// without it. False when the run cannot go on.
bool ExploreRun::tryMove(const std::string& text, std::vector<RawFinding>& found, int& restarts, std::string& problem,
                         bool& abandoned) {
    auto c = line(text);
    // A move that does not parse is passed over, and the wandering goes on.
    if (!c) return true;
    const std::uint64_t framesBefore = engine_->time().frameCount();
    const ScenarioResult r = exec(*c);
    if (r.exitCode == kScenarioPassed) {
        commit(*c);
        inspect(found);
        return true;
    }
    // This exit code means that the command could not be played, as opposed to having failed, so
    // there is no point in starting over: the run is abandoned with its message.
    if (r.exitCode == kScenarioUnusable) {
        problem = r.message;
        abandoned = true;
        return false;
    }
    if (engine_->time().frameCount() == framesBefore) return true;  // refused at once: nothing to take back
    // The failed command was never committed, so playing done_ again leads to the moment just
    // before it.
    ++restarts;
    if (!restart(problem)) {
        abandoned = true;
        return false;
    }
    return true;
}

void ExploreRun::wander(std::vector<RawFinding>& found, int& restarts, std::string& problem, bool& abandoned) {
    // Game time, not real time. A restart plays the clock back to where it stood before the failed
    // move, so the time that move took is not charged to the wandering.
    const double began = engine_->time().time();
    int takenBack = 0;
    for (int move = 0; move < options_.wanderMoves; ++move) {
        if (engine_->time().time() - began >= options_.wanderSeconds || levelOver()) return;
        // `restarts` is the caller's total over all runs, so only its change across this move says
        // whether the move was taken back.
        const int restartsBefore = restarts;
        std::uniform_real_distribution<double> roll(0.0, 1.0);
        const double pick = roll(rng_);
        bool ok = true;
        // Of a hundred moves about 55 head somewhere, 15 pick a fight, 12 open the pause panel and
        // 18 wait. A choice with nothing to choose from still uses up a move, so the loop ends
        // even in an empty scene.
        if (pick < 0.55) {
            bool driving = false;
            std::vector<std::string> places = targets(driving);
            std::erase_if(places, [&](const std::string& p) { return unreachable_.count(p) > 0; });
            if (places.empty()) continue;
            const std::string to = places[std::uniform_int_distribution<std::size_t>(0, places.size() - 1)(rng_)];
            const int before = restarts;
            ok = tryMove((driving ? "drive-to " : "walk-to ") + inQuotes(to) +
                             (driving ? " within 5 timeout 25" : " within 1.5 timeout 15"),
                         found, restarts, problem, abandoned);
            // Only a target whose move cost a restart is struck off. One that was refused before a
            // frame ran may be drawn again.
            if (restarts != before) unreachable_.insert(to);
        } else if (pick < 0.7) {
            const std::vector<std::string> fighters = armedFighters();
            if (fighters.empty()) continue;
            const std::string& who = fighters[std::uniform_int_distribution<std::size_t>(0, fighters.size() - 1)(rng_)];
            ok = tryMove("fight " + inQuotes(who) + " timeout 20", found, restarts, problem, abandoned);
        } else if (pick < 0.82) {
            // The pause panel opened, looked at, closed.
            auto pause = line("tap-op " + plan_.director() + ".Dia_Paused");
            if (!pause || exec(*pause).exitCode != kScenarioPassed) continue;
            commit(*pause);
            ok = tryMove("wait 1", found, restarts, problem, abandoned) &&
                 tryMove("tap-op " + plan_.director() + ".ResumeBtn", found, restarts, problem, abandoned);
        } else {
            // Rounded to a tenth of a second: 2.3456 becomes 2.3 in the command and in the replay.
            const double seconds = std::round(std::uniform_real_distribution<double>(0.5, 3.0)(rng_) * 10) / 10;
            ok = tryMove("wait " + decimal(seconds), found, restarts, problem, abandoned);
        }
        if (!ok) return;
        // Counts the moves that were taken back; the fourth ends the wandering. The walkthrough is
        // still finished after that.
        if (restarts != restartsBefore && ++takenBack >= kMaxRestarts) return;
    }
}

// Returns true also when the level turned out to be broken, since that is a result; false is for a
// run that gave none. The per-run state is cleared first and header_ is counted before the first
// call of line(), which needs it for numbering.
bool ExploreRun::play(std::uint64_t seed, int run, std::vector<RawFinding>& found, int& restarts,
                      std::string& problem) {
    seed_ = seed;
    run_ = run;
    rng_.seed(seed);
    done_.clear();
    seen_.clear();
    unreachable_.clear();
    texts_.clear();
    // Made before the host is opened, so what is logged during start-up is inspected too.
    log_ = std::make_unique<LogCapture>();
    logScanned_ = 0;
    header_ = 1;
    for (const Definition& d : plan_.script.definitions) header_ += 2 + static_cast<int>(d.commands.size());

    auto seedLine = line("seed " + std::to_string(seed));
    if (!seedLine) {
        problem = "the seed line";
        return false;
    }
    commit(*seedLine);
    // A run before may have left the game paused; a fresh program starts at the time scale 1.
    if (auto running = line("timescale 1")) commit(*running);
    // Kept without being played: begin() plays the whole of done_ next, from the seed line on.
    for (const Command& c : plan_.preamble) commit(c);
    if (!begin(problem)) return false;
    inspect(found);

    // Where the player goes his own way: before one of the walkthrough's moves.
    const std::vector<Command>& win = plan_.script.definitions[plan_.win].commands;
    std::vector<std::size_t> moves;
    for (std::size_t i = 0; i < win.size(); ++i)
        if (std::holds_alternative<WalkTo>(win[i].body) || std::holds_alternative<DriveTo>(win[i].body) ||
            std::holds_alternative<Fight>(win[i].body))
            moves.push_back(i);
    // The chosen move is not played before the wandering; the finish starts with it. A walkthrough
    // with no such move is left at its very start.
    const std::size_t from =
        moves.empty() ? 0 : moves[std::uniform_int_distribution<std::size_t>(0, moves.size() - 1)(rng_)];
    for (std::size_t i = 0; i < from; ++i) {
        const ScenarioResult r = exec(win[i]);
        if (r.exitCode != kScenarioPassed) {
            // The walkthrough itself does not hold as written: a finding of its own.
            inspect(found);
            found.push_back({"soft-lock", "the walkthrough as written: " + r.message, replay(win[i].text), {}});
            return true;
        }
        commit(win[i]);
        inspect(found);
    }

    bool abandoned = false;
    wander(found, restarts, problem, abandoned);
    if (abandoned) return false;
    if (shown("FailPanel")) return true;  // lost while wandering: the player's doing

    // Finish by the rest of the walkthrough, from where the player stands. A move that does not
    // hold now (the way is held up by a dialogue the wandering opened, say) is taken back and
    // tried once more after the next step that holds.
    std::string firstMiss;
    // Holds one missed move at most. Within step(), a miss is stored only while this is empty and
    // the move was not itself a second try, so no move is tried a third time.
    std::optional<Command> retry;
    // Separate from the count in wander(), so a run that used up its restarts there has a new
    // allowance for the finish.
    int takenBack = 0;
    auto isMove = [](const Command& c) {
        return std::holds_alternative<WalkTo>(c.body) || std::holds_alternative<DriveTo>(c.body) ||
               std::holds_alternative<Fight>(c.body) || std::holds_alternative<Shoot>(c.body) ||
               std::holds_alternative<Do>(c.body);
    };
    // Plays one step of the finish: false when the run cannot go on.
    auto step = [&](const Command& c, bool retried) -> bool {
        // Compared after a failure: an unchanged frame count shows that the game did not advance,
        // so there is nothing to undo and no restart to pay for.
        const std::uint64_t framesBefore = engine_->time().frameCount();
        const ScenarioResult r = exec(c);
        if (r.exitCode == kScenarioPassed) {
            commit(c);
            inspect(found);
            return true;
        }
        if (r.exitCode == kScenarioUnusable) {
            problem = r.message;
            abandoned = true;
            return false;
        }
        // The first miss is the one quoted if the level never ends, as later misses often follow
        // from it.
        if (firstMiss.empty()) firstMiss = r.message;
        if (const auto* u = std::get_if<Until>(&c.body)) {
            // Waited out: the replay waits as long.
            if (auto w = line("wait " + decimal(u->within))) {
                // Kept but not played, because its frames have already run. An `until` that timed
                // out after 30 seconds stands in the replay as `wait 30`.
                commit(*w);
                inspect(found);
            }
        } else if (isMove(c)) {
            // False without `abandoned` ends the run quietly: play() then returns true and adds no
            // soft-lock for a player who died.
            if (playerDead()) return false;
            // Won on the way: an escape's success comes a few seconds after its goal and stops
            // the clock under whatever the walkthrough was doing then.
            if (shown("SuccessPanel")) return true;
            if (engine_->time().frameCount() == framesBefore) {
                if (!retried && !retry) retry = c;  // refused at once: nothing to take back
                return true;
            }
            // Four misses may be taken back; the fifth is reported as a soft-lock, with the
            // failing command as the replay's last line.
            if (++takenBack > kMaxRestarts) {
                found.push_back({"soft-lock", r.message, replay(c.text), {}});
                return false;
            }
            ++restarts;
            if (!restart(problem)) {
                abandoned = true;
                return false;
            }
            // Stored after the restart, so the move waits while the walkthrough goes on from the
            // state before it.
            if (!retried && !retry) retry = c;
        }
        // A tap or a check that no longer applies ran no frames: passed over.
        return true;
    };
    bool going = true;
    for (std::size_t i = from; going && i < win.size() && !shown("SuccessPanel"); ++i) {
        if (shown("FailPanel")) break;
        // The slot is emptied before step i is played, so that a miss of step i can take it. The
        // older move follows right after, whether or not step i held: if A misses, the order is A,
        // B, A, C.
        const std::optional<Command> pending = std::exchange(retry, std::nullopt);
        going = step(win[i], false);
        if (going && pending) going = step(*pending, true);
    }
    // A miss of the last step has no next turn of the loop to be retried in, so it gets its second
    // try here.
    if (going && retry && !shown("SuccessPanel")) going = step(*std::exchange(retry, std::nullopt), true);
    if (abandoned) return false;
    // The run ended inside step(), by a reported soft-lock or the player's death, so the closing
    // check below must not add another finding.
    if (!going) return true;
    inspect(found);
    // A level not won by a player still alive is a soft-lock, whether it was lost or never ended.
    // The replay ends with a check for the success panel, which fails where this run failed.
    if (!shown("SuccessPanel") && !playerDead())
        found.push_back({"soft-lock",
                         (shown("FailPanel") ? "the level was lost on the way to its end" : "the level never ended") +
                             (firstMiss.empty() ? std::string() : "; first miss: " + firstMiss),
                         replay("expect active " + plan_.director() + ".SuccessPanel"),
                         {}});
    return true;
}

// The walkthroughs of the levels asked for, parsed; names each that cannot be used.
bool readPlans(const std::filesystem::path& folder, const std::vector<std::string>& names,
               std::vector<LevelPlan>& plans, std::ostream& err) {
    // A bad walkthrough does not stop the loop, so one call names them all; a single bad one still
    // makes the result false.
    bool usable = true;
    for (const std::string& name : names) {
        LevelPlan p;
        p.name = name;
        p.escape = name.starts_with("escape-");
        // Takes the number after the hyphen: "escape-3" gives 3 and "story-07" gives 7. The names
        // must come from explorableLevels(), because std::stoi throws on text without a number.
        p.level = std::stoi(name.substr(name.find('-') + 1));
        p.file = folder / walkthroughFileName(p.escape, p.level);
        ParseResult parsed = parseScriptFile(p.file.string());
        if (!parsed.ok()) {
            for (const auto& e : parsed.errors) err << "explore: " << name << ": " << e.str() << '\n';
            usable = false;
            continue;
        }
        p.script = std::move(parsed.script);
        bool found = false;
        for (std::size_t i = 0; i < p.script.definitions.size(); ++i)
            if (p.script.definitions[i].name == "win") {
                p.win = i;
                found = true;
            }
        // The size stands for "not found". Commands after the first `do win` are not used, since a
        // run has its own way of finishing.
        std::size_t doWin = p.script.commands.size();
        for (std::size_t i = 0; i < p.script.commands.size(); ++i)
            if (const Do* d = std::get_if<Do>(&p.script.commands[i].body); d && d->name == "win") {
                doWin = i;
                break;
            }
        if (!found || doWin == p.script.commands.size()) {
            err << "explore: " << name << ": " << p.file.string() << ": expected a definition of win and a do win\n";
            usable = false;
            continue;
        }
        p.preamble.assign(p.script.commands.begin(), p.script.commands.begin() + static_cast<long>(doWin));
        plans.push_back(std::move(p));
    }
    return usable;
}

}  // namespace

// Lists the story levels first, then the escape levels, leaving out those without a walkthrough
// file. If there were 20 story levels, i = 22 would be "escape-2". explore() makes each level's
// seeds from its place in this list, so a file added or removed changes the runs of the levels
// after it.
std::vector<std::string> explorableLevels(const std::filesystem::path& walkthroughs) {
    std::vector<std::string> names;
    std::error_code ec;
    for (int i = 0; i < StoryLevels::count() + EscapeLevels::count(); ++i) {
        const bool escape = i >= StoryLevels::count();
        const int level = escape ? i - StoryLevels::count() : i;
        if (!std::filesystem::exists(walkthroughs / walkthroughFileName(escape, level), ec)) continue;
        char name[16];
        std::snprintf(name, sizeof name, escape ? "escape-%d" : "story-%02d", level);
        names.push_back(name);
    }
    return names;
}

int explore(const ExploreOptions& options) { return explore(options, std::cout, std::cerr).exitCode; }

// Everything that can be refused is checked before the first run. After that, a run that cannot be
// played is named on `err` and the others go on. Findings are printed level by level and also
// returned in the report.
ExploreReport explore(const ExploreOptions& options, std::ostream& out, std::ostream& err) {
    ExploreReport report;
    const std::filesystem::path root =
        options.contentRoot.empty() ? ContentLibrary::defaultRoot() : options.contentRoot;
    const std::filesystem::path folder = options.walkthroughs.empty() ? root / "walkthroughs" : options.walkthroughs;
    auto unusable = [&](const std::string& message) {
        err << "explore: " << message << '\n';
        report.exitCode = kScenarioUnusable;
        return report;
    };
    if (options.runs < 1 || options.runs > kExploreMaxRuns)
        return unusable("expected --runs from 1 to " + std::to_string(kExploreMaxRuns) + ", got " +
                        std::to_string(options.runs));
    // Written as a negated range so that NaN, which fails every comparison, is refused as well.
    if (!(options.wanderSeconds >= 0 && options.wanderSeconds <= kExploreMaxWanderSeconds))
        return unusable("expected a wander of 0 to " + decimal(kExploreMaxWanderSeconds) + " s, got " +
                        decimal(options.wanderSeconds));
    if (std::string expected = run_rules::fpsProblem(options.fps); !expected.empty())
        return unusable("expected --fps " + expected + ", got " + decimal(options.fps));
    const std::vector<std::string> known = explorableLevels(folder);
    if (known.empty()) return unusable("expected walkthroughs in " + folder.string() + ", got none");
    std::vector<std::string> names;
    // An empty list means "all". Repeats are not removed: "all" together with one level's name
    // plays that level twice with the same seeds.
    for (const std::string& asked : options.levels.empty() ? std::vector<std::string>{"all"} : options.levels) {
        if (asked == "all") {
            names.insert(names.end(), known.begin(), known.end());
        } else if (std::find(known.begin(), known.end(), asked) != known.end()) {
            names.push_back(asked);
        } else {
            std::string list;
            for (const auto& n : known) list += (list.empty() ? "" : ", ") + n;
            return unusable("expected a level of " + list + " or all, got " + inQuotes(asked));
        }
    }
    std::vector<LevelPlan> plans;
    if (!readPlans(folder, names, plans, err)) {
        report.exitCode = kScenarioUnusable;
        return report;
    }

    std::unique_ptr<TraceFile> trace;
    if (options.trace) {
        std::vector<std::filesystem::path> keep;
        for (const auto& p : plans) keep.push_back(p.file);
        std::string why;
        if (!(trace = TraceFile::create(*options.trace, keep, why))) return unusable(why);
    }
    if (options.scripts) {
        std::error_code ec;
        std::filesystem::create_directories(*options.scripts, ec);
        if (!std::filesystem::is_directory(*options.scripts, ec))
            return unusable("expected a folder for the scripts at " + options.scripts->string() + ", got none");
    }

    // As `cellblock run` plays a script: a fresh store in memory, the seed the script gives.
    GameHostSettings settings;
    settings.contentRoot = options.contentRoot;
    settings.fps = options.fps;
    {
        // Opens a host only to see that it can be done, then drops it. Content that cannot be used
        // gives one message here instead of one for each run.
        GameHostOpening opening = GameHost::open(settings);
        if (!opening.host)
            return unusable(opening.storeRefusal.empty() ? "expected usable content in " + root.string() + ", got\n" +
                                                               opening.contentErrors.str()
                                                         : opening.storeRefusal);
    }
    LogCapture quiet;  // the runs' own lines are read by each run, not printed

    for (std::size_t l = 0; l < plans.size(); ++l) {
        const LevelPlan& plan = plans[l];
        std::vector<ExploreFinding> levelFindings;
        // Maps a finding's key to its index in levelFindings. Both are made anew for each level,
        // so the same fault in two levels is reported under each.
        std::map<std::string, std::size_t> byShape;
        // The level's place among all levels, so that a run of one level plays what the same
        // run plays in a run of them all.
        const auto place = static_cast<std::size_t>(std::find(known.begin(), known.end(), plan.name) - known.begin());
        for (int run = 0; run < options.runs; ++run) {
            const std::uint64_t seed = runSeed(options.seed, place, run);
            ExploreRun player(settings, plan, trace ? &trace->stream() : nullptr, options);
            std::vector<RawFinding> found;
            std::string problem;
            ++report.runs;
            // An unplayable run still counts in report.runs, but what it had found up to then is
            // dropped.
            if (!player.play(seed, run, found, report.restarts, problem)) {
                err << "explore: " << plan.name << " run " << run << " (seed " << seed << "): " << problem << '\n';
                report.exitCode = kScenarioUnusable;
                continue;
            }
            for (RawFinding& f : found) {
                const std::string key = f.key.empty() ? f.kind + '\n' + shapeOf(f.detail) : f.key;
                if (auto it = byShape.find(key); it != byShape.end()) {
                    // A run gives at most one finding for a key, so this counts runs and cannot
                    // exceed the number played. The detail and replay kept are those of the first
                    // run that showed it.
                    ++levelFindings[it->second].runsShowing;
                    continue;
                }
                byShape[key] = levelFindings.size();
                ExploreFinding finding;
                finding.level = plan.name;
                finding.kind = f.kind;
                finding.detail = f.detail;
                finding.run = run;
                finding.seed = seed;
                finding.runsShowing = 1;
                finding.script = std::move(f.script);
                levelFindings.push_back(std::move(finding));
            }
        }
        for (ExploreFinding& f : levelFindings) {
            out << f.level << ": " << f.kind << " (" << f.runsShowing << " of " << options.runs
                << (options.runs == 1 ? " run" : " runs") << "; first run " << f.run << ", seed " << f.seed
                << "): " << f.detail << '\n';
            if (options.scripts) {
                // The number at the end is the finding's place in the whole report, which keeps
                // names distinct when one run has several findings: "story-13-run2-7.cbs".
                f.scriptFile = (*options.scripts / (f.level + "-run" + std::to_string(f.run) + "-" +
                                                    std::to_string(report.findings.size()) + ".cbs"))
                                   .string();
                std::ofstream(f.scriptFile, std::ios::binary | std::ios::trunc) << f.script;
                out << "  replay: cellblock run " << f.scriptFile << '\n';
            } else {
                std::istringstream lines(f.script);
                for (std::string text; std::getline(lines, text);) out << "  | " << text << '\n';
            }
            report.findings.push_back(std::move(f));
        }
    }
    std::string traceProblem;
    // The trace is finished after the last run. If that fails, the findings already printed stand,
    // but the exit code says that the output cannot be relied on.
    if (trace && !trace->finish(traceProblem)) {
        err << "explore: " << traceProblem << '\n';
        report.exitCode = kScenarioUnusable;
    }
    out << "explore: " << report.runs << (report.runs == 1 ? " run" : " runs") << " over " << plans.size() << " level"
        << (plans.size() == 1 ? "" : "s") << ", " << report.findings.size() << " finding"
        << (report.findings.size() == 1 ? "" : "s") << '\n';
    // Findings change only an exit code of 0, so a run or trace that was unusable outranks them.
    if (report.exitCode == 0 && !report.findings.empty()) report.exitCode = kScenarioFailed;
    return report;
}

}  // namespace cb
