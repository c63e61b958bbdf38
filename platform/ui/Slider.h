#pragma once
// A slider: a value held between a minimum and a maximum, with bindings told of each change.
//
// - Fields "minValue" (default 0), "maxValue" (default 1), "value" (default 0), "wholeNumbers"
//   (default false) and "onValueChanged" (bindings).
// - The value is held in the range on every write and read: rounded to the nearest whole number
//   first when "wholeNumbers" is set, then clamped. A range given upside down (minimum above
//   maximum) is read the right way up; NaN reads as the minimum.
// - `setValue` runs the bindings, in order, when the held value changed, handing the new value
//   to each binding that carries no argument of its own. Writing the value it already holds
//   (after holding) runs nothing. `setValueWithoutNotify` and writes from the scene file or a
//   script never notify.
// - Moving the range or switching whole numbers re-holds the value and notifies as `setValue`.

#include "platform/core/ClampedFloat.h"
#include "platform/core/ClassRegistry.h"
#include "platform/core/Component.h"

namespace cb {

class Slider : public Component {
public:
    Slider();

    float value() const { return value_.get(); }
    // Returns whether the value changed (and the bindings ran).
    bool setValue(float value);
    bool setValueWithoutNotify(float value) { return value_.set(value); }

    float minValue() const { return minValue_; }
    float maxValue() const { return maxValue_; }
    bool wholeNumbers() const { return wholeNumbers_; }
    void setMinValue(float minValue);
    void setMaxValue(float maxValue);
    void setWholeNumbers(bool wholeNumbers);

    BindingList& onValueChanged() { return onValueChanged_; }
    const BindingList& onValueChanged() const { return onValueChanged_; }

    // What `value` would hold `candidate` as, in the current range.
    float hold(float candidate) const;

private:
    void rehold(float before);
    static float holdRule(const void* owner, float value);

    float minValue_ = 0.0f;
    float maxValue_ = 1.0f;
    bool wholeNumbers_ = false;
    ClampedFloat value_;
    BindingList onValueChanged_{ArgKind::Float};  // each binding without an argument gets the value
    static const bool registered_;
};

}  // namespace cb
