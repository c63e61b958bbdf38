#include "app/window/WidgetPainter.h"

#include <imgui.h>

#include <algorithm>
#include <functional>

#include "platform/render/DrawView.h"

namespace cb {
namespace {

ImU32 rgba(Color c, float alpha = 1.0f) { return ImGui::ColorConvertFloat4ToU32(ImVec4(c.r, c.g, c.b, c.a * alpha)); }

Color times(Color a, Color b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

ImVec2 im(Vec2 v) { return {v.x, v.y}; }

}  // namespace

CanvasFit CanvasFit::of(Vec2 canvas, int width, int height) {
    CanvasFit fit;
    if (canvas.x <= 0 || canvas.y <= 0 || width <= 0 || height <= 0) return fit;
    fit.scale = std::min(static_cast<float>(width) / canvas.x, static_cast<float>(height) / canvas.y);
    fit.offset = {(static_cast<float>(width) - canvas.x * fit.scale) / 2,
                  (static_cast<float>(height) - canvas.y * fit.scale) / 2};
    return fit;
}

Color WidgetPainter::spriteTone(std::string_view sprite) {
    if (sprite.empty()) return {};
    const std::size_t h = std::hash<std::string_view>{}(sprite);
    auto channel = [&](int shift) { return 0.18f + 0.32f * static_cast<float>((h >> shift) & 0xff) / 255.0f; };
    return {channel(0), channel(8), channel(16), 1.0f};
}

void WidgetPainter::paint(ImDrawList& list, std::span<const DrawnWidget> widgets, const CanvasFit& fit,
                          const DrawnWidget* hovered, const WidgetOverlay* overlay) const {
    for (const DrawnWidget& w : widgets) {
        const Vec2 a = fit.toWindow(w.rect.at);
        const Vec2 b = fit.toWindow({w.rect.at.x + w.rect.size.x, w.rect.at.y + w.rect.size.y});
        const float rounding = 6.0f * fit.scale;
        switch (w.kind) {
            case WidgetKind::Image: {
                const std::string_view sprite = w.sprite ? std::string_view(w.sprite->name) : std::string_view();
                const Color color = times(w.color, spriteTone(sprite));
                const float right = a.x + (b.x - a.x) * std::clamp(w.fill, 0.0f, 1.0f);
                if (right > a.x) list.AddRectFilled(im(a), ImVec2(right, b.y), rgba(color));
                if (overlay) overlay->paintOver(list, w, a, b);
                break;
            }
            case WidgetKind::Button: {
                const bool lit = hovered && hovered->object == w.object;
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
                const float half = std::max(2.0f, (b.y - a.y) / 6);
                const float knobX = a.x + (b.x - a.x) * std::clamp(w.fill, 0.0f, 1.0f);
                list.AddRectFilled(ImVec2(a.x, midY - half), ImVec2(b.x, midY + half), rgba({0.2f, 0.2f, 0.22f, 1}),
                                   half);
                list.AddRectFilled(ImVec2(a.x, midY - half), ImVec2(knobX, midY + half), rgba({0.9f, 0.55f, 0.2f, 1}),
                                   half);
                list.AddCircleFilled(ImVec2(knobX, midY), half * 2.2f, rgba({0.95f, 0.95f, 0.95f, 1}));
                break;
            }
            case WidgetKind::Text: {
                if (w.text.empty() || !font_) break;
                const float boxW = b.x - a.x, boxH = b.y - a.y;
                // As large as fits the rectangle's height, no larger than a heading, wrapped to its width.
                // (In a window of a few pixels the heading is smaller than the smallest size: that wins.)
                const float largest = 64.0f * fit.scale;
                float size = std::clamp(boxH * 0.6f, std::min(8.0f, largest), largest);
                const char* begin = w.text.data();
                const char* end = begin + w.text.size();
                ImVec2 extent = font_->CalcTextSizeA(size, boxW, boxW, begin, end);
                while (extent.y > boxH && size > 8.0f) {
                    size *= 0.85f;
                    extent = font_->CalcTextSizeA(size, boxW, boxW, begin, end);
                }
                const ImVec2 at(a.x + std::max(0.0f, (boxW - extent.x) / 2),
                                a.y + std::max(0.0f, (boxH - extent.y) / 2));
                list.AddText(font_, size, ImVec2(at.x + 1, at.y + 1), rgba({0, 0, 0, 0.7f}), begin, end, boxW);
                list.AddText(font_, size, at, rgba({1, 1, 1, 1}), begin, end, boxW);
                break;
            }
        }
    }
}

}  // namespace cb
