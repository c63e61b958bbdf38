#pragma once
// The text front end: the game in a terminal, over the same drawing view as the window.
//
// - The screen: the scene's name; in a level, a top-down map around the player (north up, one
//   character a metre across by two deep, so it looks square) with "@" the player and "*" beside
//   it the way it faces, "#" walls, fences and buildings, "+" doors and gates, "E" enemies still
//   standing, "C" the player's car, "V" other vehicles, "X" the target (the guide's destination, else the nearest destination or
//   checkpoint; on the map's edge in its direction when it lies beyond), "." the guide's path to
//   it, "$" pickups and coins and "o" anything else drawn; under it the facing in degrees, the
//   target's bearing and distance with the turn that faces it, the nearest enemy and the player's
//   car the same way, and what the keys do now (on foot or driving); then the active panels: texts as lines (the
//   objective, a clock), images that fill part-way as bars and the health bar always, sliders as
//   bars with their value, a bare number with its name ("Coins: 120"), buttons as numbered
//   choices "[1] Agree" (in a level side by side; one whose highlight shows "(chosen)"). The map
//   takes the rows the panels leave (3 to 21), so the choices stay on screen; on a short terminal
//   the legend and the blank lines go first. While the player has no controls of its own (a cut
//   scene, a ride) the keys line says so.
// - Walls are the solid boxes that stand still and rise over the ground, read once a level from
//   the whole scene; doors and coins from the level survey (app/map); what moves is read from
//   its object each time.
// - Lines wrap at the terminal's width, at a space where one fits. Content texts are shown as
//   text only: control characters and ESC in caret form ("^["), C1 controls as "?".
// - Keys: digits type a choice's number, pressed as soon as no longer number could follow (at
//   once with nine choices or fewer), else by Enter; Backspace and Escape take a typed number
//   back. Arrows and W A S D are held for a moment (a terminal tells no key's release), and kept
//   held by a held key's repeats; another letter or Space, Enter, Escape, Tab is pressed for one
//   frame; Ctrl-C or Ctrl-Q quits.
// - Too small a terminal (below kMinCols x kMinRows) shows only a line asking for a larger one,
//   and the game goes on under it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/map/LevelSurvey.h"
#include "app/terminal/RawTerminal.h"
#include "platform/core/Handle.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/render/DrawView.h"

namespace cb {

class Engine;
class InputSink;
class MissionDirector;
class RFPSDriverControl;
class SceneObject;

enum class MapMark : std::uint8_t { Player, Enemy, Vehicle, Target, Pickup, Other };

// Which way something lies from the player: the compass bearing (degrees clockwise from north),
// the distance in metres and the turn from the player's facing (degrees, right positive, -180 to
// 180), and the words for them: "46 m north-east (45°), turn right 20°".
struct Bearing {
    float degrees = 0, metres = 0, turn = 0;
    static Bearing of(Vec3 from, float facing, Vec3 to);
    void describe(std::string& out) const;
};

class TerminalFrontEnd {
public:
    static constexpr int kMinCols = 60;
    static constexpr int kMinRows = 20;

    // Composes the screen for the engine as it is now into `out` (reused: no allocation once
    // grown), as the lines of a `size` terminal with the escapes that draw them.
    void compose(Engine& engine, TermSize size, std::string& out);
    // The buttons shown now, in the order of their numbers.
    const std::vector<const SceneObject*>& choices() const { return choices_; }
    // The lines of the last compose, without escapes, for tests.
    std::span<const std::string> lines() const { return {lines_.data(), lineCount_}; }

    // Feeds one key to the engine's input or presses a choice. False for a quit key.
    bool press(Engine& engine, const TermKeyPress& key);
    // Lets go of keys whose moment is over; call once a frame.
    void releaseExpired(Engine& engine);

    // Plays until the game quits, a quit key, or `seconds` of real time (0: no limit), the game
    // paced to the wall clock (FramePacer) and drawn after each batch of frames. The terminal
    // must be entered.
    int run(Engine& engine, RawTerminal& terminal, double seconds);

    static MapMark markOf(const SceneObject& object);

    // Every key and choice goes to the engine through `sink` (a recording; see
    // app/record/InputSink.h). Null: straight to the engine. Not owned.
    void setInputSink(InputSink* sink) { sink_ = sink; }

private:
    struct Marked {
        Ref<SceneObject> object;
        MapMark mark = MapMark::Other;
    };
    // What stands still in a level, from its survey: walls by their corners, doors and coins by
    // their objects (a coin taken, a door gone, reads empty).
    struct Fixed {
        Ref<SceneObject> object;
        char glyph = '+';
    };
    void indexScene(Engine& engine);
    void readLevel(Engine& engine);
    void composeMap(Engine& engine, int rows, int cols, bool legend);
    bool seated() const;
    void addLine(std::string_view text);
    void choose(std::size_t number);

    std::string indexedScene_;
    std::uint64_t indexedFrame_ = ~std::uint64_t{0};
    std::vector<Marked> marked_;
    // The level the survey was read for, and what it holds.
    Ref<MissionDirector> surveyDirector_;
    int surveyLevel_ = -1;
    std::vector<std::vector<levelmap::GroundPoint>> walls_;
    std::vector<Fixed> fixed_;
    Ref<RFPSDriverControl> driver_;
    std::string grid_;
    DrawView view_;
    std::vector<const SceneObject*> choices_;
    std::vector<std::string> lines_;
    std::vector<int> mapRanks_;
    std::string scratch_;
    std::string row_;
    std::string choice_;
    std::string clean_;
    // The choice number typed so far (0: none), and the screen it was typed on.
    int typed_ = 0;
    std::string typedScene_;
    std::size_t lineCount_ = 0;
    int cols_ = 0;
    // Frames left for each held key fed from the terminal.
    std::array<int, kKeyCodeCount> heldFor_{};
    std::array<bool, kKeyCodeCount> fed_{};
    InputSink* sink_ = nullptr;
};

}  // namespace cb
