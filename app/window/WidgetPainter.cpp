/*
 * Turns a list of widgets in canvas units into Dear ImGui draw commands in window pixels. A
 * CanvasFit supplies the scale and offset between the two, and paint walks the widgets in order,
 * so later ones cover earlier ones. Text needs a font set beforehand through loadFont or setFont;
 * without one the labels are skipped and the rest is still drawn. The slider's knob track is
 * worked out in one place for both painting and reading a pointer position, so the knob is grabbed
 * where it is seen.
 */
#include "app/window/WidgetPainter.h"

#include <ft2build.h>
#include <imgui.h>
#include <imgui_freetype.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/render/DrawView.h"
#include "platform/ui/Button.h"

namespace cb {
namespace {

ImU32 rgba(Color c, float alpha = 1.0f) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alpha)); }

// Multiplies channel by channel, alpha included, so a white tint leaves the other colour as it is.
Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

ImVec2 im(Vec2 v) { return {v.x, v.y}; }

// Why FreeType cannot open `bytes` as a font, or empty when it can.
std::string whyNotAFont(const std::vector<unsigned char>& bytes) {
    FT_Library library = nullptr;
    if (FT_Init_FreeType(&library) != 0) return "FreeType does not start";
    FT_Face face = nullptr;
    // FreeType reads from the caller's bytes without copying them, so the face is closed here
    // while they still exist.
    const FT_Error error = FT_New_Memory_Face(library, bytes.data(), static_cast<FT_Long>(bytes.size()), 0, &face);
    // On failure face stays null, but the library was started and must be shut down either way.
    if (face) FT_Done_Face(face);
    FT_Done_FreeType(library);
    return error == 0 ? std::string() : "it is not a font FreeType can open";
}

// A padlock filling the middle of the rectangle: a shackle over a body with a keyhole.
void paintLock(ImDrawList& list, Vec2 a, Vec2 b) {
    // A dark veil over the whole rectangle first, so that what lies beneath looks out of reach.
    list.AddRectFilled(im(a), im(b), IM_COL32(20, 20, 24, 150));
    // Sizing by the shorter side keeps the padlock's proportions in a wide or tall rectangle.
    const float side = std::min(b.x - a.x, b.y - a.y);
    const ImVec2 mid((a.x + b.x) / 2, (a.y + b.y) / 2 + side * 0.08f);
    const float w = side * 0.44f, h = side * 0.34f;
    const ImU32 metal = IM_COL32(236, 200, 80, 255);
    // With y growing downwards, the angles from pi to 2 pi trace the upper half of the circle,
    // which makes the shackle.
    list.PathArcTo(ImVec2(mid.x, mid.y - h / 2), w * 0.32f, kPi, 2 * kPi, 16);
    list.PathStroke(metal, 0, std::max(2.0f, side * 0.07f));
    list.AddRectFilled(ImVec2(mid.x - w / 2, mid.y - h / 2), ImVec2(mid.x + w / 2, mid.y + h / 2), metal, side * 0.04f);
    list.AddCircleFilled(ImVec2(mid.x, mid.y - h * 0.08f), side * 0.045f, IM_COL32(40, 30, 10, 255));
    list.AddRectFilled(ImVec2(mid.x - side * 0.018f, mid.y - h * 0.08f),
                       ImVec2(mid.x + side * 0.018f, mid.y + h * 0.3f), IM_COL32(40, 30, 10, 255));
}

// The advertised game's icon: a racing car from the side, on a road, under a sky.
void paintRacer(ImDrawList& list, Vec2 a, Vec2 b) {
    const float w = b.x - a.x, h = b.y - a.y;
    // Places are given as shares of the rectangle, (0, 0) at the top left and (1, 1) at the bottom
    // right, so the picture stretches with it.
    auto at = [&](float x, float y) { return ImVec2(a.x + x * w, a.y + y * h); };
    // The colours go clockwise from the top left: two darker blues above, two lighter ones at the
    // horizon.
    list.AddRectFilledMultiColor(im(a), at(1, 0.7f), IM_COL32(40, 120, 220, 255), IM_COL32(40, 120, 220, 255),
                                 IM_COL32(140, 200, 250, 255), IM_COL32(140, 200, 250, 255));
    list.AddRectFilled(at(0, 0.7f), im(b), IM_COL32(50, 50, 56, 255));
    list.AddRectFilled(at(0.05f, 0.83f), at(0.3f, 0.86f), IM_COL32(240, 240, 240, 255));
    list.AddRectFilled(at(0.55f, 0.83f), at(0.8f, 0.86f), IM_COL32(240, 240, 240, 255));
    const ImU32 body = IM_COL32(220, 40, 40, 255);
    list.AddRectFilled(at(0.1f, 0.5f), at(0.9f, 0.68f), body, h * 0.04f);
    list.AddQuadFilled(at(0.3f, 0.5f), at(0.4f, 0.36f), at(0.66f, 0.36f), at(0.76f, 0.5f), body);
    list.AddQuadFilled(at(0.36f, 0.49f), at(0.43f, 0.39f), at(0.63f, 0.39f), at(0.7f, 0.49f),
                       IM_COL32(170, 220, 250, 255));
    for (const float x : {0.28f, 0.72f}) {
        list.AddCircleFilled(at(x, 0.68f), h * 0.09f, IM_COL32(20, 20, 20, 255));
        list.AddCircleFilled(at(x, 0.68f), h * 0.04f, IM_COL32(190, 190, 190, 255));
    }
}

}  // namespace

bool WidgetPainter::loadFont(ImFontAtlas& atlas, const std::filesystem::path& file, float pixelSize) {
    fontPixels_ = pixelSize;
    std::string why;
    std::vector<unsigned char> bytes;
    std::error_code error;
    // The overload with an error code does not throw: a missing or unreachable file simply counts
    // as not regular.
    if (!std::filesystem::is_regular_file(file, error)) {
        why = "it is not a file that can be read";
    } else {
        std::ifstream in(file, std::ios::binary);
        if (!in) why = "it cannot be read";
        else bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (why.empty() && bytes.empty()) why = "it is empty";
    }
    // The bytes are tried in FreeType before the atlas sees them, so a broken file leads to the
    // warning and the built-in font and not to a failure when the atlas is built.
    if (why.empty()) why = whyNotAFont(bytes);
    if (why.empty()) {
        // The builder and its flags belong to the whole atlas and must be set before it is built.
        atlas.FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
        atlas.FontBuilderFlags = ImGuiFreeTypeBuilderFlags_LightHinting;
        // The atlas frees what it is given with ImGui's own allocator.
        void* data = ImGui::MemAlloc(bytes.size());
        std::copy(bytes.begin(), bytes.end(), static_cast<unsigned char*>(data));
        ImFontConfig config;
        config.OversampleH = 2;
        config.OversampleV = 2;
        font_ = atlas.AddFontFromMemoryTTF(data, static_cast<int>(bytes.size()), pixelSize, &config);
        if (font_) return true;
        why = "the atlas refused it";
    }
    // Reached with the reason in `why`. font_ is still set below, so text can be drawn even though
    // the result is false.
    Log::warning("window font ", file.string(), ": ", why, "; the built-in font is used");
    ImFontConfig config;
    config.SizePixels = pixelSize;
    font_ = atlas.AddFontDefault(&config);
    return false;
}

CanvasFit CanvasFit::of(Vec2 canvas, int width, int height) {
    CanvasFit fit;
    // The default fit, scale 1 and no offset, is returned for a size of zero or less, so toCanvas
    // never divides by a zero scale from here.
    if (canvas.x <= 0 || canvas.y <= 0 || width <= 0 || height <= 0) return fit;
    // A canvas of 1920 by 1080 in a window of 1280 by 800 gets min(0.667, 0.741) = 0.667, which
    // leaves a strip of 40 pixels above and below.
    fit.scale = std::min(static_cast<float>(width) / canvas.x, static_cast<float>(height) / canvas.y);
    fit.offset = {(static_cast<float>(width) - canvas.x * fit.scale) / 2,
                  (static_cast<float>(height) - canvas.y * fit.scale) / 2};
    return fit;
}

WidgetPainter::KnobTrack WidgetPainter::knobTrack(const WidgetBox& slider) {
    // Limiting the radius to a quarter of the width leaves the track at least half the slider's
    // length. At x = 100 with size 200 by 40 the radius is 14.8 and the track runs from 114.8 to
    // 285.2.
    const float radius = std::min(slider.size.y * 0.37f, slider.size.x / 4);
    return {slider.at.x + radius, slider.at.x + slider.size.x - radius, radius};
}

float WidgetPainter::sliderShare(const WidgetBox& slider, float x) {
    const KnobTrack track = knobTrack(slider);
    // A slider without width has no track to divide by and reads as 0.
    if (track.to <= track.from) return 0;
    // On the track from 114.8 to 285.2, x = 200 gives 0.5; points beyond either end give exactly 0
    // or 1.
    return std::clamp((x - track.from) / (track.to - track.from), 0.0f, 1.0f);
}

Color WidgetPainter::spriteTone(std::string_view sprite) {
    if (sprite.empty()) return {};
    const std::size_t h = std::hash<std::string_view>{}(sprite);
    // One byte of the hash becomes a channel between 0.18 (byte 0) and 0.5 (byte 255), so a tone
    // is never black and never bright. The same name gives the same tone throughout a run.
    auto channel = [&](int shift) { return 0.18f + 0.32f * static_cast<float>((h >> shift) & 0xff) / 255.0f; };
    return {channel(0), channel(8), channel(16), 1.0f};
}

void WidgetPainter::paint(ImDrawList& list, std::span<const DrawnWidget> widgets, const CanvasFit& fit,
                          const DrawnWidget* hovered, const WidgetOverlay* overlay) const {
    for (const DrawnWidget& w : widgets) {
        // Not const, because the text case moves the left edge in by its margin.
        Vec2 a = fit.toWindow(w.rect.at);
        const Vec2 b = fit.toWindow({w.rect.at.x + w.rect.size.x, w.rect.at.y + w.rect.size.y});
        const float rounding = 6.0f * fit.scale;
        switch (w.kind) {
            case WidgetKind::Image: {
                const std::string_view sprite = w.sprite ? std::string_view(w.sprite->name) : std::string_view();
                const Color color = times(w.color, spriteTone(sprite));
                // The fill cuts the panel from the right: 0.25 of a panel 200 pixels wide paints
                // its first 50.
                const float right = a.x + (b.x - a.x) * std::clamp(w.fill, 0.0f, 1.0f);
                // The padlock replaces the tinted panel entirely, and the overlay is not called
                // for it.
                if (sprite == "Lock") {
                    paintLock(list, a, b);
                    break;
                }
                // A see-through tint over a button is its highlight (the chosen mode, the chosen
                // level): a ring round it, so the button's label stays as readable as its neighbours'.
                if (sprite.empty() && w.color.a < 1 && w.object->parent() &&
                    w.object->parent()->getComponent<Button>()) {
                    // The ring's centre line lies half its width outside the widget, so the stroke
                    // grows outwards and leaves the button's face free.
                    const float ring = std::max(3.0f, 8.0f * fit.scale);
                    list.AddRect(ImVec2(a.x - ring / 2, a.y - ring / 2), ImVec2(b.x + ring / 2, b.y + ring / 2),
                                 rgba({w.color.r, w.color.g, w.color.b, 1.0f}), rounding, 0, ring);
                    break;
                }
                if (right > a.x) list.AddRectFilled(im(a), ImVec2(right, b.y), rgba(color));
                if (sprite == "Advert Icon") paintRacer(list, a, b);
                // The overlay comes after the panel, and gets the full rectangle even when the
                // fill is partial or zero.
                if (overlay) overlay->paintOver(list, w, a, b);
                break;
            }
            case WidgetKind::Button: {
                // Compared by the object behind the widget, so `hovered` need not point into this
                // same list.
                const bool lit = hovered && hovered->object == w.object;
                // Being disabled goes first: such a button stays grey even under the mouse.
                const Color face = !w.interactable ? Color{0.35f, 0.35f, 0.38f, 0.9f}
                                   : lit           ? Color{0.95f, 0.62f, 0.22f, 1.0f}
                                                   : Color{0.82f, 0.45f, 0.14f, 1.0f};
                list.AddRectFilled(im(a), im(b), rgba(face), rounding);
                list.AddRect(im(a), im(b), rgba({0.1f, 0.08f, 0.05f, 1.0f}), rounding, 0,
                             std::max(1.0f, 2.0f * fit.scale));
                break;
            }
            case WidgetKind::Slider: {
                const float midY = (a.y + b.y) / 2;
                // Half the bar's thickness: the bar takes a third of the slider's height, and at
                // least 4 pixels.
                const float half = std::max(2.0f, (b.y - a.y) / 6);
                const KnobTrack track = knobTrack(w.rect);
                // The track is in canvas units; only x matters here, so the zero passed for y is
                // discarded.
                const float from = fit.toWindow({track.from, 0}).x, to = fit.toWindow({track.to, 0}).x;
                // This is the reverse of sliderShare: a fill of 0.5 puts the knob at the middle of
                // the track.
                const float knobX = from + (to - from) * std::clamp(w.fill, 0.0f, 1.0f);
                list.AddRectFilled(ImVec2(from, midY - half), ImVec2(to, midY + half), rgba({0.2f, 0.2f, 0.22f, 1}),
                                   half);
                list.AddRectFilled(ImVec2(from, midY - half), ImVec2(knobX, midY + half), rgba({0.9f, 0.55f, 0.2f, 1}),
                                   half);
                list.AddCircleFilled(ImVec2(knobX, midY), track.radius * fit.scale, rgba({0.95f, 0.95f, 0.95f, 1}));
                break;
            }
            case WidgetKind::Text: {
                if (w.text.empty() || !font_) break;
                // A margin on each side, so a label never touches its button's edge.
                const float margin = std::min((b.x - a.x) * 0.06f, 12.0f * fit.scale);
                a = {a.x + margin, a.y};
                // a.x has already moved in by one margin, so taking off one more leaves equal room
                // on both sides: 200 pixels with a margin of 12 leave 176.
                const float boxW = b.x - a.x - margin, boxH = b.y - a.y;
                // As large as fits the rectangle's height, no larger than a heading, wrapped to its
                // width and smaller while a word is wider than it, but never below what reads on a
                // phone (26 units of the canvas, 11 pixels) unless the window itself is smaller than
                // that heading.
                const float smallest = std::max(11.0f, 26.0f * fit.scale);
                const float largest = 64.0f * fit.scale;
                // std::clamp needs its lower limit no higher than its upper. At scale 0.1
                // `smallest` is 11 and `largest` 6.4, so the lower limit drops to 6.4.
                float size = std::clamp(boxH * 0.6f, std::min(smallest, largest), largest);
                const char* begin = w.text.data();
                const char* end = begin + w.text.size();
                ImVec2 extent = font_->CalcTextSizeA(size, boxW, boxW, begin, end);
                // Each step takes off a tenth and measures again, since a smaller size may also
                // wrap into fewer lines. The test looks one step ahead: from 30 with a floor of 26
                // it goes to 27 and stops, as 24.3 would be too small.
                while ((extent.y > boxH || extent.x > boxW) && size * 0.9f >= std::min(smallest, largest)) {
                    size *= 0.9f;
                    extent = font_->CalcTextSizeA(size, boxW, boxW, begin, end);
                }
                // Text still larger than its box starts at the left or top edge, so that its
                // beginning stays in place.
                const ImVec2 at(a.x + std::max(0.0f, (boxW - extent.x) / 2),
                                a.y + std::max(0.0f, (boxH - extent.y) / 2));
                // A dark copy one pixel down and right goes first, so white text stands out on
                // light panels. Both copies wrap at the width used for measuring, so their lines
                // break alike.
                list.AddText(font_, size, ImVec2(at.x + 1, at.y + 1), rgba({0, 0, 0, 0.7f}), begin, end, boxW);
                list.AddText(font_, size, at, rgba({1, 1, 1, 1}), begin, end, boxW);
                break;
            }
        }
    }
}

}  // namespace cb
