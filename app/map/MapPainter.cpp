/*
 * Paints a surveyed level, and the recorded path if there is one, into a raster with a title, a
 * scale bar and a key. The map is first built on a raster of its own, from the floor up to the
 * symbols and names, with a MapView turning ground points into pixels. The key is then laid out
 * once without drawing, which gives the height of the final picture, and the map is pasted into
 * it. Order matters throughout: later drawing covers earlier, and a name keeps clear only of boxes
 * recorded before it. The returned view includes the paste offset, so it fits the finished
 * picture.
 */
#include "app/map/MapPainter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace cb::levelmap {

namespace {

constexpr Rgb kPaper{250, 249, 246};
constexpr Rgb kInk{34, 34, 34};
constexpr Rgb kFaintInk{110, 110, 110};
// The map raster starts out in this colour, so it remains wherever no floor or other shape is
// drawn.
constexpr Rgb kVoid{58, 63, 71};
constexpr Rgb kGround{222, 219, 211};
constexpr Rgb kWall{92, 88, 82};
constexpr Rgb kNavFill{64, 170, 160};
constexpr Rgb kNavEdge{150, 192, 186};  // faint: the tiles cut the mesh into many polygons
constexpr Rgb kWhite{255, 255, 255};

constexpr int kPad = 12;
constexpr int kHeader = 40;
constexpr int kLabelScale = 2;
constexpr float kGridMetres = 10;
constexpr float kSymbol = 9;  // pixels from a symbol's centre to its edge, near enough

// Drawn in this order, so what matters most lies on top.
constexpr std::array kDrawOrder{MarkKind::Prop,        MarkKind::Figure,     MarkKind::GuideTarget, MarkKind::Door,
                                MarkKind::Coin,        MarkKind::Pickup,     MarkKind::CarMarker,   MarkKind::Vehicle,
                                MarkKind::Destination, MarkKind::Checkpoint, MarkKind::Fighter,     MarkKind::Start};
// Named in this order, so the names that matter most get the best places; and the key's order.
constexpr std::array kNameOrder{MarkKind::Start,   MarkKind::Checkpoint,  MarkKind::Destination, MarkKind::Fighter,
                                MarkKind::Vehicle, MarkKind::CarMarker,   MarkKind::Door,        MarkKind::Coin,
                                MarkKind::Pickup,  MarkKind::GuideTarget, MarkKind::Figure,      MarkKind::Prop};

// A rectangle in pixels, with y growing downwards; x0 <= x1 and y0 <= y1 are expected.
struct Box {
    float x0, y0, x1, y1;
    // The shared area in square pixels. {0, 0, 10, 10} and {8, 6, 20, 20} share 2 by 4, so 8;
    // boxes that merely touch give 0.
    float overlap(const Box& o) const {
        const float w = std::min(x1, o.x1) - std::max(x0, o.x0);
        const float h = std::min(y1, o.y1) - std::max(y0, o.y0);
        return w > 0 && h > 0 ? w * h : 0;
    }
};

// Three fifths of each channel, rounded down: {92, 88, 82} becomes {55, 52, 49}. The product is
// computed as an int, so 92 * 3 does not wrap as a byte would.
Rgb darker(Rgb c) {
    return {static_cast<std::uint8_t>(c.r * 3 / 5), static_cast<std::uint8_t>(c.g * 3 / 5),
            static_cast<std::uint8_t>(c.b * 3 / 5)};
}

// Heading 0 points up the picture and 90 to the right; the cosine is subtracted because y grows
// downwards. From (100, 100), heading 90 and length 10 lead to (110, 100).
Pixel along(Pixel p, float headingDegrees, float length) {
    const float h = headingDegrees * kDegToRad;
    return {p.x + std::sin(h) * length, p.y - std::cos(h) * length};
}

// Dashes of 6 pixels with gaps of 4, the last one cut at the end point: a length of 15 gives 0 to
// 6 and 10 to 15. The pattern starts anew with each call, so each side of a dashed outline begins
// with a dash.
void dashed(Raster& r, Pixel a, Pixel b, Rgb colour, float width) {
    constexpr float kOn = 6, kOff = 4;
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    if (length <= 0) return;
    for (float s = 0; s < length; s += kOn + kOff) {
        const float e = std::min(length, s + kOn);
        r.line({a.x + (b.x - a.x) * s / length, a.y + (b.y - a.y) * s / length},
               {a.x + (b.x - a.x) * e / length, a.y + (b.y - a.y) * e / length}, colour, width);
    }
}

void outline(Raster& r, std::span<const Pixel> corners, Rgb colour, float width, bool dash) {
    for (std::size_t i = 0; i < corners.size(); ++i) {
        // The remainder joins the last corner back to the first, so callers pass each corner once.
        const Pixel a = corners[i], b = corners[(i + 1) % corners.size()];
        if (dash) dashed(r, a, b, colour, width);
        else r.line(a, b, colour, width);
    }
}

std::vector<Pixel> toPixels(const MapView& view, const std::vector<GroundPoint>& points) {
    std::vector<Pixel> out;
    out.reserve(points.size());
    for (const GroundPoint& p : points) out.push_back(view.toPixel(p));
    return out;
}

// Hollow swaps the two colours: a white body with a coloured edge instead of a coloured body with
// a white one. The paint step passes a mark's `later` flag here, so hollow means not shown at
// first. Diamonds and discs follow the same rule.
void square(Raster& r, Pixel p, float half, Rgb colour, bool hollow) {
    const std::array<Pixel, 4> corners{
        {{p.x - half, p.y - half}, {p.x + half, p.y - half}, {p.x + half, p.y + half}, {p.x - half, p.y + half}}};
    r.fillPolygon(corners, hollow ? kWhite : colour);
    outline(r, corners, hollow ? colour : kWhite, hollow ? 2.0f : 1.5f, false);
}

void diamond(Raster& r, Pixel p, float half, Rgb colour, bool hollow) {
    const std::array<Pixel, 4> corners{{{p.x, p.y - half}, {p.x + half, p.y}, {p.x, p.y + half}, {p.x - half, p.y}}};
    r.fillPolygon(corners, hollow ? kWhite : colour);
    outline(r, corners, hollow ? colour : kWhite, hollow ? 2.0f : 1.5f, false);
}

// `rim` counts only for a solid disc; a hollow one takes its edge from `colour`.
void disc(Raster& r, Pixel p, float radius, Rgb colour, bool hollow, Rgb rim = kWhite) {
    r.fillDisc(p, radius, hollow ? kWhite : colour);
    r.ring(p, radius, hollow ? 2.0f : 1.5f, hollow ? colour : rim);
}

void arrow(Raster& r, Pixel from, float heading, float length, Rgb colour) {
    const Pixel tip = along(from, heading, length);
    r.line(from, tip, colour, 3);
    // The two barbs lie 7 pixels from the tip, 150 degrees to either side of the heading, which
    // points them backwards. For heading 0 that is 3.5 pixels to each side and about 6 pixels
    // behind the tip.
    const std::array<Pixel, 3> head{tip, along(tip, heading + 150, 7), along(tip, heading - 150, 7)};
    r.fillPolygon(head, colour);
}

// The symbol of a kind, centred on `p`; also what the key shows.
void symbol(Raster& r, MarkKind kind, Pixel p, float heading, bool hollow) {
    const Rgb c = MapPainter::colourOf(kind);
    // Guide targets, vehicles and car markers have no hollow form. A vehicle that comes later
    // shows it through its faint, dashed footprint instead.
    switch (kind) {
        case MarkKind::Start:
            // The arrow goes first so that the disc covers the beginning of its shaft; of its 17
            // pixels, 9 stick out beyond the radius of 8.
            arrow(r, p, heading, 17, c);
            disc(r, p, 8, c, hollow);
            break;
        case MarkKind::Checkpoint: square(r, p, 6, c, hollow); break;
        case MarkKind::Destination: diamond(r, p, 8, c, hollow); break;
        case MarkKind::GuideTarget:
            r.ring(p, 7, 2.5f, c);
            r.line({p.x - 4, p.y}, {p.x + 4, p.y}, c, 2);
            r.line({p.x, p.y - 4}, {p.x, p.y + 4}, c, 2);
            break;
        case MarkKind::Coin: disc(r, p, 5, c, hollow, darker(c)); break;
        case MarkKind::Fighter:
            r.line(p, along(p, heading, 11), darker(c), 2.5f);
            disc(r, p, 6, c, hollow);
            break;
        case MarkKind::Vehicle:
        case MarkKind::CarMarker:
            // A vehicle's arrow lies on its own filled footprint, which has the kind's colour, so
            // it is white. A car marker is only an outline and keeps the colour.
            arrow(r, p, heading, 12, kind == MarkKind::Vehicle ? kWhite : c);
            if (kind == MarkKind::CarMarker) r.ring(p, 3, 2, c);
            break;
        case MarkKind::Pickup: diamond(r, p, 6, c, hollow); break;
        case MarkKind::Door: {
            // A door leaf across the way it faces.
            const Pixel a = along(p, heading + 90, 7), b = along(p, heading - 90, 7);
            // Hollow is a broad white bar with a thin coloured line along its middle.
            r.line(a, b, hollow ? kWhite : c, 5);
            if (hollow) r.line(a, b, c, 1.5f);
            break;
        }
        case MarkKind::Figure: disc(r, p, 5, c, hollow); break;
        case MarkKind::Prop: square(r, p, 5, c, hollow); break;
    }
}

// A vehicle without a box of its own is shown the size of a car.
std::vector<GroundPoint> carOutline(const Mark& m) {
    // Turns a box 2 wide and 4.5 long by the heading, with the length along the way it faces. At
    // heading 90 the corner (1, 2.25) lands at (+2.25, -1) from the mark.
    const float h = m.heading * kDegToRad;
    const float s = std::sin(h), c = std::cos(h);
    std::vector<GroundPoint> corners;
    for (const auto& [x, z] :
         std::array<std::pair<float, float>, 4>{{{-1, -2.25f}, {1, -2.25f}, {1, 2.25f}, {-1, 2.25f}}})
        corners.push_back({m.at.x + x * c + z * s, m.at.z - x * s + z * c});
    return corners;
}

// The pixels a vehicle or a car marker covers, around its outline.
Box boundsOf(const MapView& view, const Mark& m) {
    // Reading corners[0] below needs at least one corner. Both choices give that: a footprint that
    // is not empty, or the four corners of the car outline.
    const std::vector<Pixel> corners = toPixels(view, m.footprint.empty() ? carOutline(m) : m.footprint);
    Box b{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const Pixel& c : corners) {
        b.x0 = std::min(b.x0, c.x), b.y0 = std::min(b.y0, c.y);
        b.x1 = std::max(b.x1, c.x), b.y1 = std::max(b.y1, c.y);
    }
    return b;
}

void footprint(Raster& r, const MapView& view, const Mark& m) {
    std::vector<GroundPoint> ground = m.footprint;
    if (ground.empty() && m.kind == MarkKind::Vehicle) ground = carOutline(m);
    if (ground.size() < 3) return;
    const std::vector<Pixel> corners = toPixels(view, ground);
    const Rgb c = MapPainter::colourOf(m.kind);
    if (m.kind == MarkKind::CarMarker) {
        outline(r, corners, c, 2, true);
        return;
    }
    const bool solid = m.kind == MarkKind::Vehicle && !m.later;
    // Vehicles present from the start are nearly opaque, marks that come later barely tinted, and
    // the rest lie in between so that the ground shows through.
    r.fillPolygon(corners, c, solid ? 0.85f : m.later ? 0.12f : 0.3f);
    outline(r, corners, solid ? darker(c) : c, 2, m.later);
}

void route(Raster& r, const MapView& view, const Mark& m) {
    // Also keeps `points.size() - 1` below from wrapping round on an empty route.
    if (m.route.size() < 2) return;
    const std::vector<Pixel> points = toPixels(view, m.route);
    const Rgb c = MapPainter::colourOf(m.kind);
    // Four points make four spans when the route loops and three when it does not; the remainder
    // in the loop matters only for the closing span.
    const std::size_t spans = m.routeLoops ? points.size() : points.size() - 1;
    for (std::size_t i = 0; i < spans; ++i) dashed(r, points[i], points[(i + 1) % points.size()], c, 1.5f);
    for (const Pixel& p : points) r.fillDisc(p, 2.5f, c);
}

std::string metres(float v) {
    char text[32];
    // A west edge of -3 makes the grid start at ceil(-0.3) * 10, which is negative zero; adding
    // 0.0 turns it into plain zero.
    std::snprintf(text, sizeof text, "%.0f", static_cast<double>(v) + 0.0);  // never "-0"
    return text;
}

void grid(Raster& r, const MapView& view, const Frame& f) {
    const Rgb line{0, 0, 0};
    // Starts at the first multiple of ten on or inside the edge: west -23 gives ceil(-2.3) * 10 =
    // -20. A line too near the right edge is still drawn, but without its number.
    for (float x = std::ceil(f.west / kGridMetres) * kGridMetres; x <= f.east; x += kGridMetres) {
        const float px = view.toPixel({x, 0}).x;
        r.line({px, 0}, {px, static_cast<float>(view.height)}, line, 1, 0.10f);
        if (px + 3 + static_cast<float>(Raster::textWidth(metres(x), kLabelScale)) < static_cast<float>(view.width))
            r.text(static_cast<int>(px) + 3, 3, metres(x), kFaintInk, kLabelScale);
    }
    // Runs from south to north, so the lines are drawn from the bottom of the map upwards.
    for (float z = std::ceil(f.south / kGridMetres) * kGridMetres; z <= f.north; z += kGridMetres) {
        const float py = view.toPixel({0, z}).y;
        r.line({0, py}, {static_cast<float>(view.width), py}, line, 1, 0.10f);
        if (py + 3 + static_cast<float>(Raster::textHeight(kLabelScale)) < static_cast<float>(view.height))
            r.text(3, static_cast<int>(py) + 3, metres(z), kFaintInk, kLabelScale);
    }
}

class Labeller {
public:
    // Keeps a reference to the raster, which has to outlive this object. `taken` holds the boxes
    // to avoid and grows with each name placed; names are not moved afterwards, so those placed
    // first get the best spots.
    Labeller(Raster& raster, std::vector<Box> taken) : r_(raster), taken_(std::move(taken)) {}

    // Beside `at`, beyond `reach` pixels of it where there is room.
    void place(const std::string& text, Pixel at, float reach, Rgb colour) {
        // The 4 extra pixels are a margin of 2 on each side, matched by the + 2 where the text is
        // drawn.
        const float w = static_cast<float>(Raster::textWidth(text, kLabelScale)) + 4;
        const float h = static_cast<float>(Raster::textHeight(kLabelScale)) + 4;
        const float gap = reach + 2;
        // Offsets from the thing to the label's top left corner, in order of preference: right,
        // left, above, below, the four diagonals, then the same eight further out. For a 40 by 18
        // label and a gap of 11, the first is (11, -9) and the second (-51, -9).
        const std::array<Pixel, 16> offsets{{
            {gap, -h / 2},
            {-gap - w, -h / 2},
            {-w / 2, -gap - h},
            {-w / 2, gap},
            {gap, -gap - h / 2},
            {gap, gap - h / 2},
            {-gap - w, -gap - h / 2},
            {-gap - w, gap - h / 2},
            {2 * gap, -h / 2},
            {-2 * gap - w, -h / 2},
            {-w / 2, -2 * gap - h},
            {-w / 2, 2 * gap},
            {2 * gap, -2 * gap - h},
            {2 * gap, 2 * gap},
            {-2 * gap - w, -2 * gap - h},
            {-2 * gap - w, 2 * gap},
        }};
        Box best{};
        // Negative means no candidate yet, so the first box is accepted however much it covers.
        float bestCover = -1;
        for (const Pixel& o : offsets) {
            Box b{at.x + o.x, at.y + o.y, at.x + o.x + w, at.y + o.y + h};
            // Kept inside the map, however near its edge the thing stands.
            const float dx = std::max(0.0f, -b.x0) - std::max(0.0f, b.x1 - static_cast<float>(r_.width()));
            const float dy = std::max(0.0f, -b.y0) - std::max(0.0f, b.y1 - static_cast<float>(r_.height()));
            // A label from -5 to 35 is moved by 5 to lie from 0 to 40. The cover is counted after
            // this move, since the move may push the label onto something.
            b = {b.x0 + dx, b.y0 + dy, b.x1 + dx, b.y1 + dy};
            float cover = 0;
            for (const Box& t : taken_) cover += t.overlap(b);
            // Only a strictly smaller cover replaces the best, so among equals the earlier,
            // preferred offset stays. If no spot is free, the least covered one is used and the
            // name still appears.
            if (bestCover < 0 || cover < bestCover) best = b, bestCover = cover;
            if (cover == 0) break;
        }
        // Recorded so that the names placed after this one keep clear of it.
        taken_.push_back(best);
        r_.fillRect(best.x0, best.y0, best.x1, best.y1, kWhite, 0.82f);
        r_.text(static_cast<int>(std::lround(best.x0)) + 2, static_cast<int>(std::lround(best.y0)) + 2, text, colour,
                kLabelScale);
    }

private:
    Raster& r_;
    std::vector<Box> taken_;
};

// The key below the map: what each symbol means, laid out in rows.
class Key {
public:
    // With a null raster the key only moves its position along, which is how its height is
    // measured before the picture exists.
    Key(Raster* raster, int width, int top) : r_(raster), width_(width), x_(kPad), y_(top) {}

    void item(const std::string& text, const std::function<void(Raster&, Pixel)>& draw) {
        // 26 pixels for the symbol, then the text, then a gap of 18 before the next item.
        const int w = 26 + Raster::textWidth(text, kLabelScale) + 18;
        // The second test keeps an item wider than a whole row from leaving an empty row above it.
        if (x_ + w > width_ - kPad && x_ > kPad) newRow();
        if (r_) {
            draw(*r_, {static_cast<float>(x_ + 10), static_cast<float>(y_ + kRow / 2)});
            r_->text(x_ + 26, y_ + (kRow - Raster::textHeight(kLabelScale)) / 2, text, kInk, kLabelScale);
        }
        x_ += w;
    }
    void newRow() {
        x_ = kPad;
        y_ += kRow;
    }
    // The lower edge of the row being filled, so it counts even when that row holds a single item.
    int bottom() const { return y_ + kRow; }
    int x() const { return x_; }
    int y() const { return y_; }
    void advance(int w) { x_ += w; }

    static constexpr int kRow = 26;

private:
    Raster* r_;
    int width_, x_, y_;
};

}  // namespace

Rgb MapPainter::colourOf(MarkKind kind) {
    switch (kind) {
        case MarkKind::Start: return {30, 150, 60};
        case MarkKind::Checkpoint: return {235, 130, 0};
        case MarkKind::Destination: return {142, 68, 173};
        case MarkKind::GuideTarget: return {200, 60, 150};
        case MarkKind::Coin: return {230, 180, 0};
        case MarkKind::Fighter: return {210, 40, 40};
        case MarkKind::Vehicle: return {31, 100, 220};
        case MarkKind::CarMarker: return {31, 100, 220};
        case MarkKind::Pickup: return {0, 160, 190};
        case MarkKind::Door: return {150, 90, 30};
        case MarkKind::Figure: return {140, 100, 80};
        case MarkKind::Prop: return {120, 125, 135};
    }
    // Reached only by a value that none of the cases names.
    return kInk;
}

Rgb MapPainter::timeColour(float share) {
    static constexpr std::array<Rgb, 5> kStops{
        {{72, 20, 120}, {50, 90, 170}, {20, 150, 150}, {60, 170, 70}, {170, 190, 20}}};
    // A share that is not finite becomes 0, since converting such a value to an index below would
    // be undefined.
    share = std::clamp(std::isfinite(share) ? share : 0.0f, 0.0f, 1.0f);
    const float at = share * static_cast<float>(kStops.size() - 1);
    // Share 0.6 gives 2.4, so stop 2 mixed with stop 3 at 0.4: {36, 158, 118}. At share 1 the
    // index is held at 3 with a weight of 1, which yields the last stop without reading past the
    // array.
    const std::size_t i = std::min(static_cast<std::size_t>(at), kStops.size() - 2);
    const float t = at - static_cast<float>(i);
    auto mix = [t](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(
            std::lround(static_cast<float>(a) + (static_cast<float>(b) - static_cast<float>(a)) * t));
    };
    return {mix(kStops[i].r, kStops[i + 1].r), mix(kStops[i].g, kStops[i + 1].g), mix(kStops[i].b, kStops[i + 1].b)};
}

MapPicture MapPainter::paint(const LevelSurvey& survey, std::span<const PathSample> path, const std::string& title) {
    const Frame& f = survey.frame;
    const float wide = std::max(f.east - f.west, f.north - f.south);
    // The longer side is scaled to fill kMapPixels, unless that leaves the allowed range of pixels
    // per metre. The floor of 1 avoids dividing by zero for a frame without extent.
    const float ppm = std::clamp(kMapPixels / std::max(wide, 1.0f), kFewestPixelsPerMetre, kMostPixelsPerMetre);
    // The origin is the north-west corner, at the top left. Both offsets are 0 because this view
    // draws on the map's own raster; rounding the size up keeps the last partial pixel.
    MapView local{f.west,
                  f.north,
                  ppm,
                  0,
                  0,
                  static_cast<int>(std::ceil((f.east - f.west) * ppm)),
                  static_cast<int>(std::ceil((f.north - f.south) * ppm))};

    // --- The map ---
    Raster map(local.width, local.height, kVoid);
    for (const Solid& s : survey.solids)
        if (!s.wall) map.fillPolygon(toPixels(local, s.corners), kGround);
    // Drawn over the floor but before the mesh and walls, so the opaque walls hide the lines and
    // the translucent mesh lets them through.
    grid(map, local, f);
    for (const auto& polygon : survey.navPolygons) {
        const std::vector<Pixel> corners = toPixels(local, polygon);
        map.fillPolygon(corners, kNavFill, 0.28f);
        outline(map, corners, kNavEdge, 1, false);
    }
    for (const Solid& s : survey.solids)
        if (s.wall) {
            const std::vector<Pixel> corners = toPixels(local, s.corners);
            map.fillPolygon(corners, kWall);
            outline(map, corners, darker(kWall), 1.5f, false);
        }
    for (const Mark& m : survey.marks) route(map, local, m);
    // One pass over the marks for each kind gives the stacking order. A kind left out of
    // kDrawOrder would get neither footprint nor symbol, so the list has to name them all.
    for (MarkKind kind : kDrawOrder)
        for (const Mark& m : survey.marks)
            if (m.kind == kind) footprint(map, local, m);

    // The time of the last sample; it scales the path's colours and is printed at the end of the
    // key's colour bar.
    const double total = path.empty() ? 0 : path.back().seconds;
    // Each segment joins a sample to the one before it. A path of one sample draws no line but
    // still gets both end markers.
    for (std::size_t i = 1; i < path.size(); ++i) {
        const GroundPoint a = path[i - 1].at, b = path[i].at;
        // A step longer than kJump is left blank instead of being drawn as a line across the map.
        if (std::hypot(b.x - a.x, b.z - a.z) > kJump) continue;
        const float share = total > 0 ? static_cast<float>(path[i].seconds / total) : 0;
        map.line(local.toPixel(a), local.toPixel(b), timeColour(share), 3);
    }
    // An open ring marks the start and a filled disc the end. The end is drawn second, so it stays
    // visible when the two coincide.
    if (!path.empty()) {
        map.ring(local.toPixel(path.front().at), 5, 2, timeColour(0));
        map.fillDisc(local.toPixel(path.back().at), 5, timeColour(1));
        map.ring(local.toPixel(path.back().at), 5, 1.5f, kWhite);
    }

    // All symbols are drawn and their boxes collected before the first name is placed, so a name
    // also avoids symbols of marks that come later in the naming order.
    std::vector<Box> taken;
    for (MarkKind kind : kDrawOrder)
        for (const Mark& m : survey.marks)
            if (m.kind == kind) {
                const Pixel p = local.toPixel(m.at);
                symbol(map, m.kind, p, m.heading, m.later);
                taken.push_back({p.x - kSymbol, p.y - kSymbol, p.x + kSymbol, p.y + kSymbol});
                if (m.kind == MarkKind::Start || m.kind == MarkKind::Vehicle) {
                    // The arrow reaches beyond the symbol's box, so a small box around its tip is
                    // reserved too.
                    const Pixel tip = along(p, m.heading, 17);
                    taken.push_back({tip.x - 5, tip.y - 5, tip.x + 5, tip.y + 5});
                }
                // A vehicle's name goes beside it, not over it.
                if (m.kind == MarkKind::Vehicle || m.kind == MarkKind::CarMarker) taken.push_back(boundsOf(local, m));
            }
    Labeller names(map, std::move(taken));
    for (MarkKind kind : kNameOrder)
        for (const Mark& m : survey.marks)
            if (m.kind == kind) {
                const Pixel p = local.toPixel(m.at);
                float reach = kSymbol;
                if (m.kind == MarkKind::Vehicle || m.kind == MarkKind::CarMarker) {
                    const Box b = boundsOf(local, m);
                    // The greatest distance from the mark to a side of its box, so that even the
                    // nearest offsets clear the whole footprint. With 20 pixels to the left, 25 to
                    // the right, 10 above and 12 below, the reach is 25.
                    reach = std::max({reach, p.x - b.x0, b.x1 - p.x, p.y - b.y0, b.y1 - p.y});
                }
                names.place(m.label, p, reach, darker(colourOf(kind)));
            }

    // --- The picture: title, map, key ---
    const int width = std::max(local.width + 2 * kPad, 640);
    const int mapLeft = (width - local.width) / 2;
    bool present[std::size(kNameOrder)] = {};
    bool anyLater = false;
    for (const Mark& m : survey.marks) {
        // Indexed by position in kNameOrder, not by the value of the kind. That list has to
        // contain each kind, because a failed search would give an index one past the end.
        present[static_cast<std::size_t>(std::find(kNameOrder.begin(), kNameOrder.end(), m.kind) -
                                         kNameOrder.begin())] = true;
        anyLater = anyLater || m.later;
    }
    const bool anyWall = std::any_of(survey.solids.begin(), survey.solids.end(), [](const Solid& s) { return s.wall; });
    char timeText[64];
    std::snprintf(timeText, sizeof timeText, "%.1f s", total);
    // Runs twice, first with a null raster to measure and then to draw. Both runs have to wrap
    // alike, so nothing that moves the position may depend on `r`.
    auto layKey = [&](Raster* r, int top) {
        Key key(r, width, top);
        for (std::size_t i = 0; i < kNameOrder.size(); ++i)
            if (present[i])
                key.item(kindName(kNameOrder[i]), [kind = kNameOrder[i]](Raster& on, Pixel p) {
                    if (kind == MarkKind::Vehicle || kind == MarkKind::CarMarker) {
                        // A small car, 20 by 10 pixels, stands for the footprint: filled for a
                        // vehicle, dashed for a car marker. The symbol goes on top, facing right.
                        const std::array<Pixel, 4> car{
                            {{p.x - 10, p.y - 5}, {p.x + 10, p.y - 5}, {p.x + 10, p.y + 5}, {p.x - 10, p.y + 5}}};
                        if (kind == MarkKind::Vehicle) on.fillPolygon(car, colourOf(kind));
                        outline(on, car, kind == MarkKind::Vehicle ? darker(colourOf(kind)) : colourOf(kind), 2,
                                kind == MarkKind::CarMarker);
                        symbol(on, kind, {p.x - 6, p.y}, 90, false);
                    } else {
                        symbol(on, kind, p, 90, false);
                    }
                });
        if (anyLater)
            key.item("not shown at first", [](Raster& on, Pixel p) { symbol(on, MarkKind::Prop, p, 0, true); });
        if (!survey.navPolygons.empty())
            key.item("navigation mesh", [](Raster& on, Pixel p) {
                // The ground goes under the translucent tint so that the sample has the same
                // colour as the mesh over a floor on the map.
                on.fillRect(p.x - 9, p.y - 7, p.x + 9, p.y + 7, kGround);
                on.fillRect(p.x - 9, p.y - 7, p.x + 9, p.y + 7, kNavFill, 0.28f);
            });
        if (anyWall)
            key.item("wall", [](Raster& on, Pixel p) { on.fillRect(p.x - 9, p.y - 7, p.x + 9, p.y + 7, kWall); });
        if (!path.empty()) {
            // The time bar gets a row of its own. When measuring, this step alone accounts for it,
            // as the rest only draws.
            key.newRow();
            constexpr int kBar = 160;
            const std::string from = "walkthrough: 0 s";
            if (r) {
                const int textTop = key.y() + (Key::kRow - Raster::textHeight(kLabelScale)) / 2;
                r->text(key.x(), textTop, from, kInk, kLabelScale);
                const int barLeft = key.x() + Raster::textWidth(from, kLabelScale) + 10;
                // Dividing by kBar - 1 makes the first column share 0 and the last, column 159,
                // exactly share 1.
                for (int i = 0; i < kBar; ++i)
                    r->fillRect(static_cast<float>(barLeft + i), static_cast<float>(key.y() + 7),
                                static_cast<float>(barLeft + i + 1), static_cast<float>(key.y() + Key::kRow - 7),
                                timeColour(static_cast<float>(i) / (kBar - 1)));
                r->text(barLeft + kBar + 10, textTop, timeText, kInk, kLabelScale);
            }
        }
        return key.bottom();
    };
    const int keyTop = kHeader + local.height + kPad;
    // The measuring run; the height has to be known before the raster can be created.
    const int height = layKey(nullptr, keyTop) + kPad;

    // The same scale and origin as the map's own view, now with the place where the map is pasted
    // as its offset.
    MapPicture picture{Raster(width, height, kPaper),
                       MapView{local.west, local.north, ppm, mapLeft, kHeader, local.width, local.height}};
    Raster& r = picture.raster;
    r.text(kPad, (kHeader - Raster::textHeight(kLabelScale)) / 2, title, kInk, kLabelScale);
    // The scale: ten metres.
    const float bar = kGridMetres * ppm;
    const float barRight = static_cast<float>(width - kPad);
    const std::string ten = metres(kGridMetres) + " m";
    r.fillRect(barRight - bar, kHeader / 2.0f - 2, barRight, kHeader / 2.0f + 2, kInk);
    // Set from the right: the text ends 8 pixels before the bar, whose length changes with the
    // map's scale.
    r.text(static_cast<int>(barRight - bar) - Raster::textWidth(ten, kLabelScale) - 8,
           (kHeader - Raster::textHeight(kLabelScale)) / 2, ten, kInk, kLabelScale);
    r.paste(map, mapLeft, kHeader);
    // The drawing run, with the same top as the measuring one, so the key fits the height reserved
    // for it.
    layKey(&r, keyTop);
    return picture;
}

}  // namespace cb::levelmap
