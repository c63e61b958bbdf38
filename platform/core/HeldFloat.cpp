/*
 * Reads a held float from JSON through `set`, so its range rule applies; a non-number is reported
 * and leaves the value as it was.
 */
#include "platform/core/HeldFloat.h"

#include <nlohmann/json.hpp>

namespace cb::field {

void Traits<HeldFloat>::load(HeldFloat& v, const Json& j, LoadContext& c, const std::string& p) {
    if (j.is_number()) v.set(j.get<float>());
    else fail(c, p, "a number", j);
}
void Traits<HeldFloat>::save(const HeldFloat& v, SaveContext&, Json& out) { out = v.get(); }
void Traits<HeldFloat>::schema(Json& out) { out = {{"type", "number"}}; }

}  // namespace cb::field
