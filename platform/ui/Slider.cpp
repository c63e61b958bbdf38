/*
 * Keeps a slider's value within its range and runs the change bindings. Writes go through value_,
 * which is given holdRule and this slider, so hold() decides what is stored.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

namespace cb {

const bool Slider::registered_ = registerClass<Slider>("Slider", [](auto& c) {
    c.field("minValue", &Slider::minValue_);
    c.field("maxValue", &Slider::maxValue_);
    c.field("value", &Slider::value_);
    c.field("wholeNumbers", &Slider::wholeNumbers_);
    c.field("onValueChanged", &Slider::onValueChanged_);
});

Slider::Slider() : value_(0.0f, &Slider::holdRule, this) {}

float Slider::holdRule(const void* owner, float value) { return static_cast<const Slider*>(owner)->hold(value); }

float Slider::hold(float candidate) const {
    const float low = std::min(minValue_, maxValue_);
    const float high = std::max(minValue_, maxValue_);
    // std::clamp would let NaN through, as its comparisons are all false.
    if (std::isnan(candidate)) candidate = low;
    // Clamping comes last, so the range wins over whole numbers: 2.7 in 0..2.5 rounds to 3 and is
    // held as 2.5.
    return std::clamp(wholeNumbers_ ? std::round(candidate) : candidate, low, high);
}

bool Slider::setValue(float value) {
    if (!value_.set(value)) return false;
    onValueChanged_.invoke(Arg(value_.get()));
    return true;
}

void Slider::rehold(float before) {
    value_.set(value_.get());
    if (value_.get() != before) onValueChanged_.invoke(Arg(value_.get()));
}

void Slider::setMinValue(float minValue) {
    // Taken before the limit changes, because a later read already applies the new range and would
    // hide the change from rehold().
    const float before = value_.get();
    minValue_ = minValue;
    rehold(before);
}

void Slider::setMaxValue(float maxValue) {
    const float before = value_.get();
    maxValue_ = maxValue;
    rehold(before);
}

void Slider::setWholeNumbers(bool wholeNumbers) {
    const float before = value_.get();
    wholeNumbers_ = wholeNumbers;
    rehold(before);
}

}  // namespace cb
