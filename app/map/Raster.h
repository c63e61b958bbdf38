#pragma once
// A plain RGB picture the maps are painted on, with the few shapes they need: filled rectangles,
// polygons and discs, lines of any width, rings and the bitmap font's text.
//
// - Pixel (0, 0) is the top left; a pixel's centre is at (x + 0.5, y + 0.5). Coordinates are
//   floats so shapes land between pixels; lines and discs are smoothed at their edges.
// - `alpha` blends over what is there (1 covers it). Whatever falls outside the picture is
//   clipped; nothing is ever written out of bounds.
// - Reading a pixel outside the picture is refused by `at` (std::out_of_range).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cb::levelmap {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    constexpr bool operator==(const Rgb&) const = default;
};

struct Pixel {
    float x = 0, y = 0;
};

class Raster {
public:
    Raster(int width, int height, Rgb background);

    int width() const { return width_; }
    int height() const { return height_; }
    Rgb at(int x, int y) const;
    std::span<const std::uint8_t> bytes() const { return pixels_; }

    void blend(int x, int y, Rgb colour, float alpha = 1);
    void fillRect(float x0, float y0, float x1, float y1, Rgb colour, float alpha = 1);
    // Any simple or self-crossing outline, filled by the even-odd rule at pixel centres.
    void fillPolygon(std::span<const Pixel> corners, Rgb colour, float alpha = 1);
    // The closed outline.
    void strokePolygon(std::span<const Pixel> corners, Rgb colour, float width, float alpha = 1);
    void line(Pixel a, Pixel b, Rgb colour, float width, float alpha = 1);
    void fillDisc(Pixel centre, float radius, Rgb colour, float alpha = 1);
    void ring(Pixel centre, float radius, float width, Rgb colour, float alpha = 1);

    // Text with its top left at (x, y), each font pixel drawn `scale` pixels wide.
    void text(int x, int y, std::string_view text, Rgb colour, int scale = 1);
    static int textWidth(std::string_view text, int scale = 1);
    static int textHeight(int scale = 1);

    // Copies `picture` in with its top left at (x, y), clipped to this one.
    void paste(const Raster& picture, int x, int y);

    // The picture as PNG bytes.
    std::string png() const;

private:
    // Covers pixels by how far their centres lie from a shape: fully up to half a pixel inside
    // `inside`, not at all from half a pixel beyond it, smoothly between.
    template <typename Distance>
    void cover(float x0, float y0, float x1, float y1, float inside, Rgb colour, float alpha, Distance distance);

    int width_, height_;
    std::vector<std::uint8_t> pixels_;
};

}  // namespace cb::levelmap
