#include "app/terminal/TerminalFrontEnd.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <thread>

#include "app/record/InputSink.h"
#include "app/window/FramePacer.h"
#include "combat/FightingPed_AA.h"
#include "level/PlayerController.h"
#include "level/ZOLM_PathFinding.h"
#include "mission/MissionDirector.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/kits/fps/FirstPersonPlayer.h"
#include "platform/kits/fps/FirstPersonWalker.h"
#include "platform/kits/fps/NpcDamage.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "vehicles/RFPSDriverControl.h"

namespace cb {
namespace {

constexpr int kHoldFrames = 9;      // an arrow key stays held this long after its last repeat
constexpr int kReindexFrames = 30;  // spawned enemies and traffic show up within half a second
constexpr std::string_view kLegend =
    "@ you  * your way  X target  . path  E enemy  C your car  V vehicle  $ coin  + door  # wall";

// Compares the exact name each component reports, so a subclass with a name of its own has to be
// listed too.
bool hasClass(const SceneObject& object, std::initializer_list<std::string_view> names) {
    for (const auto& c : object.components()) {
        const std::string name = c->className();
        for (std::string_view n : names)
            if (name == n) return true;
    }
    return false;
}

// Children are asked before the button itself. Null means no text was found, and compose then
// shows the object's name.
const Text* labelOf(const SceneObject& button) {
    for (const SceneObject* child : button.children())
        if (const Text* t = child->getComponentInChildren<Text>()) return t;
    return button.getComponent<Text>();
}

// The player's health display: a bar named for it, or inside an object named for it.
bool isHealth(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o->name().find("Health") != std::string::npos) return true;
    return false;
}

// The walk starts at the object itself, so a text on the button counts as well. It keeps a label
// from appearing twice, once as a line and once in its choice.
bool underButton(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o->getComponent<Button>()) return true;
    return false;
}

void appendBar(std::string& line, float share, int width) {
    // A share of 0.33 at width 20 gives 6.6, rounded to 7 '#' and 13 '-', then " 33%". The clamp
    // keeps width - filled from going below zero and the percentage within its buffer.
    const int filled = static_cast<int>(std::lround(std::clamp(share, 0.0f, 1.0f) * static_cast<float>(width)));
    line += '[';
    line.append(static_cast<std::size_t>(filled), '#');
    line.append(static_cast<std::size_t>(width - filled), '-');
    line += ']';
    char percent[8];
    std::snprintf(percent, sizeof percent, " %3d%%",
                  static_cast<int>(std::lround(std::clamp(share, 0.0f, 1.0f) * 100)));
    line += percent;
}

char glyph(MapMark mark) {
    switch (mark) {
        case MapMark::Player: return '@';
        case MapMark::Enemy: return 'E';
        case MapMark::Vehicle: return 'V';
        case MapMark::Target: return 'X';
        case MapMark::Pickup: return '$';
        case MapMark::Other: return 'o';
    }
    return 'o';
}

// Drawn over one another in this order, the player last: what is drawn, the guide's path, walls,
// doors, then the marks.
constexpr int kRankPath = 1, kRankWall = 2, kRankDoor = 3, kRankFacing = 9;
int rank(MapMark mark) {
    switch (mark) {
        case MapMark::Other: return 0;
        case MapMark::Pickup: return 4;
        case MapMark::Target: return 5;
        case MapMark::Vehicle: return 6;
        case MapMark::Enemy: return 7;
        case MapMark::Player: return 10;
    }
    return 0;
}

// Degrees clockwise from north (+z) of a way on the ground, 0 to 360.
float headingOf(Vec3 way) { return repeat(std::atan2(way.x, way.z) * kRadToDeg, 360.0f); }

const char* compass(float degrees) {
    static constexpr const char* kNames[] = {"north", "north-east", "east", "south-east",
                                             "south", "south-west", "west", "north-west"};
    const int sector = static_cast<int>(std::lround(repeat(degrees, 360.0f) / 45.0f)) % 8;
    return kNames[sector];
}

// Whether the keys move the player now: a controller of its own that is switched on (a cut
// scene, a ride in the back of a van, leaves none).
bool controllable(const SceneObject& player) {
    const Component* controls[] = {player.getComponent<PlayerController>(), player.getComponent<FirstPersonPlayer>(),
                                   player.getComponent<FirstPersonWalker>()};
    return std::any_of(std::begin(controls), std::end(controls), [](const Component* c) { return c && c->enabled(); });
}

// An enemy that can still fight: one whose fighter or damage record says it is down is left off.
bool standing(const SceneObject& o) {
    if (const auto* ped = o.getComponent<FightingPed_AA>(); ped && ped->dead) return false;
    if (const auto* damage = o.getComponent<NpcDamage>(); damage && damage->dead()) return false;
    return true;
}

}  // namespace

MapMark TerminalFrontEnd::markOf(const SceneObject& object) {
    // The first match decides, so an object that has both a player class and an enemy class is
    // marked as the player.
    if (object.compareTag("Player") || hasClass(object, {"PlayerController", "FirstPersonPlayer"}))
        return MapMark::Player;
    if (hasClass(object, {"FightingPed_AA", "NpcBrain", "NpcShooter", "AICharacterDamage", "PatrolWalker"}))
        return MapMark::Enemy;
    if (hasClass(object, {"CarController", "BikeController", "VehicleController", "TrafficDriver"}))
        return MapMark::Vehicle;
    if (hasClass(object, {"DestinationPoint", "CheckPoints", "Level_T_Check_Point", "ZOLM_PathDestination"}))
        return MapMark::Target;
    if (object.compareTag("PickUp") || object.compareTag("CarCoin")) return MapMark::Pickup;
    return MapMark::Other;
}

Bearing Bearing::of(Vec3 from, float facing, Vec3 to) {
    Vec3 way = to - from;
    way.y = 0;
    Bearing b;
    b.metres = way.length();
    b.degrees = headingOf(way);
    if (b.degrees >= 359.5f) b.degrees = 0;  // shown whole: never "360"
    b.turn = repeat(b.degrees - facing + 180.0f, 360.0f) - 180.0f;
    return b;
}

void Bearing::describe(std::string& out) const {
    char text[96];
    const int turnBy = static_cast<int>(std::lround(std::abs(turn)));
    if (metres < 1.5f) std::snprintf(text, sizeof text, "here (%.0f m)", static_cast<double>(metres));
    else if (turnBy <= 10)
        std::snprintf(text, sizeof text, "%.0f m %s (%.0f\u00b0), ahead", static_cast<double>(metres), compass(degrees),
                      static_cast<double>(degrees));
    else if (turnBy >= 160)
        std::snprintf(text, sizeof text, "%.0f m %s (%.0f\u00b0), behind you", static_cast<double>(metres),
                      compass(degrees), static_cast<double>(degrees));
    else
        std::snprintf(text, sizeof text, "%.0f m %s (%.0f\u00b0), turn %s %d\u00b0", static_cast<double>(metres),
                      compass(degrees), static_cast<double>(degrees), turn > 0 ? "right" : "left", turnBy);
    out += text;
}

void TerminalFrontEnd::indexScene(Engine& engine) {
    const std::uint64_t frame = engine.time().frameCount();
    if (engine.scene().name() == indexedScene_ && frame >= indexedFrame_ && frame - indexedFrame_ < kReindexFrames)
        return;
    indexedScene_ = engine.scene().name();
    indexedFrame_ = frame;
    marked_.clear();
    driver_ = nullptr;
    engine.scene().forEachObject([&](SceneObject& o) {
        const MapMark mark = markOf(o);
        if (mark != MapMark::Other) marked_.push_back({&o, mark});
        if (!driver_)
            if (auto* driver = o.getComponent<RFPSDriverControl>()) driver_ = driver;
        return true;
    });
}

void TerminalFrontEnd::readLevel(Engine& engine) {
    MissionDirector* director = MissionDirector::ofScene(engine);
    const int level = director ? director->currentlevel : -1;
    if (director == surveyDirector_.get() && level == surveyLevel_) return;
    surveyDirector_ = director;
    surveyLevel_ = level;
    walls_.clear();
    fixed_.clear();
    if (!director) return;
    std::string error;
    const auto survey = levelmap::LevelSurvey::read(engine, engine.scene().name() == "Escape", level, {}, error);
    if (!survey) return;
    // Walls, fences and buildings: every solid box that stands still and rises over the ground,
    // shown now or in the level's own group (shown once the level starts), the whole scene's and
    // not only those of the frame the survey keeps, since the player sees past it.
    const SceneObject* group = level >= 0 && static_cast<std::size_t>(level) < director->Levels.size()
                                   ? director->Levels[static_cast<std::size_t>(level)].get()
                                   : nullptr;
    std::vector<BoxCollider*> boxes;
    engine.scene().forEachObject([&](SceneObject& o) {
        if (!o.activeInHierarchy() && !(group && o.isDescendantOf(*group))) return true;
        boxes.clear();
        o.getComponents(boxes);
        for (const BoxCollider* b : boxes) {
            if (b->trigger() || !b->enabled()) continue;
            bool moves = false;
            for (const SceneObject* up = &o; up && !moves; up = up->parent()) moves = up->getComponent<Rigidbody>();
            if (moves) continue;
            const Transform& t = o.transform();
            const Vec3 c = b->center(), half = b->size() * 0.5f;
            const float top = t.transformPoint(c + Vec3{0, half.y, 0}).y;
            const float bottom = t.transformPoint(c - Vec3{0, half.y, 0}).y;
            if (top - std::max(bottom, 0.0f) <= levelmap::LevelSurvey::kWallHeight) continue;
            auto& corners = walls_.emplace_back();
            for (const auto& [sx, sz] : {std::pair{-1.0f, -1.0f}, {1.0f, -1.0f}, {1.0f, 1.0f}, {-1.0f, 1.0f}}) {
                const Vec3 p = t.transformPoint({c.x + sx * half.x, c.y, c.z + sz * half.z});
                corners.push_back({p.x, p.z});
            }
        }
        return true;
    });
    for (const levelmap::Mark& m : survey->marks)
        if (m.object && (m.kind == levelmap::MarkKind::Door || m.kind == levelmap::MarkKind::Coin))
            fixed_.push_back(
                {const_cast<SceneObject*>(m.object.get()), m.kind == levelmap::MarkKind::Door ? '+' : '$'});
}

bool TerminalFrontEnd::seated() const {
    const RFPSDriverControl* driver = driver_.get();
    return driver && driver->object().activeInHierarchy() &&
           (driver->playerCarStatus1 == PlayerCarStatus1::Sit || driver->playerBikeStatus1 == PlayerBikeStatus1::Sit);
}

void TerminalFrontEnd::addLine(std::string_view text) {
    // Content texts go on the screen as text only: a control character or ESC would be a command
    // to the terminal (a title, a clear, a cursor move), so each is shown in caret form ("^[")
    // and the C1 controls as "?". A line break starts a new line; a tab is a space. Lines longer
    // than the terminal is wide wrap at the last space that fits, or at the width.
    std::string& clean = clean_;
    clean.clear();
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') clean += '\n';
        else if (byte == '\t') clean += ' ';
        else if (byte < 0x20) {
            clean += '^';
            clean += static_cast<char>(byte + 0x40);
        } else if (byte == 0x7f) {
            clean += "^?";
        } else if (byte == 0xc2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                   static_cast<unsigned char>(text[i + 1]) <= 0x9f) {
            clean += '?';
            ++i;
        } else {
            clean += static_cast<char>(byte);
        }
    }
    const auto width = static_cast<std::size_t>(std::max(cols_, 1));
    auto emit = [&](std::string_view part) {
        if (lineCount_ == lines_.size()) lines_.emplace_back();
        lines_[lineCount_++].assign(part);
    };
    auto isContinuation = [](char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; };
    std::string_view rest(clean);
    while (true) {
        const std::size_t lineEnd = rest.find('\n');
        std::string_view line = rest.substr(0, lineEnd);
        // Cut into pieces of at most `width` characters (UTF-8 sequences kept whole).
        do {
            std::size_t chars = 0, cut = 0, lastSpace = std::string_view::npos;
            while (cut < line.size()) {
                if (!isContinuation(line[cut])) {
                    if (chars == width) break;
                    ++chars;
                    if (line[cut] == ' ') lastSpace = cut;
                }
                ++cut;
            }
            if (cut < line.size() && lastSpace != std::string_view::npos && lastSpace > 0) {
                emit(line.substr(0, lastSpace));
                line.remove_prefix(lastSpace + 1);
            } else {
                emit(line.substr(0, cut));
                line.remove_prefix(cut);
            }
        } while (!line.empty());
        if (lineEnd == std::string_view::npos) break;
        rest.remove_prefix(lineEnd + 1);
    }
}

void TerminalFrontEnd::composeMap(Engine& engine, int rows, int cols, bool legend) {
    const SceneObject* player = nullptr;
    for (const Marked& m : marked_)
        if (const SceneObject* o = m.object.get(); o && m.mark == MapMark::Player && o->activeInHierarchy()) {
            player = o;
            break;
        }
    const Camera* eye = Camera::main(engine);
    if (!player && (marked_.empty() || !eye)) return;  // a front-end screen: no map
    const Vec3 centre = player ? player->transform().position() : eye->object().transform().position();
    const bool driving = seated();
    const MissionDirector* director = surveyDirector_.get();
    const SceneObject* playerCar = director ? director->playerCar() : nullptr;
    // While driving, the car's way is the one that counts.
    const SceneObject* body = player;
    if (driving && playerCar) body = playerCar;
    const float facing = body ? headingOf(body->transform().forward()) : 0.0f;
    // The map's grid, one row of text per row; each cell keeps the rank of what it shows.
    std::string& grid = grid_;
    grid.assign(static_cast<std::size_t>(rows * cols), ' ');
    std::vector<int>& ranks = mapRanks_;
    ranks.assign(grid.size(), -1);
    auto cellOf = [&](float x, float z, int& col, int& row) {
        col = cols / 2 + static_cast<int>(std::lround(x - centre.x));
        row = rows / 2 - static_cast<int>(std::lround((z - centre.z) / 2));
        return col >= 0 && col < cols && row >= 0 && row < rows;
    };
    auto put = [&](int col, int row, char glyph, int rankOf) {
        const auto at = static_cast<std::size_t>(row * cols + col);
        if (rankOf < ranks[at]) return;
        ranks[at] = rankOf;
        grid[at] = glyph;
    };
    auto plotAt = [&](float x, float z, char glyph, int rankOf) {
        int col = 0, row = 0;
        if (cellOf(x, z, col, row)) put(col, row, glyph, rankOf);
    };
    auto plot = [&](Vec3 p, MapMark mark) { plotAt(p.x, p.z, glyph(mark), rank(mark)); };
    // A straight run on the ground, every half metre of it.
    auto run = [&](float x0, float z0, float x1, float z1, char glyph, int rankOf) {
        const float length = std::hypot(x1 - x0, z1 - z0);
        const int steps = std::min(4000, static_cast<int>(length / 0.5f) + 1);
        for (int i = 0; i <= steps; ++i) {
            const float t = static_cast<float>(i) / static_cast<float>(steps);
            plotAt(x0 + (x1 - x0) * t, z0 + (z1 - z0) * t, glyph, rankOf);
        }
    };
    const bool surveyed = !walls_.empty() || !fixed_.empty();
    if (!surveyed)
        for (const DrawnRenderer& r : view_.renderers()) plot(r.object->transform().position(), MapMark::Other);
    // Walls and fences: their outline from above, and the cells whose middle lies inside.
    const float halfWidth = static_cast<float>(cols) / 2 + 1, halfDepth = static_cast<float>(rows) + 2;
    for (const auto& wall : walls_) {
        float west = wall[0].x, east = west, south = wall[0].z, north = south;
        for (const levelmap::GroundPoint& p : wall) {
            west = std::min(west, p.x);
            east = std::max(east, p.x);
            south = std::min(south, p.z);
            north = std::max(north, p.z);
        }
        if (east < centre.x - halfWidth || west > centre.x + halfWidth || north < centre.z - halfDepth * 2 ||
            south > centre.z + halfDepth * 2)
            continue;
        for (std::size_t i = 0; i < wall.size(); ++i) {
            const levelmap::GroundPoint& a = wall[i];
            const levelmap::GroundPoint& b = wall[(i + 1) % wall.size()];
            run(a.x, a.z, b.x, b.z, '#', kRankWall);
        }
        if (wall.size() < 3) continue;
        for (float z = std::ceil(south); z <= north; z += 1.0f)
            for (float x = std::ceil(west); x <= east; x += 1.0f) {
                // Inside a convex outline: on the same side of every edge.
                bool inside = true;
                float sign = 0;
                for (std::size_t i = 0; i < wall.size() && inside; ++i) {
                    const levelmap::GroundPoint& a = wall[i];
                    const levelmap::GroundPoint& b = wall[(i + 1) % wall.size()];
                    const float cross = (b.x - a.x) * (z - a.z) - (b.z - a.z) * (x - a.x);
                    if (cross * sign < 0) inside = false;
                    if (cross != 0) sign = cross;
                }
                if (inside) plotAt(x, z, '#', kRankWall);
            }
    }
    for (const Fixed& f : fixed_)
        if (const SceneObject* o = f.object.get(); o && o->activeInHierarchy() && !o->destroyPending()) {
            const Vec3 p = o->transform().position();
            plotAt(p.x, p.z, f.glyph, f.glyph == '$' ? rank(MapMark::Pickup) : kRankDoor);
        }
    // The target: the guide's destination while the guide leads, else the nearest one.
    const SceneObject* target = nullptr;
    const ZOLM_PathFinding* guide = ZOLM_PathFinding::instance();
    if (guide && guide->active && &guide->object().scene() == &engine.scene())
        if (const SceneObject* d = guide->currentDestination.get(); d && d->activeInHierarchy()) target = d;
    const SceneObject* enemy = nullptr;
    float nearestTarget = 0, nearestEnemy = 0;
    for (const Marked& m : marked_) {
        const SceneObject* o = m.object.get();
        if (!o || !o->activeInHierarchy() || o == player) continue;
        if (m.mark == MapMark::Enemy && !standing(*o)) continue;
        const Vec3 p = o->transform().position();
        if (m.mark == MapMark::Vehicle && o == playerCar) plotAt(p.x, p.z, 'C', rank(MapMark::Vehicle));
        else plot(p, m.mark);
        const float d = (p - centre).length();
        if (m.mark == MapMark::Enemy && (!enemy || d < nearestEnemy)) {
            enemy = o;
            nearestEnemy = d;
        }
    }
    if (!target)  // no guide leading: the nearest destination or checkpoint
        for (const Marked& m : marked_) {
            const SceneObject* o = m.object.get();
            if (!o || m.mark != MapMark::Target || !o->activeInHierarchy()) continue;
            const float d = (o->transform().position() - centre).length();
            if (!target || d < nearestTarget) {
                target = o;
                nearestTarget = d;
            }
        }
    if (target) {
        // The guide's path to it, and the target itself: on the edge, in its direction, when it
        // lies beyond the map.
        if (guide && target == guide->currentDestination.get()) {
            const auto corners = guide->navMeshPath.corners();
            for (std::size_t i = 0; i + 1 < corners.size(); ++i)
                run(corners[i].x, corners[i].z, corners[i + 1].x, corners[i + 1].z, '.', kRankPath);
        }
        const Vec3 p = target->transform().position();
        float dx = p.x - centre.x, dz = (p.z - centre.z) / 2;
        const float reach = std::max(std::abs(dx) / (static_cast<float>(cols / 2) - 0.5f),
                                     std::abs(dz) / (static_cast<float>(rows / 2) - 0.5f));
        if (reach > 1) {
            dx /= reach;
            dz /= reach;
        }
        const int col = std::clamp(cols / 2 + static_cast<int>(std::lround(dx)), 0, cols - 1);
        const int row = std::clamp(rows / 2 - static_cast<int>(std::lround(dz)), 0, rows - 1);
        put(col, row, 'X', rank(MapMark::Target));
    }
    // The player, and beside it the way it faces.
    {
        const float r = facing * kDegToRad;
        const float ax = std::sin(r), az = std::cos(r);
        // One cell along the facing: a column across, a row (two metres) deep, whichever leads.
        const int stepCol = std::abs(ax) > 0.38f ? (ax > 0 ? 1 : -1) : 0;
        const int stepRow = std::abs(az) > 0.38f ? (az > 0 ? -1 : 1) : 0;
        int col = 0, row = 0;
        if (body && cellOf(centre.x, centre.z, col, row) && col + stepCol >= 0 && col + stepCol < cols &&
            row + stepRow >= 0 && row + stepRow < rows)
            put(col + stepCol, row + stepRow, '*', kRankFacing);
        plot(centre, MapMark::Player);
    }
    std::string& border = scratch_;
    border.assign("+");
    border.append(static_cast<std::size_t>(cols), '-');
    border += '+';
    addLine(border);
    for (int row = 0; row < rows; ++row) {
        border.assign("|");
        border.append(grid, static_cast<std::size_t>(row * cols), static_cast<std::size_t>(cols));
        border += '|';
        addLine(border);
    }
    border.assign("+");
    border.append(static_cast<std::size_t>(cols), '-');
    border += '+';
    addLine(border);
    std::string& line = scratch_;
    line.clear();
    if (body) {
        char text[64];
        std::snprintf(text, sizeof text, "%s %s (%ld\u00b0).", driving ? "Driving" : "Facing", compass(facing),
                      std::lround(facing) % 360);
        line = text;
        addLine(line);
    }
    if (target) {
        line = "Target ";
        line += target->name();
        line += ": ";
        Bearing::of(centre, facing, target->transform().position()).describe(line);
        addLine(line);
    }
    if (enemy && nearestEnemy < 60) {
        line = "Enemy ";
        line += enemy->name();
        line += ": ";
        Bearing::of(centre, facing, enemy->transform().position()).describe(line);
        addLine(line);
    }
    if (!driving && playerCar && playerCar->activeInHierarchy())
        if (const Vec3 at = playerCar->transform().position(); (at - centre).length() < 40) {
            line = "Your car: ";
            Bearing::of(centre, facing, at).describe(line);
            addLine(line);
        }
    if (legend) addLine(kLegend);
    // Stopped (paused, won, lost) no key of the game does anything: only the choices do.
    if (engine.time().timeScale() == 0) addLine("The game is stopped: type a choice's number.");
    else if (driving) addLine("W gas, S brake/back, A/D steer, Space handbrake, F get out");
    else if (player && controllable(*player)) addLine("Arrows turn and look, W/S walk, A/D step, F get in, J punch");
    else addLine("No controls now: watch and wait.");
}

void TerminalFrontEnd::compose(Engine& engine, TermSize size, std::string& out) {
    lineCount_ = 0;
    cols_ = size.cols;
    choices_.clear();
    out.assign("\x1b[H");
    if (size.cols < kMinCols || size.rows < kMinRows) {
        char line[160];
        std::snprintf(line, sizeof line, "Please make the terminal larger: at least %d x %d (it is %d x %d).", kMinCols,
                      kMinRows, size.cols, size.rows);
        cols_ = static_cast<int>(sizeof line);  // the terminal wraps this one line itself
        addLine(line);
    } else {
        view_.collect(engine);
        indexScene(engine);
        readLevel(engine);
        if (engine.scene().name() != typedScene_) typed_ = 0;  // a number half typed was for another screen
        std::string& header = scratch_;
        header.assign("CELLBLOCK  -  ");
        header += engine.scene().name();
        addLine(header);
        const bool roomy = size.rows >= 30;  // on a short terminal every row goes to the game
        if (roomy) addLine("");
        // The panels first, to know how much room the map has; the map goes above them.
        const std::size_t panelsFrom = lineCount_;
        std::string& line = scratch_;
        std::string& row = row_;
        std::string& choice = choice_;
        row.clear();
        auto flushRow = [&] {
            if (!row.empty()) addLine(row);
            row.clear();
        };
        const bool inLevel = std::any_of(marked_.begin(), marked_.end(), [](const Marked& m) {
            return m.mark == MapMark::Player && m.object && m.object->activeInHierarchy();
        });
        auto say = [&](std::string_view text) {
            flushRow();
            addLine(text);
        };
        for (const DrawnWidget& w : view_.widgets()) {
            switch (w.kind) {
                case WidgetKind::Text:
                    if (w.text.empty() || underButton(*w.object)) break;
                    if (std::all_of(w.text.begin(), w.text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                        // A bare number (coins, a speed) says what it counts: its own name, or
                        // for a mere amount the name of what holds it.
                        const SceneObject* parent = w.object->parent();
                        line.assign(parent && w.object->name() == "Amount" ? parent->name() : w.object->name());
                        line += ": ";
                        line += w.text;
                        say(line);
                    } else {
                        say(w.text);
                    }
                    break;
                case WidgetKind::Image:
                    // A button's highlight shown over it marks the one chosen (a level, a mode).
                    if (!choices_.empty() && w.object->parent() == choices_.back() && !row.empty() &&
                        w.object->name() == "Highlight") {
                        row += "  (chosen)";
                        break;
                    }
                    // Part-way fills are bars (progress, a timer's ring); a health bar shows full too.
                    if (w.fill < 1.0f || isHealth(*w.object)) {
                        line.assign(isHealth(*w.object) ? "Health" : w.object->name());
                        line += ' ';
                        appendBar(line, w.fill, 20);
                        say(line);
                    }
                    break;
                case WidgetKind::Slider:
                    line.assign(w.object->name());
                    line += ' ';
                    appendBar(line, w.fill, 20);
                    say(line);
                    break;
                case WidgetKind::Button: {
                    choices_.push_back(w.object);
                    const Text* label = labelOf(*w.object);
                    char number[16];
                    std::snprintf(number, sizeof number, "[%zu] ", choices_.size());
                    choice.assign(number);
                    choice += label && !label->text().empty() ? std::string_view(label->text())
                                                              : std::string_view(w.object->name());
                    if (!w.interactable) choice += "  (not now)";
                    // In a level the buttons go side by side, to leave the rows to the map.
                    // Elsewhere one to a line (kept until the next, for a highlight to mark it).
                    if (inLevel && !row.empty() && row.size() + 2 + choice.size() <= static_cast<std::size_t>(cols_)) {
                        row += "  ";
                        row += choice;
                    } else {
                        flushRow();
                        row = choice;
                    }
                    continue;
                }
            }
        }
        flushRow();
        if (roomy) addLine("");
        if (choices_.empty()) {
            addLine("Ctrl-Q quits.");
        } else if (typed_ > 0) {
            char prompt[96];
            std::snprintf(prompt, sizeof prompt, "Choice %d: Enter presses it, Backspace takes it back.", typed_);
            addLine(prompt);
        } else {
            addLine(choices_.size() > 9 ? "Type a choice's number, then Enter; Ctrl-Q quits."
                                        : "Press a choice's number; Ctrl-Q quits.");
        }
        if (sink_ && *sink_->banner()) addLine(sink_->banner());  // the session is being recorded
        const std::size_t panelLines = lineCount_ - panelsFrom;
        // The map takes the rows the panels leave (its frame and the lines under it included):
        // laid out once at full size, then again smaller by what did not fit.
        const int mapCols = std::min(size.cols - 2, 71);
        int mapRows = 21;
        bool legend = true;
        composeMap(engine, mapRows, mapCols, legend);
        if (const int over = static_cast<int>(lineCount_) - size.rows;
            over > 0 && lineCount_ > panelsFrom + panelLines) {
            const int legendLines = static_cast<int>((kLegend.size() + static_cast<std::size_t>(size.cols) - 1) /
                                                     static_cast<std::size_t>(size.cols));
            // The legend goes before the map shrinks below half its height.
            legend = mapRows - over >= 11;
            mapRows = std::max(3, mapRows - over + (legend ? 0 : legendLines));
            lineCount_ = panelsFrom + panelLines;
            composeMap(engine, mapRows, mapCols, legend);
        }
        std::rotate(lines_.begin() + static_cast<std::ptrdiff_t>(panelsFrom),
                    lines_.begin() + static_cast<std::ptrdiff_t>(panelsFrom + panelLines),
                    lines_.begin() + static_cast<std::ptrdiff_t>(lineCount_));
        typedScene_ = engine.scene().name();
    }
    const std::size_t shown = std::min(lineCount_, static_cast<std::size_t>(std::max(size.rows, 1)));
    for (std::size_t i = 0; i < shown; ++i) {
        out += lines_[i];
        out += "\x1b[K";
        if (i + 1 < shown) out += "\r\n";
    }
    out += "\x1b[J";
}

void TerminalFrontEnd::choose(std::size_t number) {
    typed_ = 0;
    if (number == 0 || number > choices_.size()) return;
    if (Button* button = choices_[number - 1]->getComponent<Button>()) feedClick(sink_, *button);
}

bool TerminalFrontEnd::press(Engine& engine, const TermKeyPress& key) {
    Input& input = engine.input();
    std::optional<KeyCode> code;
    int hold = 1;
    switch (key.key) {
        case TermKey::Up:
            code = KeyCode::Up;
            hold = kHoldFrames;
            break;
        case TermKey::Down:
            code = KeyCode::Down;
            hold = kHoldFrames;
            break;
        case TermKey::Left:
            code = KeyCode::Left;
            hold = kHoldFrames;
            break;
        case TermKey::Right:
            code = KeyCode::Right;
            hold = kHoldFrames;
            break;
        case TermKey::Enter:
            if (typed_ > 0) {
                choose(static_cast<std::size_t>(typed_));
                return true;
            }
            code = KeyCode::Enter;
            break;
        case TermKey::Escape:
            if (typed_ > 0) {
                typed_ = 0;
                return true;
            }
            code = KeyCode::Escape;
            break;
        case TermKey::Tab: code = KeyCode::Tab; break;
        case TermKey::Backspace:
            if (typed_ > 0) {
                typed_ /= 10;
                return true;
            }
            code = KeyCode::Backspace;
            break;
        case TermKey::Char: {
            const char c = key.ch;
            if (c == 0x03 || c == 0x11) return false;  // Ctrl-C, Ctrl-Q
            if (c >= '0' && c <= '9' && !choices_.empty() && (c != '0' || typed_ > 0)) {
                // Digits make a choice's number. It is pressed as soon as no longer number could
                // follow (with nine choices or fewer, at once); otherwise Enter presses it.
                const std::size_t count = choices_.size();
                auto number = static_cast<std::size_t>(typed_) * 10 + static_cast<std::size_t>(c - '0');
                if (number > count) number = static_cast<std::size_t>(c - '0');  // starts again
                if (number == 0 || number > count) {
                    typed_ = 0;
                    return true;
                }
                if (number * 10 > count) choose(number);
                else typed_ = static_cast<int>(number);
                return true;
            }
            if (c == ' ') code = KeyCode::Space;
            else if (c >= '0' && c <= '9') code = static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + (c - '0'));
            else code = keyCodeOf(std::string_view(&c, 1));
            if (!code && c >= 'A' && c <= 'Z') {
                const char lower = static_cast<char>(c - 'A' + 'a');
                code = keyCodeOf(std::string_view(&lower, 1));
            }
            // Walking, stepping and driving are held like the arrows.
            if (code == KeyCode::W || code == KeyCode::A || code == KeyCode::S || code == KeyCode::D)
                hold = kHoldFrames;
            break;
        }
    }
    if (!code) return true;
    const auto at = static_cast<std::size_t>(*code);
    feedKey(sink_, input, *code, true);
    heldFor_[at] = std::max(heldFor_[at], hold);
    fed_[at] = true;
    return true;
}

void TerminalFrontEnd::releaseExpired(Engine& engine) {
    for (std::size_t i = 0; i < kKeyCodeCount; ++i) {
        if (!fed_[i]) continue;
        if (--heldFor_[i] > 0) continue;
        feedKey(sink_, engine.input(), static_cast<KeyCode>(i), false);
        fed_[i] = false;
    }
}

int TerminalFrontEnd::run(Engine& engine, RawTerminal& terminal, double seconds) {
    using Clock = FramePacer::Clock;
    const double step = engine.settings().frameDelta;
    const auto began = Clock::now();
    const auto end = seconds > 0
                         ? began + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds))
                         : Clock::time_point::max();
    const auto most = static_cast<int>(std::max(
        1.0, std::ceil(std::chrono::duration<double>(FramePacer::kMostBehind).count() / std::max(step, 1e-6))));
    FramePacer pacer(step, began);
    std::string screen;
    bool clear = true;
    while (!engine.quitRequested()) {
        const std::string before = engine.scene().name();
        while (auto key = terminal.readKey(0)) {
            if (!press(engine, *key)) return 0;
            // A choice may change the scene; the numbers then stand for the new screen's buttons.
            if (engine.scene().name() != before) break;
        }
        Clock::time_point now = Clock::now();
        if (now >= end) break;
        const int steps = pacer.take(now, most);
        for (int i = 0; i < steps && !engine.quitRequested(); ++i) {
            engine.runFrame(step);
            if (sink_) sink_->stepped();
            releaseExpired(engine);
        }
        if (steps > 0) {
            if (terminal.resized() || clear) {
                terminal.write("\x1b[2J");
                clear = false;
            }
            compose(engine, terminal.size(), screen);
            terminal.write(screen);
        }
        now = Clock::now();
        const auto wait = std::min(pacer.wait(now), end - now);
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(wait).count();
        if (ms > 0)
            if (auto key = terminal.readKey(static_cast<int>(ms)))
                if (!press(engine, *key)) return 0;
    }
    return 0;
}

}  // namespace cb
