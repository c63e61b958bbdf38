/*
 * Opens the game window for tests, reads captured pictures back to measure them, and feeds made-up
 * keyboard and mouse input to SDL. A picture is held as packed RGB, three bytes a pixel, and the
 * measures walk those bytes. Input goes through SDL's own event queue, so it has no effect until
 * something polls that queue. The environment variable CELLBLOCK_SCREENSHOTS decides both where
 * pictures go and whether they count as kept.
 */
#include "tests/app/window/WindowTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>

#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#endif
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace cb::windowtest {

namespace {

// Packs the top four bits of each channel into a 12-bit key, so (255, 128, 15) becomes 0xF80 and
// shades within the same step of 16 count as one colour.
unsigned coarse(const unsigned char* c) {
    return static_cast<unsigned>(c[0] >> 4) << 8 | static_cast<unsigned>(c[1] >> 4) << 4 |
           static_cast<unsigned>(c[2] >> 4);
}

}  // namespace

Picture loadPicture(const fs::path& file) {
    Picture p;
    int channels = 0;
    // Asking for 3 channels makes stb return packed RGB whatever the file holds; `channels`
    // receives the file's own count.
    unsigned char* data = stbi_load(file.c_str(), &p.width, &p.height, &channels, 3);
    if (!data) return Picture{};
    p.rgb.assign(data, data + static_cast<std::size_t>(p.width) * static_cast<std::size_t>(p.height) * 3);
    stbi_image_free(data);
    return p;
}

std::size_t colours(const Picture& p) {
    std::set<unsigned> seen;
    for (std::size_t i = 0; i + 2 < p.rgb.size(); i += 3) seen.insert(coarse(&p.rgb[i]));
    return seen.size();
}

std::size_t colours(const Picture& p, Vec2 from, Vec2 to) {
    std::set<unsigned> seen;
    // Fractions are cut off, the `to` edge is excluded, and a rectangle outside the picture counts
    // 0. The clipping also keeps at(), which checks nothing, within the pixels.
    for (int y = std::max(0, static_cast<int>(from.y)); y < std::min(p.height, static_cast<int>(to.y)); ++y)
        for (int x = std::max(0, static_cast<int>(from.x)); x < std::min(p.width, static_cast<int>(to.x)); ++x)
            seen.insert(coarse(p.at(x, y)));
    return seen.size();
}

double difference(const Picture& a, const Picture& b) {
    // Tested before the sizes, since an empty picture against a full one would otherwise score 1.
    if (a.rgb.empty() || b.rgb.empty()) return 0.0;
    if (a.rgb.size() != b.rgb.size()) return 1.0;
    std::size_t differ = 0;
    for (std::size_t i = 0; i + 2 < a.rgb.size(); i += 3)
        if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) ++differ;
    return static_cast<double>(differ) / static_cast<double>(a.rgb.size() / 3);
}

TestWindow openTestWindow(const WindowSettings& settings) {
    TestWindow opened;
    std::string why;
    opened.window = GameWindow::open(settings, why);
    if (opened.window) return opened;
    // rfind from position 0 is a prefix test, so only a reason that begins this way sets `skip`.
    if (why.rfind("no display", 0) == 0) opened.skip = "no display server could be started (" + why + ")";
    else opened.failure = why;
    return opened;
}

// The variable's presence is what counts, so a value of 0 keeps the pictures too.
bool keepPictures() { return std::getenv("CELLBLOCK_SCREENSHOTS") != nullptr; }

fs::path pictureFolder(const fs::path& scratch) {
    const char* dir = std::getenv("CELLBLOCK_SCREENSHOTS");
    return dir ? fs::path(dir) : scratch;
}

void pushKey(SDL_Keycode key, bool down, Uint16 mod) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = key;
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    e.key.keysym.mod = mod;
    // A failed ASSERT returns from this helper alone; the calling test runs on with the failure
    // recorded.
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void pushMouse(Uint32 type, Vec2 at) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = static_cast<Sint32>(at.x);
        e.motion.y = static_cast<Sint32>(at.y);
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = static_cast<Sint32>(at.x);
        e.button.y = static_cast<Sint32>(at.y);
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

void pushClick(Vec2 at) {
    pushMouse(SDL_MOUSEBUTTONDOWN, at);
    pushMouse(SDL_MOUSEBUTTONUP, at);
}

}  // namespace cb::windowtest
