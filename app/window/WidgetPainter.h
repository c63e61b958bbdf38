#pragma once
// Paints the widgets of the drawing view with Dear ImGui's draw lists, at their rectangles: images
// as tinted panels filled from the left by their fill amount, texts fitted into their rectangles,
// buttons as raised panels (dimmed when they cannot be pressed, lit under the mouse), sliders as a
// track with a knob kept inside the slider. Sprites have no pictures, so each sprite gets a tone of
// its own, made from its name, that its tint multiplies; the lock and the advert icon are drawn as
// what they show (a padlock, a racing car), and a see-through tint on a button (its highlight) as a
// ring round it. A text stays inside its rectangle with a margin, made
// smaller until it fits.
//
// Text is set in a TrueType font (DejaVu Sans, from Debian's fonts-dejavu-core), rasterised by
// FreeType into Dear ImGui's atlas. When the file cannot be read or is no font FreeType can
// open, the atlas gets Dear ImGui's built-in font instead, and one warning line says why.

#include <filesystem>
#include <span>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/ui/WidgetRect.h"

struct ImDrawList;
struct ImFont;
struct ImFontAtlas;

namespace cb {

struct DrawnWidget;

// Draws over a widget's picture, before what lies above it (a map inside its panel, under the
// panel's buttons). `from` and `to` are the picture's corners in window pixels.
class WidgetOverlay {
public:
    virtual ~WidgetOverlay() = default;
    virtual void paintOver(ImDrawList& list, const DrawnWidget& widget, Vec2 from, Vec2 to) const = 0;
};

// How a canvas of `canvas` units sits in a window of w x h pixels: scaled to fit, centred.
struct CanvasFit {
    float scale = 1.0f;
    Vec2 offset;
    static CanvasFit of(Vec2 canvas, int width, int height);
    Vec2 toWindow(Vec2 p) const { return {offset.x + p.x * scale, offset.y + p.y * scale}; }
    Vec2 toCanvas(Vec2 p) const { return {(p.x - offset.x) / scale, (p.y - offset.y) / scale}; }
};

class WidgetPainter {
public:
    static constexpr const char* kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // Adds the font at `file` to `atlas` at `pixelSize` and paints with it; the built-in font
    // when `file` cannot be used. True when the file's font was taken.
    bool loadFont(ImFontAtlas& atlas, const std::filesystem::path& file, float pixelSize);
    void setFont(ImFont* font, float pixelSize) {
        font_ = font;
        fontPixels_ = pixelSize;
    }
    // `hovered` is the button or slider under the mouse, or null; `overlay`, when given, draws
    // over each picture.
    void paint(ImDrawList& list, std::span<const DrawnWidget> widgets, const CanvasFit& fit, const DrawnWidget* hovered,
               const WidgetOverlay* overlay = nullptr) const;

    // A sprite's own tone: dark enough for white text on it to read.
    static Color spriteTone(std::string_view sprite);
    // Where a slider's knob runs, in the slider's own units: from one knob's radius inside its
    // left end to one inside its right, so the knob is drawn, and grabbed, within the slider.
    struct KnobTrack {
        float from = 0, to = 0, radius = 0;
    };
    static KnobTrack knobTrack(const WidgetBox& slider);
    // The share of a slider's range a point at `x` stands for, by its knob's track.
    static float sliderShare(const WidgetBox& slider, float x);

private:
    ImFont* font_ = nullptr;
    float fontPixels_ = 13.0f;
};

}  // namespace cb
