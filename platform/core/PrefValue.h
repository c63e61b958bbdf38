#pragma once
// One stored preference: an int or a float, never both.
//
// - Equality compares type and value: int 1 and float 1.0 are different values; floats compare as
//   floats (0.0 == -0.0), `identicalTo` compares their bits.
// - `toString` gives the shortest text that reads back to the same value ("3", "0.5"); streaming
//   prefixes the type ("int 3", "float 0.5").

#include <optional>
#include <ostream>
#include <string>
#include <variant>

namespace cb {

class PrefValue {
public:
    enum class Type { Int, Float };

    constexpr PrefValue(int value) : value_(value) {}    // NOLINT: implicit on purpose
    constexpr PrefValue(float value) : value_(value) {}  // NOLINT: implicit on purpose

    constexpr Type type() const { return value_.index() == 0 ? Type::Int : Type::Float; }
    constexpr bool isInt() const { return value_.index() == 0; }
    constexpr bool isFloat() const { return value_.index() == 1; }

    // The value when it has that type, else nothing.
    constexpr std::optional<int> intValue() const {
        if (const int* v = std::get_if<int>(&value_)) return *v;
        return std::nullopt;
    }
    constexpr std::optional<float> floatValue() const {
        if (const float* v = std::get_if<float>(&value_)) return *v;
        return std::nullopt;
    }
    // Either type as a double (exact for both), for comparing with a number read from a script.
    constexpr double number() const {
        return isInt() ? static_cast<double>(std::get<int>(value_)) : static_cast<double>(std::get<float>(value_));
    }

    // Same type and the same bits: unlike ==, tells 0.0 from -0.0.
    bool identicalTo(const PrefValue& other) const;

    std::string toString() const;
    friend bool operator==(const PrefValue&, const PrefValue&) = default;

private:
    std::variant<int, float> value_;
};

const char* prefTypeName(PrefValue::Type type);  // "int" / "float"
std::ostream& operator<<(std::ostream& out, const PrefValue& value);

}  // namespace cb
