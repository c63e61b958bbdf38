/*
 * Finds includes that break the folder table by reading source text, without compiling anything.
 * readLayerSources gathers the files from disk; checkLayers and checkIncludeCircles each take such
 * a list, so they work just as well on files made up in a test. Both get their targets from
 * includesOf, which needs the set of listed paths to resolve relative names. checkLayers holds
 * each include against kRules and turns the permitted ones inside platform/ into a graph of
 * folders, while checkIncludeCircles builds its graph from single files.
 */
#include "tests/layers/LayerRules.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string_view>

namespace cb::test {

namespace {

// The views do not own their text: rows must be built from literals or other strings that outlive
// the table.
struct Rule {
    std::string_view folder;
    std::vector<std::string_view> mayInclude;  // besides itself
    std::string_view text;
};

// These folders are also the ones readLayerSources scans. A new row needs the array size raised
// and its folder added to kProjectFolders, or includes of that folder could pass for library
// headers.
const std::array<Rule, 6> kRules{{
    {"platform", {}, "platform/ includes platform/ only"},
    {"mission", {"platform"}, "mission/ includes platform/ only"},
    {"frontend", {"platform", "mission"}, "frontend/ includes platform/ and mission/ only"},
    {"level", {"platform", "mission"}, "level/ includes platform/ and mission/ only"},
    {"combat", {"platform", "mission"}, "combat/ includes platform/ and mission/ only"},
    {"vehicles", {"platform", "mission"}, "vehicles/ includes platform/ and mission/ only"},
}};

// Wider than kRules: an include of app/, tests/, bench/ or content/ is recognised as a project
// file, and since no row permits those folders, every scanned folder is reported for it.
const std::array<std::string_view, 10> kProjectFolders{"platform", "mission", "frontend", "level", "combat",
                                                       "vehicles", "app",     "tests",    "bench", "content"};

// The passes that bring a build to life are for the engine's own loaders, never for the game.
constexpr std::string_view kAssemblyHeader = "platform/core/SceneAssembly.h";
constexpr std::string_view kAssemblyRule =
    "platform/core/SceneAssembly.h is for platform/ only (the game loads scenes through the scene manager)";

// Without a '/', find gives npos and the whole path comes back, so "vector" is its own top folder.
std::string_view topFolder(std::string_view path) { return path.substr(0, path.find('/')); }

bool isProjectFolder(std::string_view folder) {
    return std::find(kProjectFolders.begin(), kProjectFolders.end(), folder) != kProjectFolders.end();
}

// The size test turns down a bare "platform", which topFolder returns whole. Null means no row
// applies, and checkLayers then skips the file.
const Rule* ruleFor(std::string_view path) {
    for (const Rule& r : kRules)
        if (topFolder(path) == r.folder && path.size() > r.folder.size()) return &r;
    return nullptr;
}

// The folder of platform/ a file belongs to: "platform/core", "platform/kits/fps".
std::string platformUnit(std::string_view path) {
    // The search starts past "platform/", so "platform/core/Engine.h" is cut at index 13. A file
    // directly in platform/ has no second '/', keeps its whole path and becomes a unit of its own.
    std::size_t end = path.find('/', std::string_view("platform/").size());
    std::string unit(path.substr(0, end));
    // Kits go one level deeper: "platform/kits/fps/Gun.h" gives "platform/kits/fps", while a file
    // directly in platform/kits/ stays in "platform/kits".
    if (unit == "platform/kits" && end != std::string_view::npos) {
        std::size_t next = path.find('/', end + 1);
        if (next != std::string_view::npos) unit = std::string(path.substr(0, next));
    }
    return unit;
}

struct Include {
    int line;
    std::string written;  // as between the quotes or brackets
    std::string target;   // the project file it names; empty for a library header
};

// Conditions are not evaluated, so an include inside an #if branch counts either way.
std::vector<Include> includesOf(const SourceFile& file, const std::set<std::string, std::less<>>& known) {
    std::vector<Include> out;
    std::istringstream in(file.text);
    std::string line;
    // Keeps the trailing '/'. For a path without one, npos + 1 wraps to 0 and the folder is empty.
    const std::string_view folder = std::string_view(file.path).substr(0, file.path.rfind('/') + 1);
    for (int number = 1; std::getline(in, line); ++number) {
        std::string_view rest(line);
        auto skipSpace = [&] {
            while (!rest.empty() && (rest.front() == ' ' || rest.front() == '\t')) rest.remove_prefix(1);
        };
        skipSpace();
        if (!rest.starts_with('#')) continue;
        rest.remove_prefix(1);
        skipSpace();
        if (!rest.starts_with("include")) continue;
        rest.remove_prefix(7);
        skipSpace();
        // Also turns away #include_next and includes given through a macro.
        if (rest.empty() || (rest.front() != '"' && rest.front() != '<')) continue;
        const char close = rest.front() == '"' ? '"' : '>';
        // Starts at 1 to pass the opening quote: for "a.h" in quotes it finds 4, and substr(1, 3)
        // gives a.h.
        const std::size_t end = rest.find(close, 1);
        if (end == std::string_view::npos) continue;
        Include include{number, std::string(rest.substr(1, end - 1)), {}};
        // A path led by a project folder is taken as written, listed or not, so a rule can be
        // broken by naming a file that is not in the list. Any other name is joined to the
        // includer's folder and normalised: "../kits/fps/Gun.h" in platform/ui/ becomes
        // platform/kits/fps/Gun.h.
        if (isProjectFolder(topFolder(include.written))) include.target = include.written;
        else if (std::string beside =
                     (std::filesystem::path(std::string(folder)) / include.written).lexically_normal().generic_string();
                 known.contains(beside))
            include.target = beside;
        out.push_back(std::move(include));
    }
    return out;
}

// The include behind an arrow of a graph, kept so that a cycle can be reported by file and line.
struct Edge {
    std::string file;
    int line;
    std::string written;
};

}  // namespace

std::vector<LayerProblem> checkLayers(const std::vector<SourceFile>& files) {
    std::set<std::string, std::less<>> known;
    for (const SourceFile& f : files) known.insert(f.path);

    std::vector<LayerProblem> problems;
    // platform unit -> unit it includes -> the first include that does it
    std::map<std::string, std::map<std::string, Edge>> graph;
    for (const SourceFile& f : files) {
        const Rule* rule = ruleFor(f.path);
        if (!rule) continue;
        for (const Include& inc : includesOf(f, known)) {
            if (inc.target.empty()) continue;
            // Must come before the table, which lets every game folder include platform/ and would
            // pass this header.
            if (rule->folder != "platform" && inc.target == kAssemblyHeader) {
                problems.push_back({f.path, inc.line,
                                    "#include \"" + inc.written + "\" breaks the rule: " + std::string(kAssemblyRule)});
                continue;
            }
            const std::string_view to = topFolder(inc.target);
            const bool allowed = to == rule->folder || std::find(rule->mayInclude.begin(), rule->mayInclude.end(),
                                                                 to) != rule->mayInclude.end();
            if (!allowed) {
                problems.push_back(
                    {f.path, inc.line, "#include \"" + inc.written + "\" breaks the rule: " + std::string(rule->text)});
                continue;
            }
            if (rule->folder == "platform") {
                const std::string from = platformUnit(f.path), into = platformUnit(inc.target);
                // Includes within one unit make no arrow. try_emplace keeps the first include
                // between two units, so the line reported depends on the order of `files`.
                if (from != into) graph[from].try_emplace(into, Edge{f.path, inc.line, inc.written});
            }
        }
    }

    // Each cycle once, found from its smallest unit, by a depth-first walk over the graph.
    std::set<std::string> reported;
    for (const auto& entry : graph) {
        const std::string& start = entry.first;  // a plain name: lambdas may not capture a binding
        std::vector<std::string> path{start};
        std::set<std::string> onPath{start};
        // A std::function, because a lambda cannot call itself by name. `at` refers to keys of
        // `graph`, not to elements of `path`, so it stays valid when `path` grows.
        std::function<void(const std::string&)> walk = [&](const std::string& at) {
            auto it = graph.find(at);
            if (it == graph.end()) return;
            for (const auto& [next, edge] : it->second) {
                if (next == start) {
                    std::string ring;
                    // Drops "platform/", the nine characters each unit begins with.
                    for (const std::string& unit : path) ring += unit.substr(9) + " -> ";
                    ring += start.substr(9);
                    if (!reported.insert(ring).second) continue;
                    std::string closing;
                    // Starts at 1 because the arrow out of `start` heads the message; the last
                    // unit's arrow leads back to `start`.
                    for (std::size_t i = 1; i < path.size(); ++i) {
                        const Edge& e = graph.at(path[i]).at(i + 1 < path.size() ? path[i + 1] : start);
                        closing += "; " + e.file + ":" + std::to_string(e.line) + " #include \"" + e.written + "\"";
                    }
                    const Edge& first = graph.at(start).at(path.size() > 1 ? path[1] : start);
                    problems.push_back({first.file, first.line,
                                        "#include \"" + first.written +
                                            "\" breaks the rule: inside platform/, no cycles between its folders (" +
                                            ring + closing + ")"});
                } else if (next > start && !onPath.contains(next)) {
                    // Only units larger than `start` are entered, so core -> prefs -> core is
                    // found from core and not again from prefs. Both records are undone
                    // afterwards, so that other paths can still pass through `next`.
                    path.push_back(next);
                    onPath.insert(next);
                    walk(next);
                    onPath.erase(next);
                    path.pop_back();
                }
            }
        };
        walk(start);
    }
    return problems;
}

std::vector<LayerProblem> checkIncludeCircles(const std::vector<SourceFile>& files) {
    std::set<std::string, std::less<>> known;
    for (const SourceFile& f : files) known.insert(f.path);
    // file -> file it includes -> the include
    std::map<std::string, std::map<std::string, Edge>> fileGraph;
    // Targets outside the list are dropped. A file that includes itself is kept, as a circle of
    // one.
    for (const SourceFile& f : files)
        for (const Include& inc : includesOf(f, known))
            if (known.contains(inc.target))
                fileGraph[f.path].try_emplace(inc.target, Edge{f.path, inc.line, inc.written});

    // Each circle once, from its smallest file, along the shortest way back to it.
    std::vector<LayerProblem> problems;
    std::set<std::string> inCircle;
    for (const auto& entry : fileGraph) {
        const std::string& start = entry.first;
        // A file already named in a reported circle starts no search of its own.
        if (inCircle.contains(start)) continue;
        std::map<std::string, std::string> cameFrom{{start, ""}};
        std::vector<std::string> frontier{start};
        std::string last;  // the file whose include closes the circle
        // Breadth-first, so the first way back to `start` is a shortest one. The loop goes by
        // index because `frontier` grows, and may reallocate, while it runs.
        for (std::size_t i = 0; i < frontier.size() && last.empty(); ++i) {
            auto it = fileGraph.find(frontier[i]);
            if (it == fileGraph.end()) continue;
            for (const auto& [next, edge] : it->second) {
                if (next == start) {
                    last = frontier[i];
                    break;
                }
                // cameFrom doubles as the visited set: a file joins the frontier only the first
                // time it is reached.
                if (next > start && cameFrom.try_emplace(next, frontier[i]).second) frontier.push_back(next);
            }
        }
        if (last.empty()) continue;
        std::vector<std::string> ring{start};
        // Walks back from `last`, inserting each file right behind `start`, which leaves the ring
        // in include order. When a file includes itself, `last` is `start` and the ring stays at
        // one entry.
        for (std::string at = last; at != start; at = cameFrom.at(at)) ring.insert(ring.begin() + 1, at);
        std::string names, closing;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            inCircle.insert(ring[i]);
            names += ring[i] + " -> ";
            if (i > 0) {
                const Edge& e = fileGraph.at(ring[i]).at(i + 1 < ring.size() ? ring[i + 1] : start);
                closing += "; " + e.file + ":" + std::to_string(e.line) + " #include \"" + e.written + "\"";
            }
        }
        const Edge& first = fileGraph.at(start).at(ring.size() > 1 ? ring[1] : start);
        problems.push_back({first.file, first.line,
                            "#include \"" + first.written +
                                "\" breaks the rule: no files include each other in a circle (" + names + start +
                                closing + ")"});
    }
    return problems;
}

std::vector<SourceFile> readLayerSources(const std::filesystem::path& root) {
    std::vector<SourceFile> out;
    for (const Rule& rule : kRules) {
        const auto folder = root / rule.folder;
        // A folder that cannot be opened adds no files and raises no error, so a wrong root shows
        // only as a short or empty list.
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            const auto ext = it->path().extension();
            if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            out.push_back({it->path().lexically_relative(root).generic_string(), text.str()});
        }
    }
    // Directory iteration has no fixed order; sorting makes the reports repeatable.
    std::sort(out.begin(), out.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return out;
}

}  // namespace cb::test
