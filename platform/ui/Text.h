#pragma once
// A text label. Headless: the text is all there is to it; whoever draws reads `text()`.
//
// - Field "text". Operation "setText"(text), for bindings.

#include <string>
#include <string_view>

#include "platform/core/Component.h"

namespace cb {

class Text : public Component {
public:
    const std::string& text() const { return text_; }
    void setText(std::string text) { text_ = std::move(text); }
    void append(std::string_view more) { text_.append(more); }

private:
    std::string text_;
    static const bool registered_;
};

}  // namespace cb
