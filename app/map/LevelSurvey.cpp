/*
 * Turns a loaded scene into the flat data a level map is drawn from. LevelSurvey::read has
 * directorOf reduce either campaign's manager to one Director, then a Reader walks the scene tree
 * from its roots. Reader puts the level's marks straight into the survey and sets those of the
 * surroundings aside, because the frame that decides about them is computed from the level's own
 * marks. Once frameAround has fixed the frame, the marks set aside, the solids and the navigation
 * polygons are filtered by it; filtering earlier would test against a frame of zeros.
 */
#include "app/map/LevelSurvey.h"

#include <DetourNavMesh.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "combat/AICharacterDamage.h"
#include "combat/FightingPed_AA.h"
#include "level/Arrow_Level.h"
#include "level/CheckPoints.h"
#include "level/CoinsCollection.h"
#include "level/DestinationPoint.h"
#include "level/DorOpen.h"
#include "level/DorOpenJail.h"
#include "level/DorOpenJailother.h"
#include "level/GateOpen.h"
#include "level/HomeDoorOpen.h"
#include "level/Level_T_Check_Point.h"
#include "level/ZOLM_PathDestination.h"
#include "level/doorOpen.h"
#include "level/prisonGateOpen.h"
#include "mission/My_Game_Manager.h"
#include "mission/My_Game_Manager1.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/character/PatrolWalker.h"
#include "platform/kits/character/SplineFollower.h"
#include "platform/kits/fps/GunPickup.h"
#include "platform/kits/fps/NpcBrain.h"
#include "platform/kits/fps/NpcDamage.h"
#include "platform/kits/fps/NpcShooter.h"
#include "platform/kits/vehicle/BikeController.h"
#include "platform/kits/vehicle/CarController.h"
#include "platform/kits/vehicle/TrafficDriver.h"
#include "platform/kits/vehicle/VehicleController.h"
#include "platform/kits/vehicle/VehicleStatus.h"
#include "platform/nav/NavMesh.h"
#include "platform/nav/NavigationSystem.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/ui/Canvas.h"

namespace cb::levelmap {

namespace {

// A car parked on a marker stands on it to the centimetre; the director copies the marker's pose.
constexpr float kParkedOn = 0.05f;

// Drops the height; the world's z becomes north.
GroundPoint ground(Vec3 p) { return {p.x, p.z}; }

// Passing x before z to atan2 makes the angle run clockwise from north: a forward of (0, 0, 1)
// gives 0, (1, 0, 0) gives 90 and (-1, 0, 0) gives -90.
float headingOf(const SceneObject& o) {
    const Vec3 f = o.transform().forward();
    // An object facing straight up or down has no direction on the ground, so it counts as facing
    // north.
    if (std::abs(f.x) < 1e-6f && std::abs(f.z) < 1e-6f) return 0;
    return std::atan2(f.x, f.z) * kRadToDeg;
}

// True when the object itself carries at least one of the listed components; parents and children
// are not looked at.
template <typename... T> bool hasAny(const SceneObject& o) { return ((o.getComponent<T>() != nullptr) || ...); }

// A piece of the level's place (its "Place" group: walls, fences, buildings, props) is drawn as
// the solids it stands on the ground, not named one by one.
bool inPlace(const SceneObject& o) {
    // Starts at the object itself, so the "Place" group counts as part of the place too.
    for (const SceneObject* up = &o; up; up = up->parent())
        if (up->name() == "Place") return true;
    return false;
}

// The order of the tests is the rule: an object with both an NpcBrain and a SkinnedMeshRenderer is
// a Fighter, not a Figure. The component tests come before the level test, so a car or a door is
// recognised anywhere in the scene.
std::optional<MarkKind> kindOf(const SceneObject& o, bool inLevel) {
    if (hasAny<FightingPed_AA, AICharacterDamage, NpcBrain, NpcShooter, NpcDamage>(o)) return MarkKind::Fighter;
    if (hasAny<VehicleStatus, CarController, BikeController, VehicleController, TrafficDriver, SplineFollower>(o))
        return MarkKind::Vehicle;
    if (hasAny<CheckPoints, Level_T_Check_Point, Arrow_Level>(o)) return MarkKind::Checkpoint;
    if (hasAny<DestinationPoint>(o)) return MarkKind::Destination;
    if (hasAny<CoinsCollection>(o)) return MarkKind::Coin;
    if (hasAny<GunPickup>(o)) return MarkKind::Pickup;
    if (hasAny<doorOpen, DorOpen, DorOpenJail, DorOpenJailother, GateOpen, HomeDoorOpen, prisonGateOpen>(o))
        return MarkKind::Door;
    if (hasAny<ZOLM_PathDestination>(o)) return MarkKind::GuideTarget;
    // Bare meshes become marks only inside the level's group and outside its place. With no kind,
    // the object goes to readSolids instead.
    if (!inLevel || inPlace(o)) return std::nullopt;
    if (hasAny<SkinnedMeshRenderer>(o)) return MarkKind::Figure;
    if (hasAny<MeshRenderer>(o)) return MarkKind::Prop;
    return std::nullopt;
}

// The box's outline from above, in world metres.
std::vector<GroundPoint> outlineOf(const BoxCollider& box) {
    // Corners are worked out in the box's own space and then transformed, so the object's rotation
    // and scale are included. They go round the box, each next to the one before, and so form a
    // polygon as they stand: an unrotated box of 4 by 2 at the origin gives (-2, -1), (2, -1), (2,
    // 1), (-2, 1).
    const Transform& t = box.object().transform();
    const Vec3 half = box.size() * 0.5f;
    const Vec3 c = box.center();
    std::vector<GroundPoint> corners;
    for (const auto& [sx, sz] : std::array<std::pair<float, float>, 4>{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}})
        corners.push_back(ground(t.transformPoint({c.x + sx * half.x, c.y, c.z + sz * half.z})));
    return corners;
}

// The first box of the object that the kind's outline is: a trigger for places reached, a solid
// one for a vehicle.
const BoxCollider* footprintBox(const SceneObject& o, MarkKind kind) {
    // Null when the object has no box of the wanted sort; the mark then keeps an empty footprint
    // and is a plain point.
    std::vector<BoxCollider*> boxes;
    o.getComponents(boxes);
    const bool wantTrigger = kind == MarkKind::Checkpoint || kind == MarkKind::Destination || kind == MarkKind::Door;
    for (const BoxCollider* b : boxes)
        if (b->trigger() == wantTrigger) return b;
    return nullptr;
}

// Looks at the ancestors as well, because a collider on a child belongs to the body above it and
// moves with it; such a box is not fixed ground or wall.
bool carriesBody(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (p->getComponent<Rigidbody>()) return true;
    return false;
}

// Points whose object is gone are skipped. With fewer than two left there is no line to draw, and
// the mark keeps whatever route it had.
void setRoute(Mark& mark, const std::vector<Ref<SceneObject>>& points, bool loops) {
    std::vector<GroundPoint> route;
    for (const Ref<SceneObject>& p : points)
        if (const SceneObject* o = p.get()) route.push_back(ground(o->transform().position()));
    if (route.size() < 2) return;
    mark.route = std::move(route);
    mark.routeLoops = loops;
}

// What the two campaign managers have in common, so that the code after directorOf need not know
// which one is loaded. The pointers are borrowed from the scene, and each of them may be null.
struct Director {
    std::vector<Ref<SceneObject>> levels;
    SceneObject* start = nullptr;
    SceneObject* player = nullptr;
    SceneObject* car = nullptr;
    std::vector<std::pair<std::string, SceneObject*>> carMarkers;
};

// Null for an index outside the list as well as for an empty reference, so callers need a single
// test. The sign is checked first, since a negative index cast to size_t would become huge.
template <typename T> SceneObject* entry(const std::vector<Ref<T>>& list, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= list.size()) return nullptr;
    return list[static_cast<std::size_t>(index)].get();
}

// Fails only when the manager or the level's group is missing. A missing start, player or car is
// passed on as null, and the map then goes without it.
std::optional<Director> directorOf(Engine& engine, bool escape, int level, std::string& error) {
    Director d;
    if (escape) {
        auto* g = engine.scene().findFirst<My_Game_Manager1>(false);
        if (!g) {
            error = "expected a My_Game_Manager1 in scene " + engine.scene().name() + ", got none";
            return std::nullopt;
        }
        d.levels = g->Levels;
        d.start = entry(g->PlayerPositions, level);
        d.player = g->MainPlayer.get();
        d.car = g->PlayerCar.get();
        // The field name and index become the mark's label, such as "PlayerCarPosition[2]".
        for (std::size_t i = 0; i < g->PlayerCarPosition.size(); ++i)
            d.carMarkers.emplace_back("PlayerCarPosition[" + std::to_string(i) + "]", g->PlayerCarPosition[i].get());
    } else {
        auto* g = engine.scene().findFirst<My_Game_Manager>(false);
        if (!g) {
            error = "expected a My_Game_Manager in scene " + engine.scene().name() + ", got none";
            return std::nullopt;
        }
        d.levels = g->Levels;
        d.start = entry(g->PlayerPositions, level);
        d.player = g->Player.get();
        d.car = g->Playercar.get();
        const std::pair<const char*, const Ref<SceneObject>*> markers[] = {
            {"CarPosition", &g->CarPosition},
            {"CarPositioninlevel2", &g->CarPositioninlevel2},
            {"CarPositioninlevel3", &g->CarPositioninlevel3},
            {"CarPosition4", &g->CarPosition4},
            {"CarPosition5", &g->CarPosition5},
            {"CarPosition6", &g->CarPosition6},
            {"CarPosition7", &g->CarPosition7}};
        for (const auto& [name, ref] : markers) d.carMarkers.emplace_back(name, ref->get());
    }
    // LevelSurvey::read dereferences this entry without testing it, so an absent group has to be
    // refused here.
    if (!entry(d.levels, level)) {
        error = std::string("expected the director's Levels[") + std::to_string(level) +
                "] to name the level's group, got none";
        return std::nullopt;
    }
    return d;
}

// Walks the scene once and sorts what it finds. It holds references only, so the survey, the
// director and the group must outlive it.
class Reader {
public:
    Reader(LevelSurvey& survey, const Director& director, const SceneObject& group)
        : survey_(survey), director_(director), group_(group) {}

    // Reads the object and then its children. `inLevel` turns true at the level's group and is
    // handed down to everything below it. Outside the group an inactive object ends the walk for
    // its whole subtree, so the group is reached only if its ancestors are active; the group
    // itself may be hidden.
    void visit(const SceneObject& o, bool inLevel) {
        // The level's own group is in `levels` too, so it has to be exempt from this test or the
        // level would be skipped.
        if (&o != &group_)
            for (const Ref<SceneObject>& other : director_.levels)
                if (other.get() == &o) return;  // another level's things
        if (&o == &group_) inLevel = true;
        if (&o == director_.player || o.getComponent<Canvas>()) return;  // drawn as the start; panels
        const bool shown = o.activeInHierarchy();
        if (!inLevel && !shown) return;
        // An object adds either a mark or solids, never both: the box of a prop that is a mark is
        // not also drawn as ground or wall.
        if (const auto kind = kindOf(o, inLevel)) {
            add(o, *kind, inLevel, !shown);
            // A fighter's or a vehicle's children are its parts; a place's may be places too.
            if (*kind == MarkKind::Fighter || *kind == MarkKind::Vehicle || *kind == MarkKind::Coin ||
                *kind == MarkKind::Pickup)
                return;
        } else {
            readSolids(o);
        }
        for (const SceneObject* child : o.children()) visit(*child, inLevel);
    }

    std::vector<Mark> outside;  // active things of the rest of the scene, kept if in the frame

private:
    void add(const SceneObject& o, MarkKind kind, bool inLevel, bool later) {
        // The values follow the order of Mark's fields, so a field added or moved there has to be
        // matched here and in the other marks built below.
        Mark m{kind, o.name(), ground(o.transform().position()), headingOf(o), {}, later, inLevel, {}, false, &o};
        if (const BoxCollider* box = footprintBox(o, kind)) m.footprint = outlineOf(*box);
        if (kind == MarkKind::Vehicle && &o == director_.car) m.label = o.name() + " (player's)";
        // Each call replaces the route before it when it has enough points, so a SplineFollower
        // wins over a patrol on the same object. Patrols close into a loop; a followed spline is
        // left open.
        if (auto* brain = o.getComponent<NpcBrain>()) setRoute(m, brain->patrolPoints(), true);
        if (auto* walker = o.getComponent<PatrolWalker>()) setRoute(m, walker->points(), true);
        if (auto* follower = o.getComponent<SplineFollower>()) setRoute(m, follower->points(), false);
        (inLevel ? survey_.marks : outside).push_back(std::move(m));
    }

    void readSolids(const SceneObject& o) {
        std::vector<BoxCollider*> boxes;
        o.getComponents(boxes);
        for (const BoxCollider* b : boxes) {
            // Triggers and disabled boxes block nothing.
            if (b->trigger() || !b->enabled() || carriesBody(o)) continue;
            const Transform& t = o.transform();
            const float top = t.transformPoint(b->center() + Vec3{0, b->size().y * 0.5f, 0}).y;
            const float bottom = t.transformPoint(b->center() - Vec3{0, b->size().y * 0.5f, 0}).y;
            // The part below y = 0 is not counted. A slab from -1 to 0.2 rises 0.2 and is ground
            // although it is 1.2 thick; a box from 0 to 2 is a wall. Exactly 0.5 is still ground.
            survey_.solids.push_back({outlineOf(*b), top, top - std::max(bottom, 0.0f) > LevelSurvey::kWallHeight});
        }
    }

    LevelSurvey& survey_;
    const Director& director_;
    const SceneObject& group_;
};

// What of the navigation mesh lies in the frame: its polygons from above.
void readNavMesh(Engine& engine, LevelSurvey& survey) {
    // A scene without a navigation mesh is no error; the survey simply has no polygons.
    NavMesh* mesh = NavigationSystem::of(engine).mesh();
    if (!mesh) return;
    const dtNavMesh* detour = mesh->detourNavMesh();
    for (int i = 0; i < detour->getMaxTiles(); ++i) {
        const dtMeshTile* tile = detour->getTile(i);
        // getMaxTiles counts slots, not loaded tiles, and an unused slot has no header.
        if (!tile || !tile->header) continue;
        for (int p = 0; p < tile->header->polyCount; ++p) {
            const dtPoly& poly = tile->polys[p];
            // Skips off-mesh connections, which are links with two ends and have no area to draw.
            if (poly.getType() != DT_POLYTYPE_GROUND) continue;
            std::vector<GroundPoint> corners;
            bool near = false;
            for (int v = 0; v < poly.vertCount; ++v) {
                // Detour packs vertices as x, y, z triples, so vertex 7 starts at float 21; the
                // height at[1] is left out.
                const float* at = &tile->verts[poly.verts[v] * 3];
                corners.push_back({at[0], at[2]});
            }
            float west = corners[0].x, east = west, south = corners[0].z, north = south;
            for (const GroundPoint& c : corners) {
                west = std::min(west, c.x), east = std::max(east, c.x);
                south = std::min(south, c.z), north = std::max(north, c.z);
            }
            // Compares bounding rectangles instead of asking whether a corner lies in the frame: a
            // polygon larger than the frame can cover it with every corner outside.
            near = east >= survey.frame.west && west <= survey.frame.east && north >= survey.frame.south &&
                   south <= survey.frame.north;
            if (near) survey.navPolygons.push_back(std::move(corners));
        }
    }
}

// The smallest rectangle round the points, then widened. No points give a frame of zeros.
Frame frameAround(const std::vector<GroundPoint>& points) {
    Frame f;
    if (points.empty()) return f;
    f.west = f.east = points[0].x;
    f.south = f.north = points[0].z;
    for (const GroundPoint& p : points) {
        f.west = std::min(f.west, p.x), f.east = std::max(f.east, p.x);
        f.south = std::min(f.south, p.z), f.north = std::max(f.north, p.z);
    }
    // The margin is added first and counts towards the shortest side. A single point at x = 10
    // becomes 2 to 18, which is 14 short of 30, and so ends as -5 to 25. A span of 20 becomes 36
    // and needs no more.
    auto widen = [](float& low, float& high) {
        low -= LevelSurvey::kMargin, high += LevelSurvey::kMargin;
        if (const float missing = LevelSurvey::kSmallest - (high - low); missing > 0)
            low -= missing / 2, high += missing / 2;
    };
    widen(f.west, f.east);
    widen(f.south, f.north);
    return f;
}

// The same rectangle test as for navigation polygons; touching edges count. `corners` must not be
// empty, which holds for solids since outlineOf gives four.
bool overlaps(const std::vector<GroundPoint>& corners, const Frame& f) {
    float west = corners[0].x, east = west, south = corners[0].z, north = south;
    for (const GroundPoint& c : corners) {
        west = std::min(west, c.x), east = std::max(east, c.x);
        south = std::min(south, c.z), north = std::max(north, c.z);
    }
    return east >= f.west && west <= f.east && north >= f.south && south <= f.north;
}

}  // namespace

// There is no default case, so a compiler that checks switches can point out a kind without a
// name.
const char* kindName(MarkKind kind) {
    switch (kind) {
        case MarkKind::Start: return "start";
        case MarkKind::Checkpoint: return "checkpoint";
        case MarkKind::Destination: return "destination";
        case MarkKind::GuideTarget: return "guide target";
        case MarkKind::Coin: return "coin";
        case MarkKind::Fighter: return "fighter";
        case MarkKind::Vehicle: return "vehicle";
        case MarkKind::CarMarker: return "car marker";
        case MarkKind::Pickup: return "weapon";
        case MarkKind::Door: return "door";
        case MarkKind::Figure: return "figure";
        case MarkKind::Prop: return "prop";
    }
    return "thing";
}

std::optional<LevelSurvey> LevelSurvey::read(Engine& engine, bool escape, int level,
                                             const std::vector<GroundPoint>& alsoShow, std::string& error) {
    const std::optional<Director> director = directorOf(engine, escape, level, error);
    if (!director) return std::nullopt;
    // Cannot be null here, since directorOf has already refused a level without a group.
    const SceneObject& group = *entry(director->levels, level);
    LevelSurvey survey;
    survey.escape = escape;
    survey.level = level;
    survey.group = group.name();

    // The walk starts from each root because the group's surroundings are wanted as well as the
    // group.
    Reader reader(survey, *director, group);
    for (const SceneObject* root : engine.scene().roots()) reader.visit(*root, false);
    if (director->start)
        survey.marks.push_back({MarkKind::Start,
                                "Start",
                                ground(director->start->transform().position()),
                                headingOf(*director->start),
                                {},
                                false,
                                true,
                                {},
                                false,
                                director->start});
    // The zero position is only a filler: `parked` below also asks for the car itself, so a marker
    // at the origin does not count as parked on without one.
    const Vec3 car = director->car ? director->car->transform().position() : Vec3{};
    for (const auto& [field, marker] : director->carMarkers) {
        if (!marker) continue;
        const Vec3 at = marker->transform().position();
        // Measured on the ground only, so a difference in height does not matter. A marker 3 cm
        // from the car counts, one 10 cm away does not.
        const bool parked = director->car && std::hypot(at.x - car.x, at.z - car.z) < kParkedOn;
        // A marker that is neither in the group nor under the car is left out.
        if (!parked && !marker->isDescendantOf(group)) continue;
        Mark m{MarkKind::CarMarker, field, ground(at), headingOf(*marker), {}, false, true, {}, false, marker};
        // The player's car is 2 m wide and 4.5 m long: the marker shows the place it is parked on.
        const Quat turn = marker->transform().rotation();
        // Half sizes of 1.2 and 2.6 make an outline of 2.4 by 5.2 m, leaving 0.2 m at each side of
        // the car and 0.35 m at each end. Only the marker's rotation is applied, not its scale.
        for (const auto& [sx, sz] : std::array<std::pair<float, float>, 4>{{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}})
            m.footprint.push_back(ground(at + turn * Vec3{sx * 1.2f, 0, sz * 2.6f}));
        survey.marks.push_back(std::move(m));
    }

    // Routes and footprints count as well as positions, so a patrol that leaves the group's area
    // still fits on the map.
    std::vector<GroundPoint> held = alsoShow;
    for (const Mark& m : survey.marks) {
        held.push_back(m.at);
        held.insert(held.end(), m.footprint.begin(), m.footprint.end());
        held.insert(held.end(), m.route.begin(), m.route.end());
    }
    // Fixed before the surroundings are added, so that neither they nor a player's car standing
    // far off can stretch the map.
    survey.frame = frameAround(held);

    // The player's car is kept wherever it stands now: the director parks it for the level only
    // once the level has started, and a map that lost it would not show the player their car.
    for (Mark& m : reader.outside)
        if (survey.frame.contains(m.at) || (director->car && m.object == director->car))
            survey.marks.push_back(std::move(m));
    // Solids were gathered from the whole walk with no regard to distance, so those that miss the
    // frame are dropped now.
    std::erase_if(survey.solids, [&](const Solid& s) { return !overlaps(s.corners, survey.frame); });
    // Walls over the ground: the map paints them in order.
    std::stable_sort(survey.solids.begin(), survey.solids.end(),
                     [](const Solid& a, const Solid& b) { return !a.wall && b.wall; });
    readNavMesh(engine, survey);
    return survey;
}

}  // namespace cb::levelmap
