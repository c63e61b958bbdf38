#include "app/terminal/TerminalFrontEnd.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string_view>
#include <thread>

#include "app/record/InputSink.h"
#include "app/window/FramePacer.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"

namespace cb {
namespace {

constexpr int kHoldFrames = 9;      // an arrow key stays held this long after its last repeat
constexpr int kReindexFrames = 30;  // spawned enemies and traffic show up within half a second

bool hasClass(const SceneObject& object, std::initializer_list<std::string_view> names) {
    for (const auto& c : object.components()) {
        const std::string name = c->className();
        for (std::string_view n : names)
            if (name == n) return true;
    }
    return false;
}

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

bool underButton(const SceneObject& object) {
    for (const SceneObject* o = &object; o; o = o->parent())
        if (o->getComponent<Button>()) return true;
    return false;
}

void appendBar(std::string& line, float share, int width) {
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
    const float degrees = std::atan2(way.x, way.z) * 57.29578f;  // 0 is +z, the map's north
    const int sector = static_cast<int>(std::lround(repeat(degrees, 360.0f) / 45.0f)) % 8;
    return kNames[sector];
}

}  // namespace

MapMark TerminalFrontEnd::markOf(const SceneObject& object) {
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
    if (engine.scene().name() == indexedScene_ && frame >= indexedFrame_ && frame - indexedFrame_ < kReindexFrames)
        return;
    indexedScene_ = engine.scene().name();
    indexedFrame_ = frame;
    marked_.clear();
    engine.scene().forEachObject([&](SceneObject& o) {
        const MapMark mark = markOf(o);
        if (mark != MapMark::Other) marked_.push_back({&o, mark});
        return true;
    });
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

void TerminalFrontEnd::composeMap(Engine& engine, int rows, int cols) {
    const SceneObject* player = nullptr;
    for (const Marked& m : marked_)
        if (m.mark == MapMark::Player && m.object->activeInHierarchy()) {
            player = m.object;
            break;
        }
    const Camera* eye = Camera::main(engine);
    if (!player && (marked_.empty() || !eye)) return;  // a front-end screen: no map
    const Vec3 centre = player ? player->transform().position() : eye->object().transform().position();
    // The map's grid, one row of text per row; each cell keeps the rank of what it shows.
    std::string grid(static_cast<std::size_t>(rows * cols), ' ');
    std::vector<int>& ranks = mapRanks_;
    ranks.assign(grid.size(), -1);
    auto plot = [&](Vec3 p, MapMark mark) {
        const int col = cols / 2 + static_cast<int>(std::lround(p.x - centre.x));
        const int row = rows / 2 - static_cast<int>(std::lround((p.z - centre.z) / 2));
        if (col < 0 || col >= cols || row < 0 || row >= rows) return;
        const auto at = static_cast<std::size_t>(row * cols + col);
        if (rank(mark) < ranks[at]) return;
        ranks[at] = rank(mark);
        grid[at] = glyph(mark);
    };
    for (const DrawnRenderer& r : view_.renderers()) plot(r.object->transform().position(), MapMark::Other);
    const SceneObject* nearest = nullptr;
    float nearestDistance = 0;
    for (const Marked& m : marked_) {
        if (!m.object->activeInHierarchy()) continue;
        const Vec3 p = m.object->transform().position();
        plot(p, m.mark);
        if (m.mark == MapMark::Target) {
            const float d = (p - centre).length();
            if (!nearest || d < nearestDistance) {
                nearest = m.object;
                nearestDistance = d;
            }
        }
    }
    plot(centre, MapMark::Player);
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
    if (player) {
        line = "Facing ";
        line += compass(player->transform().forward());
        line += '.';
        addLine(line);
    }
    if (nearest) {
        const Vec3 way = nearest->transform().position() - centre;
        char guide[64];
        std::snprintf(guide, sizeof guide, "Guide arrow: %s, %.0f m to ", compass(way),
                      static_cast<double>(way.length()));
        line = guide;
        line += nearest->name();
        addLine(line);
    }
    addLine("@ you  E enemy  V vehicle  X target  $ pickup  # object");
    addLine("Arrows turn and look, W/S walk, A/D step, F get in, J punch");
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
        if (engine.scene().name() != typedScene_) typed_ = 0;  // a number half typed was for another screen
        std::string& header = scratch_;
        header.assign("CELLBLOCK  -  ");
        header += engine.scene().name();
        addLine(header);
        addLine("");
        // The panels first, to know how much room the map has; the map goes above them.
        const std::size_t panelsFrom = lineCount_;
        std::string& line = scratch_;
        for (const DrawnWidget& w : view_.widgets()) {
            switch (w.kind) {
                case WidgetKind::Text:
                    if (!w.text.empty() && !underButton(*w.object)) addLine(w.text);
                    break;
                case WidgetKind::Image:
                    // Part-way fills are bars (progress, a timer's ring); a health bar shows full too.
                    if (w.fill < 1.0f || isHealth(*w.object)) {
                        line.assign(isHealth(*w.object) ? "Health" : w.object->name());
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
        composeMap(engine, mapRows, mapCols);
        if (const int over = static_cast<int>(lineCount_) - size.rows;
            over > 0 && lineCount_ > panelsFrom + panelLines) {
            lineCount_ = panelsFrom + panelLines;
            mapRows = std::max(3, mapRows - over);
            composeMap(engine, mapRows, mapCols);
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
