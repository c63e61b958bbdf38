/*
 * Turns the registered classes into one JSON Schema document for scene files. Each class yields a
 * component schema, and a variant without the class name for overrides keyed by class. Object
 * shapes are written by hand around these and collected under $defs, where $ref links let objects,
 * their children and repeat blocks nest to any depth. The class list is read at each call, so
 * classes must be registered before the schema is made.
 */
#include "platform/content/SchemaExport.h"

#include "platform/core/ClassRegistry.h"

namespace cb {

using nlohmann::json;

namespace {

// Equal lower and upper bounds fix the length: [0, 1, 0] passes, while [0, 1] and [0, 1, 0, 0]
// fail.
json vec3(const char* description) {
    return {{"type", "array"},
            {"items", {{"type", "number"}}},
            {"minItems", 3},
            {"maxItems", 3},
            {"description", description}};
}

// The const on "class" ties an entry to one class, so under oneOf at most one component schema can
// match as long as class names are unique. Because additionalProperties is false, a misspelled
// field name is an error.
json componentSchema(const ClassInfo& info) {
    json properties = {{"class", {{"const", info.name}}}, {"enabled", {{"type", "boolean"}}}};
    for (const auto& f : info.fields) {
        json s = f.schema();
        s["title"] = f.typeName;
        properties[f.name] = std::move(s);
    }
    // Operations go only into the description text, as "Name" or "Name(kind)", so they inform a
    // reader but validate nothing.
    json ops = json::array();
    for (const auto& op : info.ops)
        ops.push_back(op.name + (op.arg == ArgKind::None ? "" : std::string("(") + argKindName(op.arg) + ")"));
    json out = {{"type", "object"},
                {"title", info.name},
                {"properties", std::move(properties)},
                {"required", {"class"}},
                {"additionalProperties", false}};
    if (!ops.empty()) out["description"] = "operations: " + ops.dump();
    return out;
}

// Here the class name is the key outside the values, so "class" is dropped from the properties.
// "required" must go with it, or every override would fail for lacking a property it may not have.
json overridesSchema(const ClassInfo& info) {
    json s = componentSchema(info);
    s["properties"].erase("class");
    s.erase("required");
    return s;
}

}  // namespace

json sceneFileSchema() {
    json components = json::array();
    json overrides = json::object();
    for (const ClassInfo* info : ClassInfo::all()) {
        components.push_back(componentSchema(*info));
        overrides[info->name] = overridesSchema(*info);
    }
    json pose = {{"position", vec3("local position [x, y, z]")},
                 {"rotation", vec3("local Euler angles in degrees [x, y, z]")},
                 {"scale", vec3("local scale [x, y, z]")}};
    // "template" decides between the two object shapes: this one refuses it and the instance shape
    // requires it, so an object can't match both branches of the oneOf.
    json plain = {{"type", "object"},
                  {"properties",
                   {{"name", {{"type", "string"}, {"pattern", "^[^/]*$"}}},
                    {"id", {{"type", "string"}, {"minLength", 1}}},
                    {"tag", {{"type", "string"}}},
                    {"active", {{"type", "boolean"}}},
                    {"components", {{"type", "array"}, {"items", {{"$ref", "#/$defs/component"}}}}},
                    {"children", {{"type", "array"}, {"items", {{"$ref", "#/$defs/entry"}}}}}}},
                  {"not", {{"required", {"template"}}}},
                  {"additionalProperties", false}};
    // The keys of "set" are free-form paths and class names, so only their values are checked, and
    // only for being objects.
    json instance = {{"type", "object"},
                     {"properties",
                      {{"template", {{"type", "string"}}},
                       {"with", {{"type", "object"}, {"description", "the template's parameters: {name: value}"}}},
                       {"components", {{"type", "array"}, {"items", {{"$ref", "#/$defs/component"}}}}},
                       {"name", {{"type", "string"}, {"pattern", "^[^/]*$"}}},
                       {"id", {{"type", "string"}, {"minLength", 1}}},
                       {"tag", {{"type", "string"}}},
                       {"active", {{"type", "boolean"}}},
                       {"set",
                        {{"type", "object"},
                         {"description",
                          "\"path\": {name, tag, active, position, rotation, scale, components, "
                          "children, Class: {field: value}} or \"[path:]Class\": {field: value}"},
                         {"additionalProperties", {{"type", "object"}}}}},
                       {"children", {{"type", "array"}, {"items", {{"$ref", "#/$defs/entry"}}}}}}},
                     {"required", {"template"}},
                     {"additionalProperties", false}};
    // additionalProperties sees only the properties declared beside it, so the pose keys must be
    // copied into both shapes; this has to happen before both are copied into $defs below.
    for (auto& [key, value] : pose.items()) {
        plain["properties"][key] = value;
        instance["properties"][key] = value;
    }
    // No top-level property is required, so an empty object passes. A repeat count of 0 is valid,
    // and the empty schema for "each" accepts any value.
    return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
            {"title", "Cellblock scene file"},
            {"type", "object"},
            {"properties",
             {{"objects", {{"type", "array"}, {"items", {{"$ref", "#/$defs/entry"}}}}},
              {"object", {{"$ref", "#/$defs/object"}, {"description", "an included file's one object"}}},
              {"under", {{"type", "string"}, {"description", "an included file's objects go under this object"}}},
              {"fill",
               {{"type", "object"},
                {"description", "{\"REF:Class\" or a class: {\"Field[index]\": value, \"Field\": value}}"},
                {"additionalProperties", {{"type", "object"}}}}},
              {"include", {{"type", "array"}, {"items", {{"type", "string"}}}}}}},
            {"additionalProperties", false},
            {"$defs",
             {{"object", {{"oneOf", json::array({plain, instance})}}},
              {"entry", {{"oneOf", json::array({{{"$ref", "#/$defs/object"}}, {{"$ref", "#/$defs/repeat"}}})}}},
              {"repeat",
               {{"type", "object"},
                {"description", "copies of \"each\", with ${as} (and ${index}) replaced in each copy"},
                {"properties",
                 {{"repeat", {{"oneOf", json::array({{{"type", "integer"}, {"minimum", 0}}, {{"type", "array"}}})}}},
                  {"as", {{"type", "string"}}},
                  {"index", {{"type", "string"}}},
                  {"each", json::object()}}},
                {"required", {"repeat", "each"}},
                {"additionalProperties", false}}},
              {"component", {{"oneOf", components}}},
              {"overrides", overrides}}}};
}

}  // namespace cb
