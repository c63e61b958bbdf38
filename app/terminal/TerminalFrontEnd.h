#pragma once
// The text front end: the game in a terminal, over the same drawing view as the window.
//
// - The screen: the scene's name; in a level, a top-down map around the player (north up, one
//   character a metre across by two deep, so it looks square) with "@" the player, "E" enemies,
//   "V" vehicles, "X" targets (destinations and checkpoints), "$" pickups and "#" anything else
//   drawn, and the guide arrow, a line telling the way and distance to the nearest target; then
//   the active panels: texts as lines, images that fill part-way as bars, sliders as bars with
//   their value, buttons as numbered choices "[1] Agree".
// - Keys: a digit presses that choice; arrows are the arrow keys (held for a moment, since a
//   terminal tells no key's release, and kept held by its repeats); a letter or Space, Enter,
//   Escape, Tab is pressed for one frame; Ctrl-C or Ctrl-Q quits.
// - Too small a terminal (below kMinCols x kMinRows) shows only a line asking for a larger one,
//   and the game goes on under it.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "app/terminal/RawTerminal.h"
#include "platform/core/Input.h"
#include "platform/core/Math.h"
#include "platform/render/DrawView.h"

namespace cb {

class Engine;
class SceneObject;

enum class MapMark : std::uint8_t { Player, Enemy, Vehicle, Target, Pickup, Other };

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

    // Plays until the game quits, a quit key, or `seconds` of game time (0: no limit), drawing
    // at the engine's frame rate. The terminal must be entered.
    int run(Engine& engine, RawTerminal& terminal, double seconds);

    static MapMark markOf(const SceneObject& object);

private:
    struct Marked {
        const SceneObject* object = nullptr;
        MapMark mark = MapMark::Other;
    };
    void indexScene(Engine& engine);
    void composeMap(Engine& engine, int rows, int cols);
    void addLine(std::string_view text);

    std::string indexedScene_;
    std::uint64_t indexedFrame_ = ~std::uint64_t{0};
    std::vector<Marked> marked_;
    DrawView view_;
    std::vector<const SceneObject*> choices_;
    std::vector<std::string> lines_;
    std::vector<int> mapRanks_;
    std::string scratch_;
    std::size_t lineCount_ = 0;
    int cols_ = 0;
    // Frames left for each held key fed from the terminal.
    std::array<int, kKeyCodeCount> heldFor_{};
    std::array<bool, kKeyCodeCount> fed_{};
};

}  // namespace cb
