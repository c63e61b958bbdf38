#pragma once
// The mini map and the big map of a level, drawn by the window into the rectangles of the two map
// panels: the level from above, north up, with its ground, walkable floor, walls, the routes the
// vehicles drive (the roads), doors, coins, weapons and targets, and, where they are now, the enemies, the
// vehicles and the player as an arrow that points the way the player faces.
//
// - What stands still is read once a level (the level survey of app/map), when the scene or the
//   director's level changes; what moves is read from its object every frame.
// - The mini map is centred on the player and shows `kMiniMapMetres` across; the big map shows
//   the whole of the level's frame, scaled to fit.
// - A scene without a mission director, or without the game's map panels, has no maps to draw.
// - Nothing is allocated in a steady frame: the survey is read on a change only.

#include <optional>
#include <vector>

#include "app/map/LevelSurvey.h"
#include "app/window/WidgetPainter.h"

namespace cb {

class Engine;
class MissionDirector;
class RFPSGameUI;
class Scene;

class LevelMapView : public WidgetOverlay {
public:
    static constexpr float kMiniMapMetres = 80;

    // Reads the level again when the scene or its level changed; call once before painting.
    void prepare(Engine& engine);
    void paintOver(ImDrawList& list, const DrawnWidget& widget, Vec2 from, Vec2 to) const override;

    // Whether the level of the moment has been read (for tests).
    bool ready() const { return survey_.has_value(); }

    // What the maps show now, as a person reads them off the screen (for tests that play by it):
    // each mark drawn (doors, coins, pickups, targets, vehicles, enemies) where it is and the way
    // it faces, in degrees clockwise from north; and the player's arrow. Nothing without a map.
    struct Shown {
        levelmap::MarkKind kind = levelmap::MarkKind::Prop;
        levelmap::GroundPoint at;
        float heading = 0;
    };
    void shown(std::vector<Shown>& marks) const;
    bool playerArrow(levelmap::GroundPoint& at, float& heading) const;

private:
    const Scene* scene_ = nullptr;
    int level_ = -1;
    MissionDirector* director_ = nullptr;
    const SceneObject* miniMap_ = nullptr;
    const SceneObject* bigMap_ = nullptr;
    std::optional<levelmap::LevelSurvey> survey_;
};

}  // namespace cb
