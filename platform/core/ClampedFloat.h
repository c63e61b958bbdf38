#pragma once
// A float field that its component holds inside a range: an image's fill amount, a source's
// volume, a slider's value.
//
// - The rule applies on every write (setter, scene file, script) and again on every read, so a
//   value stays in range even when the range itself moved after the write.
// - The default rule holds in 0..1; NaN reads as the low end (it could never compare in range).
// - A component-specific rule gets the owning component back (`owner`), set in its constructor;
//   components are never copied or moved, so the pointer stays valid for the field's life.
// - Registered like a float: the file, the scripts and the schema see a number.

#include "platform/core/ClassRegistry.h"

namespace cb {

class ClampedFloat {
public:
    using Rule = float (*)(const void* owner, float value);

    static float unitRule(const void* /*owner*/, float value) {
        if (!(value >= 0.0f)) return 0.0f;  // also NaN
        return value > 1.0f ? 1.0f : value;
    }

    ClampedFloat() = default;
    explicit ClampedFloat(float initial, Rule rule = &unitRule, const void* owner = nullptr)
        : rule_(rule), owner_(owner) {
        set(initial);
    }
    ClampedFloat(const ClampedFloat&) = delete;
    ClampedFloat& operator=(const ClampedFloat&) = delete;

    float get() const { return rule_(owner_, value_); }
    // Returns whether the held value changed.
    bool set(float value) {
        const float before = get();
        value_ = rule_(owner_, value);
        return get() != before;
    }

private:
    float value_ = 0.0f;
    Rule rule_ = &unitRule;
    const void* owner_ = nullptr;
};

namespace field {
template <> struct Traits<ClampedFloat> {
    static constexpr bool scalar = true;
    static constexpr const char* name = "float";
    static void load(ClampedFloat& v, const Json& j, LoadContext& c, const std::string& p);
    static void save(const ClampedFloat& v, SaveContext& s, Json& out);
    static void schema(Json& out);
    static bool fromScalar(ClampedFloat& v, const ScalarValue& s) {
        if (auto* f = std::get_if<float>(&s)) return v.set(*f), true;
        if (auto* i = std::get_if<int>(&s)) return v.set(static_cast<float>(*i)), true;
        return false;
    }
    static std::optional<ScalarValue> toScalar(const ClampedFloat& v) { return v.get(); }
};
}  // namespace field

}  // namespace cb
