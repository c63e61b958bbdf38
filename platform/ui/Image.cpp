/*
 * Registers the image class with its three scene fields, fillAmount through its HeldFloat.
 */
#include "platform/ui/Image.h"

namespace cb {

const bool Image::registered_ = registerClass<Image>("Image", [](auto& c) {
    c.field("fillAmount", &Image::fillAmount_);
    c.field("color", &Image::color_);
    c.field("sprite", &Image::sprite_);
});

}  // namespace cb
