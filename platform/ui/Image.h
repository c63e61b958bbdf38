#pragma once
// An image: a sprite tinted by a colour, shown in part by its fill amount (progress bars,
// health bars).
//
// - Fields "fillAmount" (held in 0..1 on every write, the scene file included; default 1),
//   "color" (default white) and "sprite" (a named sprite, optional).

#include "platform/core/ClampedFloat.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace cb {

class Image : public Component {
public:
    float fillAmount() const { return fillAmount_.get(); }
    void setFillAmount(float amount) { fillAmount_.set(amount); }
    const Color& color() const { return color_; }
    void setColor(Color color) { color_ = color; }
    const ResourceRef& sprite() const { return sprite_; }
    void setSprite(ResourceRef sprite) { sprite_ = std::move(sprite); }

private:
    ClampedFloat fillAmount_{1.0f};
    Color color_;
    ResourceRef sprite_;
    static const bool registered_;
};

}  // namespace cb
