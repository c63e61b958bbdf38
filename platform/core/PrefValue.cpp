/*
 * Compares preference values bit for bit and turns them into text, branching on the type the
 * variant holds.
 */
#include "platform/core/PrefValue.h"

#include <bit>
#include <charconv>
#include <cstdint>

namespace cb {

bool PrefValue::identicalTo(const PrefValue& other) const {
    if (type() != other.type()) return false;
    if (isInt()) return std::get<int>(value_) == std::get<int>(other.value_);
    // By bits a NaN matches a NaN with the same bits, which a float comparison would deny.
    return std::bit_cast<std::uint32_t>(std::get<float>(value_)) ==
           std::bit_cast<std::uint32_t>(std::get<float>(other.value_));
}

std::string PrefValue::toString() const {
    char text[64];
    const auto result = isInt() ? std::to_chars(text, text + sizeof text, std::get<int>(value_))
                                : std::to_chars(text, text + sizeof text, std::get<float>(value_));
    // to_chars writes no terminator, so its end pointer sets the length; 1.0f gives "1", the same
    // text as int 1.
    return std::string(text, result.ptr);
}

const char* prefTypeName(PrefValue::Type type) { return type == PrefValue::Type::Int ? "int" : "float"; }

std::ostream& operator<<(std::ostream& out, const PrefValue& value) {
    return out << prefTypeName(value.type()) << ' ' << value.toString();
}

}  // namespace cb
