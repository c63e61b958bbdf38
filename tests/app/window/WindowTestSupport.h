#pragma once
// What the window tests share: a window opened for a test (skipped where no display server could
// be started), the pictures it captures read back and measured, the folder they are written to,
// and SDL's own events pushed as a person's keys and mouse.

#include <SDL.h>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/window/GameWindow.h"
#include "platform/core/Math.h"

namespace cb::windowtest {

namespace fs = std::filesystem;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const {
        return &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3];
    }
};

// Empty (no pixels) when the file cannot be read as an image.
Picture loadPicture(const fs::path& file);
// How many distinct colours (16 levels a channel) the picture holds: a blank one has one.
std::size_t colours(const Picture& p);
// The same within a rectangle of window pixels (clipped to the picture).
std::size_t colours(const Picture& p, Vec2 from, Vec2 to);
// The share of pixels that differ between two pictures: 1 for pictures of different sizes, 0
// when either has no pixels (so a picture that was not taken never passes for a different one).
double difference(const Picture& a, const Picture& b);
// How many pixels pass `test(r, g, b)`.
template <typename F> std::size_t pixelsWhere(const Picture& p, F test) {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 2 < p.rgb.size(); i += 3)
        if (test(static_cast<int>(p.rgb[i]), static_cast<int>(p.rgb[i + 1]), static_cast<int>(p.rgb[i + 2]))) ++n;
    return n;
}

// A window for a test. Without one, `skip` says why when no display server could be started
// (the test skips), else `failure` says why (the test fails).
struct TestWindow {
    std::unique_ptr<GameWindow> window;
    std::string skip, failure;
};
TestWindow openTestWindow(const WindowSettings& settings);

// Where a test's pictures go: the folder CELLBLOCK_SCREENSHOTS names, kept, else `scratch`.
fs::path pictureFolder(const fs::path& scratch);
bool keepPictures();

// SDL events, as the display server would send them; the window takes them in its next poll.
void pushKey(SDL_Keycode key, bool down, Uint16 mod = KMOD_NONE);
// A motion (with the left button held), a press or a release of the left button at `at`.
void pushMouse(Uint32 type, Vec2 at);
// A press and a release of the left button at `at`.
void pushClick(Vec2 at);

}  // namespace cb::windowtest
