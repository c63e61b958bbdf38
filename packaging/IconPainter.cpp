// Paints the program's icon, a cell block's barred window on a dark tile, from one list of
// shapes: as a scalable SVG and as square PNGs of the sizes asked for, so every size shows the
// same picture. The build runs this and installs what it writes.
//   cellblock_icon_painter OUT.svg [OUT-SIZE.png SIZE]...
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

struct Colour {
    std::uint8_t r, g, b;
};

// A rounded rectangle on the unit square, y down; radius 0 is a plain one.
struct Shape {
    double x0, y0, x1, y1, radius;
    Colour colour;
};

constexpr Colour kTile{0x23, 0x2b, 0x36}, kWall{0xe0, 0x8a, 0x2c}, kWindow{0x14, 0x18, 0x1f}, kBar{0xd8, 0xdd, 0xe3};

// Back to front.
std::vector<Shape> shapes() {
    std::vector<Shape> out = {
        {0.02, 0.02, 0.98, 0.98, 0.18, kTile},   {0.16, 0.16, 0.84, 0.84, 0.06, kWall},
        {0.26, 0.26, 0.74, 0.74, 0.02, kWindow}, {0.22, 0.26, 0.78, 0.32, 0.02, kBar},
        {0.22, 0.68, 0.78, 0.74, 0.02, kBar},
    };
    // The bars start at x 0.31, 0.43, 0.55 and 0.67, so the last ends at 0.73, inside the window's
    // edge at 0.74. They run from y 0.3 to 0.7 and so overlap both rails, leaving no gap at any
    // size.
    for (int i = 0; i < 4; ++i) {
        const double x = 0.31 + i * 0.12;
        out.push_back({x, 0.3, x + 0.06, 0.7, 0.0, kBar});
    }
    return out;
}

// The point is clamped to the rectangle shrunk by the radius, and must lie within the radius of
// the clamped point. For the tile, (0.03, 0.03) clamps to (0.20, 0.20), and 0.0578 > 0.0324 puts
// it outside the rounded corner. With radius 0 the clamp leaves the point where it is, so the
// distance is 0 and the bounds alone decide.
bool covers(const Shape& s, double x, double y) {
    if (x < s.x0 || x > s.x1 || y < s.y0 || y > s.y1) return false;
    const double cx = std::fmax(s.x0 + s.radius, std::fmin(x, s.x1 - s.radius));
    const double cy = std::fmax(s.y0 + s.radius, std::fmin(y, s.y1 - s.radius));
    return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= s.radius * s.radius;
}

std::string svg(const std::vector<Shape>& list) {
    std::string out =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n";
    // List order is also SVG's painting order, so later shapes cover earlier ones here as they do
    // in the PNGs.
    for (const Shape& s : list) {
        // Numbers on the unit square scale to at most six characters each, such as 245.76 for the
        // tile's width, so a line fits with room to spare; a longer one would be cut short by
        // snprintf.
        char line[200];
        std::snprintf(
            line, sizeof line,
            "  <rect x=\"%.2f\" y=\"%.2f\" width=\"%.2f\" height=\"%.2f\" rx=\"%.2f\" fill=\"#%02x%02x%02x\"/>\n",
            s.x0 * 256, s.y0 * 256, (s.x1 - s.x0) * 256, (s.y1 - s.y0) * 256, s.radius * 256, s.colour.r, s.colour.g,
            s.colour.b);
        out += line;
    }
    return out + "</svg>\n";
}

// RGBA rows, each pixel the average of 4 x 4 samples so that edges are smooth.
std::vector<std::uint8_t> paint(const std::vector<Shape>& list, int size) {
    constexpr int kSamples = 4;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(size) * size * 4);
    for (int py = 0; py < size; ++py)
        for (int px = 0; px < size; ++px) {
            std::array<double, 4> sum{};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    // Samples sit at the centres of a 4 x 4 grid within the pixel: the first
                    // sample of a 16-pixel icon is at 0.125 / 16 = 0.0078, outside the tile's edge
                    // at 0.02.
                    const double x = (px + (sx + 0.5) / kSamples) / size, y = (py + (sy + 0.5) / kSamples) / size;
                    const Shape* top = nullptr;
                    // The last match wins because the list runs back to front. Colours are opaque,
                    // so nothing beneath it needs blending.
                    for (const Shape& s : list)
                        if (covers(s, x, y)) top = &s;
                    if (!top) continue;
                    sum[0] += top->colour.r, sum[1] += top->colour.g, sum[2] += top->colour.b, sum[3] += 255;
                }
            std::uint8_t* out = &pixels[(static_cast<std::size_t>(py) * size + px) * 4];
            // sum[3] / 255 is the number of covered samples, and the colour is averaged over those
            // alone, because PNG alpha is not premultiplied; dividing by all 16 would darken the
            // edges. With 8 of 16 covered, alpha is 127.5, rounded to 128, and the colour keeps
            // its full strength.
            const double alpha = sum[3] / (kSamples * kSamples);
            for (int c = 0; c < 3; ++c)
                out[c] = alpha > 0 ? static_cast<std::uint8_t>(std::lround(sum[c] / (sum[3] / 255))) : 0;
            out[3] = static_cast<std::uint8_t>(std::lround(alpha));
        }
    return pixels;
}

std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0) {
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        // Subtracting the low bit from zero gives a mask of all ones or all zeros, so the
        // polynomial is applied only when the bit shifted out is 1.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

// Highest byte first, as PNG's integers and zlib's closing checksum require.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, const char* type, const std::vector<std::uint8_t>& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    // The checksum covers the type and the data but not the length, so its start is marked after
    // the length is written. An empty chunk still has its four type bytes to sum.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    put32(out, crc32(&out[start], out.size() - start));
}

// A PNG whose image data is a zlib stream of stored (uncompressed) blocks: an icon is small, and
// this needs no compression library.
std::vector<std::uint8_t> png(const std::vector<std::uint8_t>& rgba, int size) {
    std::vector<std::uint8_t> raw;
    const std::size_t row = static_cast<std::size_t>(size) * 4;
    for (int y = 0; y < size; ++y) {
        raw.push_back(0);  // no filter
        raw.insert(raw.end(), rgba.begin() + static_cast<std::ptrdiff_t>(y * row),
                   rgba.begin() + static_cast<std::ptrdiff_t>((y + 1) * row));
    }
    std::vector<std::uint8_t> z = {0x78, 0x01};
    for (std::size_t at = 0; at < raw.size();) {
        // A stored block's length has 16 bits, hence the limit. A 256-pixel icon has 256 x 1025 =
        // 262400 raw bytes, which makes four full blocks and one of 260; only that last one
        // carries the final flag.
        const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        // Deflate wants the length low byte first, followed by its complement, unlike the
        // big-endian fields around it.
        z.push_back(static_cast<std::uint8_t>(n)), z.push_back(static_cast<std::uint8_t>(n >> 8));
        z.push_back(static_cast<std::uint8_t>(~n)), z.push_back(static_cast<std::uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                 raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    }
    // Adler-32 runs over the raw rows, without the block headers. Reducing at each byte keeps both
    // sums below 65521, so each fits its half of the result.
    std::uint32_t a = 1, b = 0;
    for (std::uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
    put32(z, (b << 16) | a);

    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(size));
    put32(header, static_cast<std::uint32_t>(size));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter set, no interlace
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", z);
    chunk(out, "IEND", {});
    return out;
}

bool write(const char* path, const void* data, std::size_t n) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
    // Closing before the test flushes the buffer, so a late write error is caught as well as a
    // failed open.
    out.close();
    if (out) return true;
    std::fprintf(stderr, "cellblock_icon_painter: cannot write %s\n", path);
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Program name, SVG path and whole pairs make an even count: 2, 4, 6.
    if (argc < 2 || argc % 2 != 0) {
        std::fputs("usage: cellblock_icon_painter OUT.svg [OUT.png SIZE]...\n", stderr);
        return 2;
    }
    const std::vector<Shape> list = shapes();
    const std::string text = svg(list);
    if (!write(argv[1], text.data(), text.size())) return 1;
    for (int i = 2; i + 1 < argc; i += 2) {
        // atoi gives 0 for text that is no number, which the lower bound then rejects.
        const int size = std::atoi(argv[i + 1]);
        if (size < 16 || size > 1024) {
            std::fprintf(stderr, "cellblock_icon_painter: a size from 16 to 1024, got %s\n", argv[i + 1]);
            return 2;
        }
        const std::vector<std::uint8_t> file = png(paint(list, size), size);
        if (!write(argv[i], file.data(), file.size())) return 1;
    }
    return 0;
}
