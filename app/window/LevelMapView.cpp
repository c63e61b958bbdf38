/*
 * Draws a level from above inside the game's map panels, and reports the same marks and player
 * arrow as data. prepare must run before the rest: it notices a change of scene, director or
 * level, finds the two panels and reads the survey that the other methods share. paintOver then
 * builds a Projection for the panel at hand and paints in layers, ground first and the player
 * last. Both drawing and reporting ask the helper now where a mark stands, so what is reported
 * follows the same rule as what is painted.
 */
#include "app/window/LevelMapView.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "mission/MissionDirector.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/DrawView.h"
#include "vehicles/RFPSGameUI.h"

namespace cb {
namespace {

using levelmap::GroundPoint;
using levelmap::Mark;
using levelmap::MarkKind;

// Channels run from 0 to 255 in the order red, green, blue, alpha; only the outline is partly
// see-through.
constexpr ImU32 kFloor = IM_COL32(58, 64, 60, 255);
constexpr ImU32 kWalkable = IM_COL32(86, 96, 88, 255);
constexpr ImU32 kWall = IM_COL32(205, 205, 196, 255);
constexpr ImU32 kRoad = IM_COL32(40, 40, 44, 255);
constexpr ImU32 kDoor = IM_COL32(176, 120, 60, 255);
constexpr ImU32 kCoin = IM_COL32(240, 200, 40, 255);
constexpr ImU32 kPickup = IM_COL32(90, 230, 220, 255);
constexpr ImU32 kTarget = IM_COL32(250, 220, 60, 255);
constexpr ImU32 kEnemy = IM_COL32(230, 50, 40, 255);
constexpr ImU32 kVehicle = IM_COL32(70, 150, 240, 255);
constexpr ImU32 kPlayer = IM_COL32(255, 255, 255, 255);
constexpr ImU32 kOutline = IM_COL32(0, 0, 0, 200);

// Degrees clockwise from north, the way an object faces.
float headingOf(const SceneObject& o) {
    const Vec3 f = o.transform().forward();
    // An object facing straight up or down has no direction on the ground, so it counts as facing
    // north.
    if (std::abs(f.x) < 1e-6f && std::abs(f.z) < 1e-6f) return 0;
    // Taking x before z measures the angle from +z (north) towards +x (east): a forward of (1, 0,
    // 0) gives 90 and (0, 0, -1) gives 180.
    return std::atan2(f.x, f.z) * kRadToDeg;
}

// World metres on the ground to window pixels: north up, east right.
struct Projection {
    float centreX = 0, centreZ = 0;  // the world point at the middle of the rectangle
    float pixelsPerMetre = 1;
    ImVec2 middle;
    ImVec2 at(GroundPoint p) const {
        // Window y grows downwards, so z is subtracted to keep north up. With the centre at (10,
        // 20), 2 pixels a metre and the middle at (100, 100), the point (15, 30) lands at (110,
        // 80).
        return {middle.x + (p.x - centreX) * pixelsPerMetre, middle.y - (p.z - centreZ) * pixelsPerMetre};
    }
};

void polygon(ImDrawList& list, const Projection& to, const std::vector<GroundPoint>& points, ImU32 colour) {
    // Fewer than three points enclose no area, and this also keeps points[0] from being read in an
    // empty list.
    if (points.size() < 3) return;
    // Convex in practice (boxes from above, navigation polygons): a fan fills them.
    const ImVec2 first = to.at(points[0]);
    // Each triangle shares the first corner: four corners give 0-1-2 and 0-2-3.
    for (std::size_t i = 1; i + 1 < points.size(); ++i)
        list.AddTriangleFilled(first, to.at(points[i]), to.at(points[i + 1]), colour);
}

void line(ImDrawList& list, const Projection& to, const std::vector<GroundPoint>& points, bool loops, ImU32 colour,
          float thickness) {
    // Comparing i + 1 with the size, not i with size() - 1, keeps an empty list from wrapping
    // round to a huge unsigned count.
    for (std::size_t i = 0; i + 1 < points.size(); ++i)
        list.AddLine(to.at(points[i]), to.at(points[i + 1]), colour, thickness);
    // With two points the closing stroke would only retrace the single segment, so a loop needs at
    // least three.
    if (loops && points.size() > 2) list.AddLine(to.at(points.back()), to.at(points.front()), colour, thickness);
}

// An arrow at `at` pointing `heading` degrees clockwise from north.
void arrow(ImDrawList& list, ImVec2 at, float heading, float size, ImU32 colour) {
    const float r = heading * kDegToRad;
    // In window axes a heading of 0 gives (0, -1), up the screen, and 90 gives (1, 0), to the
    // right.
    const ImVec2 ahead(std::sin(r), -std::cos(r));
    const ImVec2 side(-ahead.y, ahead.x);
    const ImVec2 tip(at.x + ahead.x * size, at.y + ahead.y * size);
    // The two tail corners lie 0.6 of the size behind the centre and 0.6 to either side, so the
    // arrow is longer than it is wide and its direction can be told.
    const ImVec2 left(at.x - ahead.x * size * 0.6f + side.x * size * 0.6f,
                      at.y - ahead.y * size * 0.6f + side.y * size * 0.6f);
    const ImVec2 right(at.x - ahead.x * size * 0.6f - side.x * size * 0.6f,
                       at.y - ahead.y * size * 0.6f - side.y * size * 0.6f);
    list.AddTriangleFilled(tip, left, right, colour);
    list.AddTriangle(tip, left, right, kOutline, 1.5f);
}

// Where a mark is now: its object's place while that stands and shows, else where it was read.
bool now(const Mark& m, GroundPoint& at, float& heading) {
    // Both outputs are overwritten even when the result is false, so a caller must test the result
    // before using them.
    at = m.at;
    heading = m.heading;
    // Generation 0 stands for a mark that has no object to follow: it keeps the place it was read
    // at, and is held back while its `later` flag is set.
    if (m.object.id().generation == 0) return !m.later;
    const SceneObject* object = m.object.get();
    // A mark that did have an object vanishes with it, whether the object is gone, inactive
    // through itself or a parent, or waiting to be destroyed.
    if (!object || !object->activeInHierarchy() || object->destroyPending()) return false;
    const Vec3 p = object->transform().position();
    at = {p.x, p.z};
    heading = headingOf(*object);
    return true;
}

}  // namespace

void LevelMapView::prepare(Engine& engine) {
    const Scene* scene = &engine.scene();
    MissionDirector* director = MissionDirector::ofScene(engine);
    const int level = director ? director->currentlevel : -1;
    // All three must match to keep the survey: a new level in the same scene also needs a fresh
    // read. Without a director the level counts as -1.
    if (scene == scene_ && director == director_ && level == level_) return;
    scene_ = scene;
    director_ = director;
    level_ = level;
    // The old survey and panel pointers are dropped before any early return, so nothing from the
    // previous scene is painted or compared against.
    survey_.reset();
    miniMap_ = bigMap_ = nullptr;
    // The keys above are already stored, so a scene without a director is not examined again on
    // each call.
    if (!director) return;
    engine.scene().forEachObject([&](SceneObject& o) {
        // The first game UI with a mini map supplies both panels; once miniMap_ is set, later ones
        // are passed over.
        if (const RFPSGameUI* ui = o.getComponent<RFPSGameUI>(); ui && !miniMap_) {
            miniMap_ = ui->panels.miniMap.get();
            bigMap_ = ui->panels.bigMap.get();
        }
        return true;
    });
    std::string error;
    // When no survey comes back, survey_ stays empty and the methods below draw and report nothing
    // until the scene, director or level changes.
    survey_ = levelmap::LevelSurvey::read(engine, scene->name() == "Escape", level, {}, error);
}

void LevelMapView::shown(std::vector<Shown>& marks) const {
    marks.clear();
    if (!survey_ || !director_) return;
    GroundPoint at;
    float heading = 0;
    for (const Mark& m : survey_->marks) {
        // These are the kinds paintOver draws as marks; a kind added there must be added here too,
        // or the report and the picture part ways.
        switch (m.kind) {
            case MarkKind::Door:
            case MarkKind::Coin:
            case MarkKind::Pickup:
            case MarkKind::Checkpoint:
            case MarkKind::Destination:
            case MarkKind::GuideTarget:
            case MarkKind::Vehicle:
            case MarkKind::Fighter:
                if (now(m, at, heading)) marks.push_back({m.kind, at, heading});
                break;
            default: break;
        }
    }
}

bool LevelMapView::playerArrow(GroundPoint& at, float& heading) const {
    // Without a survey there is no map to show an arrow on, so the player is not even looked up.
    // On false the outputs keep the caller's values.
    const SceneObject* player = survey_ && director_ ? director_->playerFigure() : nullptr;
    if (!player) return false;
    const Vec3 p = player->transform().position();
    at = {p.x, p.z};
    heading = headingOf(*player);
    return true;
}

void LevelMapView::paintOver(ImDrawList& list, const DrawnWidget& widget, Vec2 from, Vec2 to) const {
    // The painter calls this for pictures in general, so all but the two map panels are turned
    // away here.
    if (!survey_ || !director_ || (widget.object != miniMap_ && widget.object != bigMap_)) return;
    const bool mini = widget.object == miniMap_;
    const float width = to.x - from.x, height = to.y - from.y;
    if (width < 2 || height < 2) return;
    const SceneObject* player = director_->playerFigure();
    Projection map;
    map.middle = ImVec2((from.x + to.x) / 2, (from.y + to.y) / 2);
    if (mini) {
        // With no player figure the mini map centres on the world's origin.
        const Vec3 p = player ? player->transform().position() : Vec3{};
        map.centreX = p.x;
        map.centreZ = p.z;
        // The shorter side spans kMiniMapMetres: a panel 200 by 300 pixels gets 2.5 pixels a metre
        // and shows more than 80 metres along its longer side.
        map.pixelsPerMetre = std::min(width, height) / kMiniMapMetres;
    } else {
        const levelmap::Frame& f = survey_->frame;
        map.centreX = (f.west + f.east) / 2;
        map.centreZ = (f.south + f.north) / 2;
        // The smaller scale lets the whole frame fit: 200 by 100 metres in 400 by 300 pixels gives
        // min(2, 3) = 2. Counting each extent as at least 1 metre avoids dividing by zero on a
        // flat frame.
        map.pixelsPerMetre =
            std::min(width / std::max(f.east - f.west, 1.0f), height / std::max(f.north - f.south, 1.0f));
    }
    // A panel whose shorter side is 200 pixels gets marks of 5 pixels; below 120 the floor of 3
    // takes over.
    const float unit = std::max(3.0f, std::min(width, height) / 40);  // the size of a mark
    // Shapes may reach past the panel, above all on the mini map, so drawing is cut to it. The
    // matching PopClipRect at the end must be reached, so there is no early return in between.
    list.PushClipRect(ImVec2(from.x, from.y), ImVec2(to.x, to.y), true);
    // Later shapes cover earlier ones: floors, then walkable ground, then roads, then walls, then
    // marks.
    for (const levelmap::Solid& s : survey_->solids)
        if (!s.wall) polygon(list, map, s.corners, kFloor);
    for (const auto& floor : survey_->navPolygons) polygon(list, map, floor, kWalkable);
    // Roads are the vehicles' routes drawn 4 metres wide, but never thinner than 2 pixels, so they
    // remain visible on a large level.
    for (const Mark& m : survey_->marks)
        if (m.kind == MarkKind::Vehicle && m.route.size() > 1)
            line(list, map, m.route, m.routeLoops, kRoad, std::max(2.0f, 4 * map.pixelsPerMetre));
    for (const levelmap::Solid& s : survey_->solids)
        if (s.wall) polygon(list, map, s.corners, kWall);
    GroundPoint at;
    float heading = 0;
    for (const Mark& m : survey_->marks) {
        switch (m.kind) {
            case MarkKind::Door:
                if (now(m, at, heading)) list.AddCircleFilled(map.at(at), unit * 0.8f, kDoor);
                break;
            case MarkKind::Coin:
                if (now(m, at, heading)) list.AddCircleFilled(map.at(at), unit * 0.6f, kCoin);
                break;
            case MarkKind::Pickup:
                if (now(m, at, heading))
                    list.AddRectFilled(ImVec2(map.at(at).x - unit, map.at(at).y - unit * 0.5f),
                                       ImVec2(map.at(at).x + unit, map.at(at).y + unit * 0.5f), kPickup);
                break;
            case MarkKind::Checkpoint:
            case MarkKind::Destination:
            case MarkKind::GuideTarget:
                if (now(m, at, heading)) {
                    list.AddCircle(map.at(at), unit * 1.6f, kTarget, 0, 3.0f);
                    list.AddCircleFilled(map.at(at), unit * 0.6f, kTarget);
                }
                break;
            default: break;
        }
    }
    // Vehicles and fighters get a pass of their own so that they lie over the fixed marks,
    // whatever their order in the survey.
    for (const Mark& m : survey_->marks) {
        if (m.kind == MarkKind::Vehicle && now(m, at, heading)) arrow(list, map.at(at), heading, unit * 1.6f, kVehicle);
        if (m.kind == MarkKind::Fighter && now(m, at, heading)) {
            list.AddCircleFilled(map.at(at), unit, kEnemy);
            list.AddCircle(map.at(at), unit, kOutline, 0, 1.5f);
        }
    }
    // Drawn last and larger than the vehicle arrows, so nothing on the map hides the player.
    if (player) {
        const Vec3 p = player->transform().position();
        arrow(list, map.at({p.x, p.z}), headingOf(*player), unit * 2, kPlayer);
    }
    list.PopClipRect();
}

}  // namespace cb
