#pragma once
// Paints a level's survey as a map seen from above: the ground, the navigation mesh over it, the
// walls, a 10 m grid with its coordinates, each thing with its symbol and its name, and the way
// a walkthrough went, coloured by time; a title above and a key below.
//
// - North is up, east to the right; the scale is chosen so the longer side of the frame is
//   about kMapPixels wide (between kFewestPixelsPerMetre and kMostPixelsPerMetre).
// - Things not shown when the level starts are drawn hollow, with dashed outlines.
// - Names are placed beside their things where they cover no other name or symbol, when such a
//   place exists.
// - The way is broken where the player was put somewhere else (a jump of more than kJump
//   metres between two frames) rather than drawn across.

#include <span>
#include <string>

#include "app/map/LevelSurvey.h"
#include "app/map/PathRecorder.h"
#include "app/map/Raster.h"

namespace cb::levelmap {

// Where the ground lies in the picture.
struct MapView {
    float west = 0, north = 0;  // world metres at the map's top left corner
    float pixelsPerMetre = 1;
    int left = 0, top = 0;  // the map's top left corner in the picture
    int width = 0, height = 0;

    Pixel toPixel(GroundPoint p) const {
        return {static_cast<float>(left) + (p.x - west) * pixelsPerMetre,
                static_cast<float>(top) + (north - p.z) * pixelsPerMetre};
    }
};

struct MapPicture {
    Raster raster;
    MapView view;
};

class MapPainter {
public:
    static constexpr float kMapPixels = 1000;
    static constexpr float kFewestPixelsPerMetre = 4;
    static constexpr float kMostPixelsPerMetre = 24;
    static constexpr float kJump = 5;

    // The colours of the map's kinds, for the key and for tests that look at the picture.
    static Rgb colourOf(MarkKind kind);
    // The path's colour at `share` (0..1) of the walkthrough's time.
    static Rgb timeColour(float share);

    static MapPicture paint(const LevelSurvey& survey, std::span<const PathSample> path, const std::string& title);
};

}  // namespace cb::levelmap
