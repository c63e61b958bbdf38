#pragma once
// The layer table, as a check over source text: which top folder may include which, and no
// cycles between the folders inside platform/.
//
// - Scanned: every .h and .cpp under platform/, mission/, frontend/, level/, combat/ and
//   vehicles/. app/, tests/ and bench/ may include anything and are not scanned.
// - An include counts when its line starts with `#include` (spaces allowed around the '#'),
//   quoted or angled. Its target is the path as written when it starts with a project folder,
//   else the file beside the includer when there is one; anything else is a library header.
// - A folder always includes itself. Inside platform/, each concern folder is one unit
//   (platform/core, platform/ui, ...), and each kit is one (platform/kits/fps, ...).
// - platform/core/SceneAssembly.h (building scenes and bringing them to life) is included from
//   platform/ alone.
// - Apart (checkIncludeCircles): no files include each other in a circle, directly or through
//   others, anywhere in the scanned folders.
// - Every problem names the file, the line, the include and the rule it breaks; a cycle names
//   every include that closes it.

#include <filesystem>
#include <string>
#include <vector>

namespace cb::test {

struct SourceFile {
    std::string path;  // relative to the source root, '/'-separated
    std::string text;
};

struct LayerProblem {
    std::string file;
    int line = 0;
    std::string message;
    std::string str() const { return file + ":" + std::to_string(line) + ": " + message; }
};

std::vector<LayerProblem> checkLayers(const std::vector<SourceFile>& files);
// No files include each other in a circle, directly or through others.
std::vector<LayerProblem> checkIncludeCircles(const std::vector<SourceFile>& files);

// The scanned sources of the checkout at `root`, in path order.
std::vector<SourceFile> readLayerSources(const std::filesystem::path& root);

}  // namespace cb::test
