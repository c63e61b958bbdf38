/*
 * Finds the content folder by gathering what is known of the running process into a Places, then
 * trying candidate folders in a fixed order. Each candidate is judged by problemWith, and the
 * outcome is appended to a ContentSearch as a record with a reason, or with an empty one when the
 * folder is taken. Since found() reads the last record alone, the search must stop as soon as a
 * place is taken.
 */
#include "platform/content/ContentLocator.h"

#include <cstdlib>
#include <fstream>

#include "platform/core/MessageText.h"

// The build sets these; a build that does not finds content only through CELLBLOCK_CONTENT.
#ifndef CELLBLOCK_SOURCE_DIR
#define CELLBLOCK_SOURCE_DIR ""
#endif
#ifndef CELLBLOCK_BUILD_DIR
#define CELLBLOCK_BUILD_DIR ""
#endif
#ifndef CELLBLOCK_CONTENT_BESIDE_PROGRAM
#define CELLBLOCK_CONTENT_BESIDE_PROGRAM "../share/cellblock/content"
#endif

namespace cb {

namespace fs = std::filesystem;

namespace {

constexpr const char* kVariable = "CELLBLOCK_CONTENT";

// Paths come from the environment and the file system: shown escaped, and long ones cut only far
// beyond any real folder.
std::string shown(const fs::path& path) { return quoteForMessage(path.string(), 400); }

// Compares the paths by their text, part by part, without touching the disk: /b/out/bin/app
// against /b/out gives bin/app and is inside, while /b/out2/app gives ../out2/app and is not.
bool inside(const fs::path& file, const fs::path& folder) {
    if (folder.empty()) return false;
    const fs::path relative = file.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

}  // namespace

std::string ContentSearch::str() const {
    if (found()) return shown(looked.back().folder) + " (" + looked.back().how + ")";
    std::string out = "no content folder was found in any place looked:";
    for (const auto& place : looked) {
        out += "\n  " + place.how + ": ";
        if (!place.folder.empty()) out += shown(place.folder) + ": ";
        out += place.problem;
    }
    return out;
}

std::string ContentLocator::problemWith(const fs::path& folder) {
    std::error_code ec;
    const fs::file_status status = fs::status(folder, ec);
    // A missing path sets the error code as well, so this test comes before the one on ec; the
    // other way round, a missing folder would read as one that cannot be reached.
    if (status.type() == fs::file_type::not_found) return "no such folder";
    if (ec) return "cannot be reached (" + ec.message() + ")";
    if (!fs::is_directory(status)) return "not a folder";
    const fs::path list = folder / "build.json";
    const fs::file_status listStatus = fs::status(list, ec);
    if (listStatus.type() == fs::file_type::not_found) return "no build.json in it";
    if (ec) return "cannot be read (" + ec.message() + ")";
    if (!fs::is_regular_file(listStatus)) return "its build.json is not a file";
    // Opening the file tests the permission to read it; the status above tells just its type.
    if (!std::ifstream(list, std::ios::binary)) return "its build.json cannot be read";
    return {};
}

ContentLocator::Places ContentLocator::ofThisProgram() {
    Places places;
    std::error_code ec;
    if (fs::path program = fs::read_symlink("/proc/self/exe", ec); !ec && program.is_absolute())
        places.program = std::move(program);
    if (const char* value = std::getenv(kVariable)) places.variable = value;
    places.besideProgram = CELLBLOCK_CONTENT_BESIDE_PROGRAM;
    if (*CELLBLOCK_BUILD_DIR) {
        // The program's path has its links resolved; the build folder as configured may not.
        places.buildTree = fs::weakly_canonical(CELLBLOCK_BUILD_DIR, ec);
        if (ec) places.buildTree = CELLBLOCK_BUILD_DIR;
    }
    if (*CELLBLOCK_SOURCE_DIR) places.sourceContent = fs::path(CELLBLOCK_SOURCE_DIR) / "content";
    return places;
}

ContentSearch ContentLocator::search(const Places& places) {
    ContentSearch search;
    auto consider = [&search](std::string how, fs::path folder) {
        std::string problem = problemWith(folder);
        const bool taken = problem.empty();
        search.looked.push_back({std::move(how), std::move(folder), std::move(problem)});
        return taken;
    };

    // /opt/app/bin/game with ../share/cellblock/content becomes /opt/app/share/cellblock/content.
    // The ".." is folded by text alone, which fits a program path whose links are already
    // resolved, as ofThisProgram gives it.
    if (!places.program) search.looked.push_back({"beside the program", {}, "the program's own file cannot be told"});
    else if (consider("beside the program", (places.program->parent_path() / places.besideProgram).lexically_normal()))
        return search;

    if (places.variable && !places.variable->empty()) {
        consider(kVariable, *places.variable);
        return search;  // found there, or told wrong: either way the search ends here
    }
    // A variable that is set but empty lands here too and is recorded as not set, so the search
    // goes on.
    search.looked.push_back({kVariable, {}, "not set"});

    if (places.program && !places.sourceContent.empty() && inside(*places.program, places.buildTree))
        consider("the source folder", places.sourceContent);
    return search;
}

}  // namespace cb
