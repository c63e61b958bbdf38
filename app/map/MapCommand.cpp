/*
 * Resolves a level name, draws that level from above into a PNG and lists what the picture shows.
 * The walkthrough is read and the output file opened before any game runs, so a bad name, script
 * or target costs nothing. A requested walkthrough is then played in one game host, which leaves
 * its path in the outcome. A second, fresh host loads the level, and its survey is painted
 * together with that path. Failures return early with an exit code, except that a walkthrough
 * stopping part way still gets its map.
 */
#include "app/map/MapCommand.h"

#include <cstdio>
#include <iomanip>
#include <iostream>

#include "app/AutoPlay.h"
#include "app/GameHost.h"
#include "app/scenario/ScenarioRunner.h"
#include "app/scenario/ScriptParser.h"
#include "app/scenario/TraceFile.h"
#include "mission/EscapeLevels.h"
#include "mission/My_Game_Manager.h"
#include "mission/My_Game_Manager1.h"
#include "mission/StoryLevels.h"
#include "platform/content/ContentLibrary.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

namespace cb::levelmap {

namespace fs = std::filesystem;
using namespace scenario;

namespace {

// The rate of the host the map is surveyed in, and of a walkthrough whose script sets none.
constexpr double kDefaultFps = 60;

std::string sceneOf(const LevelName& l) { return l.escape ? "Escape" : "Story"; }

// The lines every walkthrough starts its level with.
std::string setUpLines(const LevelName& l) {
    // Escape level 3 gives `prefs clear`, `level 3`, `start Escape`, `frames 1`. The store is
    // emptied first so that the level choice after it is what the scene starts with.
    return "prefs clear\nlevel " + std::to_string(l.level) + "\nstart " + sceneOf(l) + "\nframes 1\n";
}

// Looks up the level's root object in the director's own list. The result is null when the scene
// has no director or the list is too short; a negative level turns into a huge index and fails the
// same bound check.
SceneObject* levelGroup(Engine& engine, const LevelName& l) {
    auto entry = [&](const std::vector<Ref<SceneObject>>& levels) -> SceneObject* {
        return static_cast<std::size_t>(l.level) < levels.size() ? levels[static_cast<std::size_t>(l.level)].get()
                                                                 : nullptr;
    };
    if (l.escape) {
        auto* g = engine.scene().findFirst<My_Game_Manager1>(false);
        return g ? entry(g->Levels) : nullptr;
    }
    auto* g = engine.scene().findFirst<My_Game_Manager>(false);
    return g ? entry(g->Levels) : nullptr;
}

// Shows the level and places the player and the car by the director's own rule.
bool showLevel(Engine& engine, const LevelName& l) {
    // The two campaigns have separate director types, so each is looked up by its own. False means
    // that the scene holds none, which the caller reports.
    if (l.escape) {
        auto* g = engine.scene().findFirst<My_Game_Manager1>(false);
        if (!g) return false;
        g->LevelsandPositions();
    } else {
        auto* g = engine.scene().findFirst<My_Game_Manager>(false);
        if (!g) return false;
        g->LevelsandPositions();
    }
    engine.runFrame();  // agents and obstacles follow their objects to where they were put
    return true;
}

// Hands back the whole opening, not just its engine, because the opening holds the host: callers
// keep it for as long as they use the engine. On failure the reason is already on `err`.
std::optional<GameHostOpening> openGame(const fs::path& contentRoot, double fps, const std::string& what,
                                        std::ostream& err) {
    GameHostSettings settings;
    settings.contentRoot = contentRoot;
    settings.fps = fps;
    GameHostOpening opening = GameHost::open(settings);
    if (opening.host) return opening;
    // An empty content root is passed to the host as it is, so the folder to name in the message
    // is worked out here.
    const fs::path root = contentRoot.empty() ? ContentLibrary::defaultRoot() : contentRoot;
    err << "map: " << what << ": expected usable content in " << root.string() << ", got\n"
        << opening.contentErrors.str();
    return std::nullopt;
}

// Every file of the content folder: a picture must never land on one.
std::vector<fs::path> contentFiles(const fs::path& root) {
    std::vector<fs::path> files;
    // With the error_code overloads a failed step ends the walk instead of throwing, and the files
    // gathered so far are returned.
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file(ec)) files.push_back(it->path());
    return files;
}

// The trace file's rules, said of a picture.
std::string asPicture(std::string why) {
    // The longer phrase goes first: replacing "the trace" first would turn "the trace file" into
    // "the picture file". The search resumes at the replaced spot and still ends, since "the
    // picture" contains neither phrase.
    for (const std::string from : {"the trace file", "the trace"})
        for (std::size_t at = why.find(from); at != std::string::npos; at = why.find(from, at))
            why.replace(at, from.size(), "the picture");
    return why;
}

// The walkthrough is cut in two so that the recorder can be attached between the parts, in the
// same running game.
struct Walkthrough {
    Script setUp;  // its lines before `do win`
    Script win;    // `do win`, with its definitions
};

// Cuts the script at its first top-level `do win`. With `level 5`, `start Story`, `do win`,
// `frames 10`, the first two commands become the set-up, `do win` becomes the win, and `frames 10`
// is dropped. Nothing is returned when the file is missing, does not parse or defines no `win`.
std::optional<Walkthrough> readWalkthrough(const fs::path& file, const LevelName& l, std::ostream& err) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        err << "map: expected the walkthrough " << file.string() << ", got no such file\n";
        return std::nullopt;
    }
    ParseResult parsed = parseScriptFile(file.string());
    if (!parsed.ok()) {
        for (const auto& e : parsed.errors) err << "map: " << e.str() << '\n';
        return std::nullopt;
    }
    Script& script = parsed.script;
    std::optional<std::size_t> win;
    int winLine = 0;
    // The loop runs to the end, so if several definitions bear the name, the last one is taken.
    for (std::size_t i = 0; i < script.definitions.size(); ++i)
        if (script.definitions[i].name == "win") win = i, winLine = script.definitions[i].line;
    if (!win) {
        err << "map: " << file.string() << ": expected a definition of win, got none\n";
        return std::nullopt;
    }
    Walkthrough w;
    w.setUp.file = w.win.file = script.file;
    w.setUp.fps = w.win.fps = script.fps;
    // The whole list is copied, in order, because the `Do` command below carries the position of
    // `win` in it.
    w.win.definitions = script.definitions;
    // The definition's line stands in until the loop below finds the script's own `do win` and
    // puts that line here.
    w.win.commands.push_back(Command{winLine, "do win", Do{"win", *win}});
    bool found = false;
    for (Command& c : script.commands) {
        if (const Do* d = std::get_if<Do>(&c.body); d && d->name == "win") {
            w.win.commands.front().line = c.line;
            found = true;
            break;
        }
        w.setUp.commands.push_back(std::move(c));
    }
    if (!found) {
        // A walkthrough that never plays its win itself is set up the way the others are.
        ParseResult lines = parseScript(setUpLines(l), file.string());
        // Replaces all that the loop gathered: with no `do win` to stop it, it took in the whole
        // script.
        w.setUp.commands = std::move(lines.script.commands);
    }
    return w;
}

// Plays the walkthrough's win and records the way; false when it could not be played at all.
bool walk(const Walkthrough& w, const LevelName& l, const fs::path& contentRoot, MapOutcome& outcome,
          std::ostream& err) {
    auto opening = openGame(contentRoot, w.win.fps.value_or(kDefaultFps), w.win.file, err);
    if (!opening) return false;
    Engine& engine = opening->host->engine();
    ScenarioResult result;
    {
        ScenarioRunner runner(engine, opening->host->prefs());
        result = runner.run(w.setUp);
    }
    if (result.exitCode == kScenarioPassed) {
        PathRecorder recorder(engine);
        // The group can only be looked up now, as it was the set-up that started the scene holding
        // the director.
        recorder.onlyWhileShown(levelGroup(engine, l));
        engine.addSystem(recorder);
        {
            ScenarioRunner runner(engine, opening->host->prefs());
            result = runner.run(w.win);
        }
        // The recorder is a local of this block, so it leaves the engine before the block ends.
        engine.removeSystem(recorder);
        // Taken whatever the result of the win, so one that fails half way still leaves its
        // samples. If the set-up failed, the path stays empty.
        outcome.path = recorder.samples();
    }
    // An unusable script ends the whole command. Any other failure is kept as the exit code while
    // true is returned, so the map is still drawn.
    if (result.exitCode == kScenarioUnusable) {
        err << "map: " << result.message << '\n';
        outcome.exitCode = kScenarioUnusable;
        return false;
    }
    if (result.exitCode != kScenarioPassed) {
        err << "map: the walkthrough stopped: " << result.message << "; the map shows the way as far as it went\n";
        outcome.exitCode = result.exitCode;
    }
    return true;
}

void list(std::ostream& out, const LevelSurvey& survey) {
    for (const Mark& m : survey.marks) {
        char at[64];
        std::snprintf(at, sizeof at, "(%.1f, %.1f)", static_cast<double>(m.at.x), static_cast<double>(m.at.z));
        // `setw` holds for one item, but `std::left` stays on the stream, hence the `std::right`
        // at the end of each line.
        out << "  " << std::left << std::setw(13) << kindName(m.kind) << std::setw(28) << m.label << at
            << (m.later ? "  not shown at first" : "") << '\n'
            << std::right;
    }
}

}  // namespace

// Compares with the stem of each level's walkthrough file name, so level names and file names
// cannot drift apart. The match is exact.
std::optional<LevelName> parseLevelName(const std::string& name) {
    for (int i = 0; i < StoryLevels::count(); ++i)
        if (name == fs::path(walkthroughFileName(false, i)).stem().string()) return LevelName{false, i};
    for (int i = 0; i < EscapeLevels::count(); ++i)
        if (name == fs::path(walkthroughFileName(true, i)).stem().string()) return LevelName{true, i};
    return std::nullopt;
}

// Built from the same calls as parseLevelName, so each name offered in a refusal is one that it
// accepts.
std::vector<std::string> levelNames() {
    std::vector<std::string> names;
    for (int i = 0; i < StoryLevels::count(); ++i)
        names.push_back(fs::path(walkthroughFileName(false, i)).stem().string());
    for (int i = 0; i < EscapeLevels::count(); ++i)
        names.push_back(fs::path(walkthroughFileName(true, i)).stem().string());
    return names;
}

int drawLevelMap(const MapOptions& options) { return drawLevelMap(options, std::cout, std::cerr).exitCode; }

MapOutcome drawLevelMap(const MapOptions& options, std::ostream& out, std::ostream& err) {
    // The exit code can already be non-zero from a stopped walkthrough when the picture is
    // written, so `written`, not the code, tells whether there is a picture.
    MapOutcome outcome;
    const std::optional<LevelName> level = parseLevelName(options.level);
    if (!level) {
        err << "map: expected a level, one of:";
        for (const std::string& n : levelNames()) err << ' ' << n;
        err << "; got \"" << options.level << "\"\n";
        outcome.exitCode = kScenarioUnusable;
        return outcome;
    }
    const fs::path root = options.contentRoot.empty() ? ContentLibrary::defaultRoot() : options.contentRoot;
    const fs::path walkthroughFile = (options.walkthroughs.empty() ? root / "walkthroughs" : options.walkthroughs) /
                                     walkthroughFileName(level->escape, level->level);
    std::optional<Walkthrough> walkthrough;
    if (options.walkthrough && !(walkthrough = readWalkthrough(walkthroughFile, *level, err))) {
        outcome.exitCode = kScenarioUnusable;
        return outcome;
    }

    // The picture's place is checked before anything runs: a refused one leaves all as it was.
    const fs::path target = options.png.value_or(fs::path(options.level + "-map.png"));
    std::vector<fs::path> keep = contentFiles(root);
    // Added on its own because `options.walkthroughs` may point outside the content folder.
    if (options.walkthrough) keep.push_back(walkthroughFile);
    std::string why;
    std::unique_ptr<TraceFile> file = TraceFile::create(target, keep, why);
    if (!file) {
        err << "map: " << asPicture(why) << '\n';
        outcome.exitCode = kScenarioUnusable;
        return outcome;
    }

    if (walkthrough && !walk(*walkthrough, *level, options.contentRoot, outcome, err)) {
        // When the host could not be opened, walk returns false without setting a code; this keeps
        // that from passing as success.
        if (outcome.exitCode == kScenarioPassed) outcome.exitCode = kScenarioUnusable;
        return outcome;
    }

    // A fresh game, so the map shows the level as it loads and not as the win left it.
    auto opening = openGame(options.contentRoot, kDefaultFps, options.level, err);
    if (!opening) {
        outcome.exitCode = kScenarioUnusable;
        return outcome;
    }
    Engine& engine = opening->host->engine();
    {
        ParseResult lines = parseScript(setUpLines(*level), options.level);
        ScenarioRunner runner(engine, opening->host->prefs());
        const ScenarioResult loaded = runner.run(lines.script);
        // Unlike in the walkthrough, any failure here is final: without a loaded level there is
        // nothing to survey.
        if (loaded.exitCode != kScenarioPassed) {
            err << "map: " << loaded.message << '\n';
            outcome.exitCode = kScenarioUnusable;
            return outcome;
        }
    }
    if (!showLevel(engine, *level)) {
        err << "map: " << options.level << ": expected a director in scene " << engine.scene().name() << ", got none\n";
        outcome.exitCode = kScenarioUnusable;
        return outcome;
    }
    // The survey gets the bare positions, while the painter gets the full samples because it
    // colours by time. Without a walkthrough both are empty.
    std::vector<GroundPoint> way;
    way.reserve(outcome.path.size());
    for (const PathSample& s : outcome.path) way.push_back(s.at);
    outcome.survey = LevelSurvey::read(engine, level->escape, level->level, way, why);
    if (!outcome.survey) {
        err << "map: " << options.level << ": " << why << '\n';
        outcome.exitCode = kScenarioUnusable;
        return outcome;
    }

    const std::string title = options.level + "  " + outcome.survey->group;
    MapPicture picture = MapPainter::paint(*outcome.survey, outcome.path, title);
    outcome.view = picture.view;
    const std::string png = picture.raster.png();
    file->stream().write(png.data(), static_cast<std::streamsize>(png.size()));
    // The empty test comes first, so `finish` is not called for a picture that failed to encode
    // and the target is not replaced by an empty file.
    if (png.empty() || !file->finish(why)) {
        err << "map: " << (png.empty() ? "the picture could not be encoded" : asPicture(why)) << '\n';
        outcome.exitCode = kScenarioUnusable;
        return outcome;
    }
    outcome.written = target;
    out << options.level << ": " << outcome.survey->group << ", " << outcome.survey->marks.size() << " things\n";
    list(out, *outcome.survey);
    if (!outcome.path.empty())
        out << "  the walkthrough's way: " << outcome.path.size() << " frames over " << std::fixed
            << std::setprecision(1) << outcome.path.back().seconds << " s\n"
            << std::defaultfloat;
    out << "map: wrote " << target.string() << " (" << picture.raster.width() << " x " << picture.raster.height()
        << ")\n";
    return outcome;
}

}  // namespace cb::levelmap
