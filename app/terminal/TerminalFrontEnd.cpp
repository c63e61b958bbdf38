/*
 * Plays the game as lines of text. run feeds waiting keys to press, advances the engine one frame,
 * lets releaseExpired drop keys whose time is up, and has compose build the whole screen as one
 * string for the terminal. compose refills choices_ and press reads a digit as an index into it,
 * so the numbers stand for the buttons last composed. The lines, the map's ranks and the scratch
 * string are members, so their memory is reused from frame to frame.
 */
#include "app/terminal/TerminalFrontEnd.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <thread>

#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

constexpr int kHoldFrames = 9;      // an arrow key stays held this long after its last repeat
constexpr int kReindexFrames = 30;  // spawned enemies and traffic show up within half a second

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
        case MapMark::Other: return '#';
    }
    return '#';
}

// Drawn over one another in this order, the player last.
int rank(MapMark mark) {
    switch (mark) {
        case MapMark::Other: return 0;
        case MapMark::Pickup: return 1;
        case MapMark::Target: return 2;
        case MapMark::Vehicle: return 3;
        case MapMark::Enemy: return 4;
        case MapMark::Player: return 5;
    }
    return 0;
}

const char* compass(Vec3 way) {
    static constexpr const char* kNames[] = {"north", "north-east", "east", "south-east",
                                             "south", "south-west", "west", "north-west"};
    // x comes first in atan2, so the angle grows clockwise from +z and +x is at 90 degrees. Height
    // plays no part.
    const float degrees = std::atan2(way.x, way.z) * 57.29578f;  // 0 is +z, the map's north
    // Each sector is 45 degrees wide and centred on its name: 100 degrees gives 2.2, so 2, east.
    // 350 degrees gives 7.8, which rounds to 8, and % 8 turns that back into north.
    const int sector = static_cast<int>(std::lround(repeat(degrees, 360.0f) / 45.0f)) % 8;
    return kNames[sector];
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

void TerminalFrontEnd::indexScene(Engine& engine) {
    const std::uint64_t frame = engine.time().frameCount();
    // The frame >= indexedFrame_ test guards the unsigned subtraction: against the starting value
    // of all ones, frame 0 would wrap to a difference of 1 and pass for a recent index.
    if (engine.scene().name() == indexedScene_ && frame >= indexedFrame_ && frame - indexedFrame_ < kReindexFrames)
        return;
    indexedScene_ = engine.scene().name();
    indexedFrame_ = frame;
    marked_.clear();
    engine.scene().forEachObject([&](SceneObject& o) {
        const MapMark mark = markOf(o);
        // Plain objects are left out here; composeMap gets them from the view's renderers.
        if (mark != MapMark::Other) marked_.push_back({&o, mark});
        return true;
    });
}

void TerminalFrontEnd::addLine(std::string_view text) {
    // lines_ never shrinks; lineCount_ tells how many entries belong to the current screen, and
    // the strings past it keep their memory for later.
    if (lineCount_ == lines_.size()) lines_.emplace_back();
    std::string& line = lines_[lineCount_++];
    // Cut to cols_ bytes, so that a long line does not wrap and push the ones below it down.
    line.assign(text.substr(0, static_cast<std::size_t>(std::max(cols_, 0))));
}

void TerminalFrontEnd::composeMap(Engine& engine, int rows, int cols) {
    const SceneObject* player = nullptr;
    for (const Marked& m : marked_)
        if (m.mark == MapMark::Player && m.object->activeInHierarchy()) {
            player = m.object;
            break;
        }
    const Camera* eye = Camera::main(engine);
    // Without an active player the map is centred on the main camera, provided the scene has
    // something marked. Past this line eye is set whenever player is null.
    if (!player && (marked_.empty() || !eye)) return;  // a front-end screen: no map
    const Vec3 centre = player ? player->transform().position() : eye->object().transform().position();
    // The map's grid, one row of text per row; each cell keeps the rank of what it shows.
    std::string grid(static_cast<std::size_t>(rows * cols), ' ');
    std::vector<int>& ranks = mapRanks_;
    ranks.assign(grid.size(), -1);
    auto plot = [&](Vec3 p, MapMark mark) {
        // The centre falls on cell (cols / 2, rows / 2). On a map of 71 by 15, a point 10 m east
        // and 6 m north lands in column 35 + 10 = 45 and row 7 - 3 = 4. Rows count downwards, so
        // north is subtracted.
        const int col = cols / 2 + static_cast<int>(std::lround(p.x - centre.x));
        const int row = rows / 2 - static_cast<int>(std::lround((p.z - centre.z) / 2));
        if (col < 0 || col >= cols || row < 0 || row >= rows) return;
        const auto at = static_cast<std::size_t>(row * cols + col);
        // Rank decides, not the order of the calls: a vehicle plotted after an enemy in the same
        // cell leaves the E standing. Empty cells hold -1, below every rank.
        if (rank(mark) < ranks[at]) return;
        ranks[at] = rank(mark);
        grid[at] = glyph(mark);
    };
    // Everything drawn goes down as '#' first; marked objects are then plotted over it with their
    // own sign.
    for (const DrawnRenderer& r : view_.renderers()) plot(r.object->transform().position(), MapMark::Other);
    const SceneObject* nearest = nullptr;
    float nearestDistance = 0;
    for (const Marked& m : marked_) {
        if (!m.object->activeInHierarchy()) continue;
        const Vec3 p = m.object->transform().position();
        plot(p, m.mark);
        // Targets beyond the map's edge count too, although plot has dropped them. The distance
        // takes in height, which the compass name leaves out.
        if (m.mark == MapMark::Target) {
            const float d = (p - centre).length();
            if (!nearest || d < nearestDistance) {
                nearest = m.object;
                nearestDistance = d;
            }
        }
    }
    plot(centre, MapMark::Player);
    // The string can be refilled after each addLine, since that copies the text into lines_.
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
    if (nearest) {
        const Vec3 way = nearest->transform().position() - centre;
        char line[160];
        std::snprintf(line, sizeof line, "Guide arrow: %s, %.0f m to %s", compass(way),
                      static_cast<double>(way.length()), nearest->name().c_str());
        addLine(line);
    }
    addLine("@ you  E enemy  V vehicle  X target  $ pickup  # object   arrows move, F gets in");
}

void TerminalFrontEnd::compose(Engine& engine, TermSize size, std::string& out) {
    lineCount_ = 0;
    cols_ = size.cols;
    choices_.clear();
    // The cursor goes home and the old screen is written over. Each line erases its own tail and
    // the closing code erases what lies below, so no blank screen shows between frames.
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
        std::string& header = scratch_;
        header.assign("CELLBLOCK  -  ");
        header += engine.scene().name();
        addLine(header);
        addLine("");
        // 24 rows give a map of 9, and 60 rows give 27, cut to 21. Two columns go to the side
        // borders, so 80 columns leave 78, cut to 71.
        const int mapRows = std::min(21, size.rows / 2 - 3);
        composeMap(engine, std::max(mapRows, 5), std::min(size.cols - 2, 71));
        // The same string as header, free again because addLine has copied it.
        std::string& line = scratch_;
        for (const DrawnWidget& w : view_.widgets()) {
            switch (w.kind) {
                case WidgetKind::Text:
                    if (!w.text.empty() && !underButton(*w.object)) addLine(w.text);
                    break;
                case WidgetKind::Image:
                    // A full image gets no line; only one that is partly filled is shown, as a
                    // gauge.
                    if (w.fill < 1.0f) {
                        line.assign(w.object->name());
                        line += ' ';
                        appendBar(line, w.fill, 20);
                        addLine(line);
                    }
                    break;
                case WidgetKind::Slider:
                    line.assign(w.object->name());
                    line += ' ';
                    appendBar(line, w.fill, 20);
                    addLine(line);
                    break;
                case WidgetKind::Button: {
                    // Pushed before the number is printed, so the new size is the choice's number:
                    // the first button reads [1] and press finds it at index 0. Buttons that
                    // cannot be used now are numbered as well.
                    choices_.push_back(w.object);
                    const Text* label = labelOf(*w.object);
                    char number[16];
                    std::snprintf(number, sizeof number, "[%zu] ", choices_.size());
                    line.assign(number);
                    line += label && !label->text().empty() ? std::string_view(label->text())
                                                            : std::string_view(w.object->name());
                    if (!w.interactable) line += "  (not now)";
                    addLine(line);
                    break;
                }
            }
        }
        addLine("");
        addLine(choices_.empty() ? "Ctrl-Q quits." : "Press a choice's number; Ctrl-Q quits.");
    }
    const std::size_t shown = std::min(lineCount_, static_cast<std::size_t>(std::max(size.rows, 1)));
    for (std::size_t i = 0; i < shown; ++i) {
        out += lines_[i];
        out += "\x1b[K";
        // No break after the last line, since one on the bottom row would scroll the screen.
        if (i + 1 < shown) out += "\r\n";
    }
    out += "\x1b[J";
}

bool TerminalFrontEnd::press(Engine& engine, const TermKeyPress& key) {
    Input& input = engine.input();
    std::optional<KeyCode> code;
    // With a hold of 1 the next releaseExpired counts down to 0 and lets the key go.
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
        case TermKey::Enter: code = KeyCode::Enter; break;
        case TermKey::Escape: code = KeyCode::Escape; break;
        case TermKey::Tab: code = KeyCode::Tab; break;
        case TermKey::Backspace: code = KeyCode::Backspace; break;
        case TermKey::Char: {
            const char c = key.ch;
            if (c == 0x03 || c == 0x11) return false;  // Ctrl-C, Ctrl-Q
            // '1' is index 0 and '9' is index 8. A digit without a choice does nothing and is not
            // passed to the game, while '0' goes through as a key.
            if (c >= '1' && c <= '9') {
                const auto index = static_cast<std::size_t>(c - '1');
                if (index < choices_.size())
                    if (Button* button = choices_[index]->getComponent<Button>()) button->click();
                return true;
            }
            if (c == ' ') code = KeyCode::Space;
            else if (c == '0') code = KeyCode::Digit0;
            else code = keyCodeOf(std::string_view(&c, 1));
            // A capital that keyCodeOf does not know is tried again as its small letter, so Shift
            // or Caps Lock does not lose the key.
            if (!code && c >= 'A' && c <= 'Z') {
                const char lower = static_cast<char>(c - 'A' + 'a');
                code = keyCodeOf(std::string_view(&lower, 1));
            }
            break;
        }
    }
    // A key with no code is ignored, and the game goes on.
    if (!code) return true;
    const auto at = static_cast<std::size_t>(*code);
    input.setKey(*code, true);
    // A repeat of an arrow key sets the count back to 9, so the key stays down without a gap; max
    // keeps a shorter hold from cutting a longer one.
    heldFor_[at] = std::max(heldFor_[at], hold);
    // Marks the key as pressed from here, so releaseExpired leaves keys set by others alone.
    fed_[at] = true;
    return true;
}

void TerminalFrontEnd::releaseExpired(Engine& engine) {
    for (std::size_t i = 0; i < kKeyCodeCount; ++i) {
        if (!fed_[i]) continue;
        if (--heldFor_[i] > 0) continue;
        engine.input().setKey(static_cast<KeyCode>(i), false);
        fed_[i] = false;
    }
}

int TerminalFrontEnd::run(Engine& engine, RawTerminal& terminal, double seconds) {
    using Clock = std::chrono::steady_clock;
    const auto frame = std::chrono::duration<double>(engine.settings().frameDelta);
    std::string screen;
    auto next = Clock::now();
    // Adds up frame steps, not clock time, so a slow machine still plays the full span asked for.
    double played = 0;
    bool clear = true;
    while (!engine.quitRequested() && (seconds <= 0 || played < seconds)) {
        const std::string before = engine.scene().name();
        while (auto key = terminal.readKey(0)) {
            if (!press(engine, *key)) return 0;
            // A choice may change the scene; the numbers then stand for the new screen's buttons.
            if (engine.scene().name() != before) break;
        }
        engine.runFrame();
        // Must follow runFrame: released any earlier, a key held for one frame would never be seen
        // by the game.
        releaseExpired(engine);
        played += engine.settings().frameDelta;
        // A full clear is needed on the first frame and after a resize, when text may be left
        // where compose does not write.
        if (terminal.resized() || clear) {
            terminal.write("\x1b[2J");
            clear = false;
        }
        compose(engine, terminal.size(), screen);
        terminal.write(screen);
        // The due time moves on by a fixed step and not from now, so small errors in waiting do
        // not add up.
        next += std::chrono::duration_cast<Clock::duration>(frame);
        const auto now = Clock::now();
        if (next > now) {
            const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(next - now);
            // The wait doubles as a key read. A key ends it early, and the next wait makes up the
            // time because next is already set.
            if (auto key = terminal.readKey(static_cast<int>(wait.count()))) {
                if (!press(engine, *key)) return 0;
            }
        } else {
            next = now;  // behind: do not try to catch up in a burst
        }
    }
    return 0;
}

}  // namespace cb
