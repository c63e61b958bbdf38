/*
 * Carries a clamped float through JSON as a bare number.
 */
#include "platform/core/ClampedFloat.h"

#include <nlohmann/json.hpp>

namespace cb::field {

void Traits<ClampedFloat>::load(ClampedFloat& v, const Json& j, LoadContext& c, const std::string& p) {
    // Under the default rule, set() turns 1.5 into 1.
    if (j.is_number()) v.set(j.get<float>());
    else fail(c, p, "a number", j);
}
void Traits<ClampedFloat>::save(const ClampedFloat& v, SaveContext&, Json& out) { out = v.get(); }
// No bounds here: each value carries its own rule.
void Traits<ClampedFloat>::schema(Json& out) { out = {{"type", "number"}}; }

}  // namespace cb::field
