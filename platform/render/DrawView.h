#pragma once
// What a front end draws, read from the loaded scene and handed to whoever draws it (a window;
// headless, a test): cameras, renderers with their materials, and the widgets of each canvas
// with their rectangles, in draw order. Read-only: the view changes nothing it reads.
//
// - Only what shows is in it: cameras that render, renderers that are visible, and enabled
//   widgets on objects active in the hierarchy below a Canvas. A widget outside every canvas is
//   not drawn; a canvas inside another is part of the outer one.
// - Draw order: cameras and renderers in scene order; then each canvas in scene order, its
//   widgets depth first (a parent before its children, siblings in file order, an object's
//   components in their order). What comes later is drawn over what came before.
// - Rectangles are in the canvas's units (see platform/ui/Canvas.h and WidgetRect.h).
// - `collect` reuses its lists, so a window that collects every frame allocates nothing once
//   they have grown; the pointers inside are valid until the scene changes.

#include <span>
#include <string_view>
#include <vector>

#include "platform/core/ClassRegistry.h"
#include "platform/core/Math.h"
#include "platform/ui/WidgetRect.h"

namespace cb {

class Button;
class Camera;
class Canvas;
class Component;
class Engine;
class Image;
class Renderer;
class SceneObject;
class Slider;
class Text;

struct DrawnCamera {
    const Camera* camera = nullptr;
    const SceneObject* object = nullptr;
};

struct DrawnRenderer {
    const Renderer* renderer = nullptr;
    const SceneObject* object = nullptr;
    std::span<const ResourceRef> materials;
};

enum class WidgetKind : std::uint8_t { Image, Text, Button, Slider };

struct DrawnWidget {
    WidgetKind kind = WidgetKind::Image;
    const Component* component = nullptr;  // the Image, Text, Button or Slider
    const SceneObject* object = nullptr;
    const Canvas* canvas = nullptr;
    WidgetBox rect;
    Color color;                          // an image's tint; white for the rest
    float fill = 1.0f;                    // an image's fill amount; a slider's value as a share of its range
    const ResourceRef* sprite = nullptr;  // an image's sprite
    std::string_view text;                // a text's text
    bool interactable = false;            // a button or slider the player can use
};

struct DrawnCanvas {
    const Canvas* canvas = nullptr;
    const SceneObject* object = nullptr;
    WidgetBox rect;  // at the origin, the canvas's size
};

class DrawView {
public:
    void collect(const Engine& engine);

    std::span<const DrawnCamera> cameras() const { return cameras_; }
    std::span<const DrawnRenderer> renderers() const { return renderers_; }
    std::span<const DrawnCanvas> canvases() const { return canvases_; }
    std::span<const DrawnWidget> widgets() const { return widgets_; }

    // What a press at a point in canvas units presses: the button or slider of `canvas` (any
    // canvas when null) that the topmost drawn widget under the point belongs to, interactable or
    // not (a greyed button on top still takes the click). A press is taken by the topmost widget
    // that shows there: a button or slider, a picture or label inside one (for that one), or a
    // picture of its own (a panel's background, a dimmed backdrop), which takes the press and
    // presses nothing. Texts outside buttons and invisible pictures (no alpha, no fill) let it
    // through. Null when nothing is pressed.
    const DrawnWidget* hit(Vec2 at, const Canvas* canvas = nullptr) const;

private:
    void collectWidgets(const SceneObject& object, const Canvas& canvas, const WidgetBox& parent);

    std::vector<DrawnCamera> cameras_;
    std::vector<DrawnRenderer> renderers_;
    std::vector<DrawnCanvas> canvases_;
    std::vector<DrawnWidget> widgets_;
};

}  // namespace cb
