#pragma once
// The maps' lettering: a 5 x 7 pixel font of printable ASCII, drawn by hand for these pictures.
//
// - A glyph is seven rows of five pixels, the top row first; bit 4 of a row is its left pixel.
// - Characters outside printable ASCII (a byte of a UTF-8 name, a tab) draw as '?', so every
//   text keeps its length and nothing is silently left out.

#include <array>
#include <cstdint>

namespace cb::levelmap {

class BitmapFont {
public:
    static constexpr int kWidth = 5;
    static constexpr int kHeight = 7;
    static constexpr int kAdvance = kWidth + 1;  // one empty column between letters

    using Glyph = std::array<std::uint8_t, kHeight>;
    static const Glyph& glyph(char c);
    static bool pixel(char c, int column, int row);
};

}  // namespace cb::levelmap
