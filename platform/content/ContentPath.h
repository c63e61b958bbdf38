#pragma once
// Content names its files from the content folder, and only files inside that folder are ever
// read: a name that is absolute, that climbs out with "..", or that reaches outside through a
// symbolic link is refused. The refusal names the path, never anything the file holds.
//
// - "scenes/Yard.json" and "scenes/parts/../Yard.json" are the same file; "../x.json" and
//   "scenes/../../x.json" leave the folder.
// - A link inside the folder that leads to another place inside it is followed.
// - The path to read is the resolved one, so what was checked is what is opened.

#include <filesystem>
#include <string>
#include <string_view>

namespace cb {

struct ContentPath {
    std::filesystem::path path;  // where to read; empty when refused
    std::string problem;         // why the name is refused; empty when it is not
    explicit operator bool() const { return problem.empty(); }
};

// A file that content names (a scene's "file", an "include").
ContentPath contentPath(const std::filesystem::path& root, std::string_view name);
// A file found by listing a folder of the content (templates, graphs), one the content folder
// holds by a fixed name (the build list), or one named on the command line (fmt): refused when it
// is outside the folder, or a link takes it outside.
ContentPath contentPathOf(const std::filesystem::path& root, const std::filesystem::path& found);

}  // namespace cb
