#pragma once
// Where a program finds the content folder, in this order:
// 1. beside the program as installed: `<the program's folder>/../share/cellblock/content` (the
//    program's own file, links resolved, so a link to it elsewhere still finds it);
// 2. the folder CELLBLOCK_CONTENT names, when it is set and not empty;
// 3. only for a program inside the build tree it was built in: the source folder's `content`.
// A place counts when it is a folder holding a readable `build.json`. An installed program takes
// its own content whatever the environment says. A CELLBLOCK_CONTENT that names no usable folder
// ends the search there: a program told where its content is never quietly plays other content.
// When nothing is found, the search names each place looked and why it was passed over.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cb {

struct ContentPlace {
    std::string how;  // "beside the program", "CELLBLOCK_CONTENT", "the source folder"
    std::filesystem::path folder;
    std::string problem;  // why it was passed over; empty for the place taken
};

struct ContentSearch {
    std::vector<ContentPlace> looked;  // in the order looked; when found, the last is the one taken
    bool found() const { return !looked.empty() && looked.back().problem.empty(); }
    // The folder taken; empty when none was found.
    std::filesystem::path folder() const { return found() ? looked.back().folder : std::filesystem::path(); }
    // "FOLDER (HOW)" when found; else that none was found, and a line for each place looked.
    std::string str() const;
};

class ContentLocator {
public:
    // What the search depends on, so that a test can give its own.
    struct Places {
        std::optional<std::filesystem::path> program;  // this program's file; none when it cannot be told
        std::optional<std::string> variable;           // CELLBLOCK_CONTENT, when set
        std::filesystem::path besideProgram;           // from the program's folder, e.g. ../share/cellblock/content
        std::filesystem::path buildTree;               // a program inside it is in its build tree
        std::filesystem::path sourceContent;           // the source folder's content
    };
    // This process: /proc/self/exe, the environment, and the folders it was built with.
    static Places ofThisProgram();
    static ContentSearch search(const Places& places);
    static ContentSearch forThisProgram() { return search(ofThisProgram()); }
    // Why a folder cannot serve as content; empty when it can.
    static std::string problemWith(const std::filesystem::path& folder);
};

}  // namespace cb
