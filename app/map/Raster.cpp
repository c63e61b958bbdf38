/*
 * Paints shapes into one array of RGB bytes, where the drawing methods all end in blend, which
 * clips to the picture and mixes the colour in. Lines, discs and rings hand cover a distance
 * function and get smooth edges from it; rectangles, polygons and text fill whole pixels. Because
 * blend does the clipping, text and paste may be given places partly or wholly outside.
 */
#include "app/map/Raster.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/map/BitmapFont.h"
#include "app/map/PngEncoder.h"

namespace cb::levelmap {

namespace {

std::uint8_t mix(std::uint8_t under, std::uint8_t over, float alpha) {
    const float v = static_cast<float>(under) + (static_cast<float>(over) - static_cast<float>(under)) * alpha;
    return static_cast<std::uint8_t>(std::clamp(std::lround(v), 0L, 255L));
}

// Projects the point onto the line through a and b, then holds t to 0..1 so that beyond an end the
// distance is to that end, which makes line ends round. From (0, 0) to (10, 0), the point (13, 4)
// has t = 1.3, held to 1, and distance 5. A segment of no length takes t = 0 and measures to a.
float segmentDistance(float px, float py, Pixel a, Pixel b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length2 = dx * dx + dy * dy;
    float t = length2 > 0 ? ((px - a.x) * dx + (py - a.y) * dy) / length2 : 0;
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = a.x + t * dx - px, ey = a.y + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

}  // namespace

// A negative size becomes 0. The byte count reads width_ and height_, so both must stay declared
// before pixels_.
Raster::Raster(int width, int height, Rgb background)
    : width_(std::max(width, 0)), height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_) * 3) {
    for (std::size_t i = 0; i < pixels_.size(); i += 3) {
        pixels_[i] = background.r;
        pixels_[i + 1] = background.g;
        pixels_[i + 2] = background.b;
    }
}

Rgb Raster::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_)
        throw std::out_of_range("pixel (" + std::to_string(x) + ", " + std::to_string(y) + ") is outside the " +
                                std::to_string(width_) + " x " + std::to_string(height_) + " picture");
    // Rows follow each other without padding, three bytes a pixel: in a picture 10 wide, (4, 2)
    // starts at byte (2 * 10 + 4) * 3 = 72.
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3;
    return {pixels_[i], pixels_[i + 1], pixels_[i + 2]};
}

void Raster::blend(int x, int y, Rgb colour, float alpha) {
    // Written as !(alpha > 0) so that a NaN alpha is turned away too.
    if (x < 0 || y < 0 || x >= width_ || y >= height_ || !(alpha > 0)) return;
    alpha = std::min(alpha, 1.0f);
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(x)) * 3;
    pixels_[i] = mix(pixels_[i], colour.r, alpha);
    pixels_[i + 1] = mix(pixels_[i + 1], colour.g, alpha);
    pixels_[i + 2] = mix(pixels_[i + 2], colour.b, alpha);
}

// Corners may come in either order. Edges round to whole pixels and the right and bottom ones are
// left out: 1.4 to 3.6 fills columns 1, 2 and 3. Rectangles that share an edge therefore neither
// overlap nor leave a gap.
void Raster::fillRect(float x0, float y0, float x1, float y1, Rgb colour, float alpha) {
    const int left = std::max(0, static_cast<int>(std::lround(std::min(x0, x1))));
    const int right = std::min(width_, static_cast<int>(std::lround(std::max(x0, x1))));
    const int top = std::max(0, static_cast<int>(std::lround(std::min(y0, y1))));
    const int bottom = std::min(height_, static_cast<int>(std::lround(std::max(y0, y1))));
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) blend(x, y, colour, alpha);
}

// Works row by row: finds where the outline crosses the height of the row's pixel centres, sorts
// those places and fills between the first and second, the third and fourth, and so on.
void Raster::fillPolygon(std::span<const Pixel> corners, Rgb colour, float alpha) {
    if (corners.size() < 3) return;
    float top = corners[0].y, bottom = corners[0].y;
    for (const Pixel& p : corners) {
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    const int first = std::max(0, static_cast<int>(std::floor(top)));
    const int last = std::min(height_ - 1, static_cast<int>(std::ceil(bottom)));
    std::vector<float> crossings;
    for (int y = first; y <= last; ++y) {
        const float cy = static_cast<float>(y) + 0.5f;
        crossings.clear();
        for (std::size_t i = 0; i < corners.size(); ++i) {
            const Pixel a = corners[i], b = corners[(i + 1) % corners.size()];
            // An edge counts only when its ends lie on different sides of cy, with an end exactly
            // on cy taken as above. A corner on the row is thus not counted twice where the
            // outline passes through it, and level edges are skipped, so the division below never
            // meets zero.
            if ((a.y <= cy) == (b.y <= cy)) continue;
            crossings.push_back(a.x + (cy - a.y) / (b.y - a.y) * (b.x - a.x));
        }
        std::sort(crossings.begin(), crossings.end());
        for (std::size_t i = 0; i + 1 < crossings.size(); i += 2) {
            // Takes the pixels whose centres lie between the two crossings: 2.3 to 5.6 gives 2 to
            // 5, with centres 2.5 to 5.5.
            const int from = std::max(0, static_cast<int>(std::ceil(crossings[i] - 0.5f)));
            const int to = std::min(width_ - 1, static_cast<int>(std::floor(crossings[i + 1] - 0.5f)));
            for (int x = from; x <= to; ++x) blend(x, y, colour, alpha);
        }
    }
}

// The remainder joins the last corner back to the first. No corners draw nothing; a single one
// gives a round dot.
void Raster::strokePolygon(std::span<const Pixel> corners, Rgb colour, float width, float alpha) {
    for (std::size_t i = 0; i < corners.size(); ++i)
        line(corners[i], corners[(i + 1) % corners.size()], colour, width, alpha);
}

// The box only limits which pixels are tried, so it must reach at least half a pixel beyond the
// shape or the soft edge is cut off; callers add a whole one. With `inside` 2, a centre at
// distance 1.5 is covered fully, at 2 by half and at 2.5 not at all.
template <typename Distance>
void Raster::cover(float x0, float y0, float x1, float y1, float inside, Rgb colour, float alpha, Distance distance) {
    const int left = std::max(0, static_cast<int>(std::floor(x0)));
    const int right = std::min(width_ - 1, static_cast<int>(std::ceil(x1)));
    const int top = std::max(0, static_cast<int>(std::floor(y0)));
    const int bottom = std::min(height_ - 1, static_cast<int>(std::ceil(y1)));
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) {
            const float d = distance(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
            const float coverage = std::clamp(inside + 0.5f - d, 0.0f, 1.0f);
            if (coverage > 0) blend(x, y, colour, alpha * coverage);
        }
}

// Widths below 1 are drawn as 1, so thin lines do not fade out between pixel centres.
void Raster::line(Pixel a, Pixel b, Rgb colour, float width, float alpha) {
    const float half = std::max(width, 1.0f) / 2;
    const float reach = half + 1;
    cover(std::min(a.x, b.x) - reach, std::min(a.y, b.y) - reach, std::max(a.x, b.x) + reach,
          std::max(a.y, b.y) + reach, half, colour, alpha,
          [&](float x, float y) { return segmentDistance(x, y, a, b); });
}

void Raster::fillDisc(Pixel centre, float radius, Rgb colour, float alpha) {
    const float reach = radius + 1;
    cover(centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach, radius, colour, alpha,
          [&](float x, float y) { return std::hypot(x - centre.x, y - centre.y); });
}

// The distance is taken from the circle itself, so the width spreads evenly to both sides: radius
// 10 and width 4 cover 8 to 12 from the centre.
void Raster::ring(Pixel centre, float radius, float width, Rgb colour, float alpha) {
    const float half = std::max(width, 1.0f) / 2;
    const float reach = radius + half + 1;
    cover(centre.x - reach, centre.y - reach, centre.x + reach, centre.y + reach, half, colour, alpha,
          [&](float x, float y) { return std::abs(std::hypot(x - centre.x, y - centre.y) - radius); });
}

// Each byte of the text takes one cell on the same row; there is no line breaking.
void Raster::text(int x, int y, std::string_view text, Rgb colour, int scale) {
    scale = std::max(scale, 1);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int left = x + static_cast<int>(i) * BitmapFont::kAdvance * scale;
        for (int row = 0; row < BitmapFont::kHeight; ++row)
            for (int column = 0; column < BitmapFont::kWidth; ++column)
                if (BitmapFont::pixel(text[i], column, row))
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            blend(left + column * scale + dx, y + row * scale + dy, colour);
    }
}

// The 1 taken off is the last font column of the final advance. A scale below 1 counts as 1 here
// as in text, so measured and drawn sizes agree.
int Raster::textWidth(std::string_view text, int scale) {
    if (text.empty()) return 0;
    return (static_cast<int>(text.size()) * BitmapFont::kAdvance - 1) * std::max(scale, 1);
}

int Raster::textHeight(int scale) { return BitmapFont::kHeight * std::max(scale, 1); }

void Raster::paste(const Raster& picture, int x, int y) {
    for (int row = 0; row < picture.height_; ++row)
        for (int column = 0; column < picture.width_; ++column) blend(x + column, y + row, picture.at(column, row));
}

// A picture without size gives an empty string.
std::string Raster::png() const { return encodePng(width_, height_, pixels_); }

}  // namespace cb::levelmap
