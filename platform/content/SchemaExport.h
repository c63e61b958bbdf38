#pragma once
// A JSON Schema (draft 2020-12) of scene files, made from the class registrations, so that an
// editor can check content while it is written. It knows classes and field types; references,
// bindings and template names are checked by `cellblock validate`.

#include <nlohmann/json.hpp>

namespace cb {

nlohmann::json sceneFileSchema();

}  // namespace cb
