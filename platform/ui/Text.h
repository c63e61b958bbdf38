#pragma once
// A text label. Headless: the text is all there is to it; whoever draws reads `text()`.
//
// - Fields "text" and "color" (the label's RGBA colour, default white; "#rrggbb", "#rrggbbaa" or
//   [r, g, b(, a)] in a scene file). Operation "setText"(text), for bindings.

#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

class Text : public Component {
public:
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    void append(std::string_view more) { text_.append(more); }
    const Color& color() const { return color_; }
    void setColor(Color color) { color_ = color; }

private:
    std::string text_;
    Color color_;
    static const bool registered_;
};

}  // namespace cb
