#pragma once
// `cellblock map LEVEL [--png OUT] [--walkthrough]`: a picture of a level from above, painted
// headless from the level as the game loads it.
//
// - LEVEL is a walkthrough's name: "story-00" ... "story-20", "escape-0" ... "escape-9". Any
//   other is refused with the list of names (exit 2).
// - The level is loaded the way its walkthrough loads it (an empty store, `level N`, `start` of
//   its campaign's scene), then shown and its player and car placed by its director's own
//   `LevelsandPositions`, as the mission text's button does; that is the level the map shows.
// - With `walkthrough`, the walkthrough's own lines up to its `do win` run in a second game, and
//   then its `win`, through the scenario runner, while the player's place is recorded each frame
//   from the moment the level is shown. A walkthrough that cannot be used is refused (exit 2); one
//   that fails is said, and the map shows the way as far as it went (exit 1).
// - The picture goes to OUT, else to LEVEL-map.png in the working folder, by the rules of a
//   trace file (TraceFile.h): it replaces a regular file only once it is whole; a path that is not
//   a regular file, or that is one of the content's files or the walkthrough, is refused and
//   nothing is touched (exit 2).
// - Prints what the map shows, a line a thing, and where the picture went.

#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/map/MapPainter.h"

namespace cb::levelmap {

struct MapOptions {
    std::string level;                         // "story-05", "escape-3"
    std::optional<std::filesystem::path> png;  // else LEVEL-map.png in the working folder
    bool walkthrough = false;
    std::filesystem::path contentRoot;   // empty: ContentLibrary::defaultRoot()
    std::filesystem::path walkthroughs;  // empty: the content folder's "walkthroughs"
};

struct MapOutcome {
    int exitCode = 0;
    std::filesystem::path written;  // empty when nothing was written
    std::optional<LevelSurvey> survey;
    std::vector<PathSample> path;
    MapView view;
};

struct LevelName {
    bool escape = false;
    int level = 0;
};

std::optional<LevelName> parseLevelName(const std::string& name);
std::vector<std::string> levelNames();

MapOutcome drawLevelMap(const MapOptions& options, std::ostream& out, std::ostream& err);
int drawLevelMap(const MapOptions& options);

}  // namespace cb::levelmap
