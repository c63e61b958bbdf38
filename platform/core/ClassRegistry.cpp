/*
 * Keeps the process-wide table of component classes and does the untyped work behind their fields,
 * operations, records and bindings. Registration fills the table, and lookups by type or name hand
 * out pointers into it. A field call first locates the value inside its component or record, then
 * goes through that type's function table, directly or once per list entry, and arrives at the
 * JSON readers and writers at the end. Refused content is reported through the load context with a
 * JSON pointer and loading carries on, usually leaving the old value in place. Bindings are
 * checked when loaded and again when invoked, because a target can disappear in between.
 */
#include "platform/core/ClassRegistry.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/core/Log.h"
#include "platform/core/MessageText.h"
#include "platform/core/SceneObject.h"

namespace cb {

namespace {
// Owns the ClassInfo objects; both maps hold plain pointers into them. Entries are added but not
// removed, so a pointer handed out by a lookup stays good while the registry lives.
struct Registry {
    std::vector<std::unique_ptr<ClassInfo>> classes;
    std::unordered_map<std::type_index, const ClassInfo*> byType;
    // The transparent comparison lets a string_view be looked up without building a string, and
    // the ordered map is what makes ClassInfo::all() come out sorted by name.
    std::map<std::string, const ClassInfo*, std::less<>> byName;
};
// Built on first use rather than as a namespace-scope global: registrations run from static
// initialisers in other source files, whose order relative to this one is not fixed.
Registry& registry() {
    static Registry r;
    return r;
}
}  // namespace

// Takes ownership in either case. A clash on name or on type refuses the whole class and destroys
// the new info, so the first registration wins and the two maps stay in step.
bool registerClassInfo(std::unique_ptr<ClassInfo> info) {
    Registry& r = registry();
    if (r.byName.count(info->name) || r.byType.count(info->type)) {
        std::fprintf(stderr, "class %s is registered twice\n", info->name.c_str());
        return false;
    }
    // Both maps are filled before the move below empties `info`. Moving the unique_ptr does not
    // move the ClassInfo it points to, so the stored addresses remain correct.
    r.byName[info->name] = info.get();
    r.byType[info->type] = info.get();
    r.classes.push_back(std::move(info));
    return true;
}

const ClassInfo* ClassInfo::find(std::type_index type) {
    auto& r = registry();
    auto it = r.byType.find(type);
    return it == r.byType.end() ? nullptr : it->second;
}

const ClassInfo* ClassInfo::find(std::string_view name) {
    auto& r = registry();
    auto it = r.byName.find(name);
    return it == r.byName.end() ? nullptr : it->second;
}

std::vector<const ClassInfo*> ClassInfo::all() {
    std::vector<const ClassInfo*> out;
    for (const auto& [name, info] : registry().byName) out.push_back(info);
    return out;
}

// The result points into the `fields` vector, so it holds only while no further field is added. If
// two fields share a name, the first one registered is found.
const FieldInfo* ClassInfo::field(std::string_view fieldName) const {
    for (const auto& f : fields)
        if (f.name == fieldName) return &f;
    return nullptr;
}

// ---- fields ------------------------------------------------------------------------------

namespace {
// A value read through a const component is never written.
void* valueIn(const FieldInfo& f, const Component& c) { return f.locate(const_cast<Component&>(c), f.member); }

// An entry of a list field, or null when the index is outside the list.
void* entryOf(const FieldInfo& f, const Component& c, int index) {
    void* list = valueIn(f, c);
    // The sign is tested before the cast, since -1 would turn into a huge unsigned index. With
    // three entries, 0 to 2 are found and 3 gives null.
    if (index < 0 || static_cast<std::size_t>(index) >= f.list->size(list)) return nullptr;
    return f.list->at(list, static_cast<std::size_t>(index));
}

// A value, or a list of values, wherever it sits: in a component or in a record.
void loadValue(const ValueOps* value, const ListOps* list, void* v, const Json& j, LoadContext& ctx,
               const std::string& pointer) {
    // `list` decides which table applies: when it is set, `value` is null and must not be touched.
    // The same holds in saveValue and schemaOf.
    if (!list) {
        value->load(v, j, ctx, pointer);
        return;
    }
    // Checked before the reset, so a value of the wrong shape leaves the existing list as it was.
    if (!j.is_array()) {
        field::fail(ctx, pointer, "a list", j);
        return;
    }
    // Sizing the list once, up front, means entries are read in place without reallocation. An
    // entry that is refused keeps its default and its position, so later entries do not shift. For
    // a field at "/Speeds", a bad third entry is reported at "/Speeds/2".
    list->reset(v, j.size());
    for (std::size_t i = 0; i < j.size(); ++i)
        list->entry->load(list->at(v, i), j[i], ctx, pointer + "/" + std::to_string(i));
}

void saveValue(const ValueOps* value, const ListOps* list, void* v, SaveContext& s, Json& out) {
    if (!list) {
        value->save(v, s, out);
        return;
    }
    // Starting from an explicit array makes an empty list come out as [] rather than null.
    // emplace_back adds a null entry and returns a reference to it, which the entry's save then
    // fills.
    out = Json::array();
    for (std::size_t i = 0, n = list->size(v); i < n; ++i) list->entry->save(list->at(v, i), s, out.emplace_back());
}

void schemaOf(const ValueOps* value, const ListOps* list, Json& out) {
    if (!list) {
        value->schema(out);
        return;
    }
    Json items;
    list->entry->schema(items);
    out = {{"type", "array"}, {"items", std::move(items)}};
}
}  // namespace

void FieldInfo::load(Component& c, const Json& j, LoadContext& ctx, const std::string& pointer) const {
    loadValue(value, list, locate(c, member), j, ctx, pointer);
}

Json FieldInfo::save(const Component& c, SaveContext& s) const {
    Json out;
    saveValue(value, list, valueIn(*this, c), s, out);
    return out;
}

Json FieldInfo::schema() const {
    Json out;
    schemaOf(value, list, out);
    return out;
}

// Does nothing for a field that is not a list. Used ahead of loadEntry, which does not grow the
// list itself.
void FieldInfo::resize(Component& c, std::size_t count) const {
    if (list) list->resize(locate(c, member), count);
}

void FieldInfo::loadEntry(Component& c, std::size_t index, const Json& j, LoadContext& ctx,
                          const std::string& pointer) const {
    if (!list) return;
    void* v = locate(c, member);
    // An index past the end is ignored without a report, so the caller must have sized the list
    // first.
    if (index < list->size(v)) list->entry->load(list->at(v, index), j, ctx, pointer);
}

// Returns false, with nothing written, when the index does not fit the field, the type is not a
// scalar, or the scalar is of a kind the type does not accept. A list field needs an index from 0
// up, so -1 fails there; a plain field needs a negative one, so 0 fails.
bool FieldInfo::setScalar(Component& c, int index, const ScalarValue& s) const {
    if (list) {
        void* entry = list->entry->fromScalar ? entryOf(*this, c, index) : nullptr;
        return entry && list->entry->fromScalar(entry, s);
    }
    return index < 0 && value->fromScalar && value->fromScalar(locate(c, member), s);
}

// Follows the index rules of setScalar. The toScalar pointer is tested before the entry is looked
// up, because types such as vectors and references leave it null.
std::optional<ScalarValue> FieldInfo::getScalar(const Component& c, int index) const {
    if (list) {
        void* entry = list->entry->toScalar ? entryOf(*this, c, index) : nullptr;
        return entry ? list->entry->toScalar(entry) : std::nullopt;
    }
    if (index >= 0 || !value->toScalar) return std::nullopt;
    return value->toScalar(valueIn(*this, c));
}

// Null can mean an empty reference as well as a bad index or a type that is not a reference;
// callers cannot tell these apart from the result.
Object* FieldInfo::getRef(const Component& c, int index) const {
    if (list) {
        void* entry = list->entry->asRef ? entryOf(*this, c, index) : nullptr;
        return entry ? list->entry->asRef(entry) : nullptr;
    }
    if (index >= 0 || !value->asRef) return nullptr;
    return value->asRef(valueIn(*this, c));
}

// -1 rather than 0 for a plain field, so that it can be told from an empty list.
int FieldInfo::size(const Component& c) const { return list ? static_cast<int>(list->size(valueIn(*this, c))) : -1; }

const OpInfo* ClassInfo::op(std::string_view opName) const {
    for (const auto& o : ops)
        if (o.name == opName) return &o;
    return nullptr;
}

// ---- records -----------------------------------------------------------------------------

void loadRecord(const std::vector<RecordSlot>& slots, void* record, const Json& j, LoadContext& c,
                const std::string& p) {
    if (!j.is_object()) {
        field::fail(c, p, "an object of fields", j);
        return;
    }
    // Walks the keys of the JSON, not the slots: a field the content leaves out keeps the value it
    // already had, and a key that matches no slot is reported while the remaining keys still load.
    for (auto entry = j.begin(); entry != j.end(); ++entry) {
        const std::string& key = entry.key();
        auto it = std::find_if(slots.begin(), slots.end(), [&](const RecordSlot& f) { return f.name == key; });
        if (it == slots.end()) {
            std::string names;
            for (const auto& f : slots) names += (names.empty() ? "" : ", ") + f.name;
            c.error(p + "/" + key,
                    "no field " + quoteForMessage(key) + " here (fields: " + (names.empty() ? "none" : names) + ")");
            continue;
        }
        loadValue(it->value, it->list, it->locate(record, it->member), entry.value(), c, p + "/" + key);
    }
}

void saveRecord(const std::vector<RecordSlot>& slots, const void* record, SaveContext& s, Json& out) {
    out = Json::object();
    // A value read through a const record is never written.
    void* r = const_cast<void*>(record);
    // out[f.name] creates the member and yields a reference to it, so the value is written in
    // place. A slot that is itself a record comes back here through its own table.
    for (const auto& f : slots) saveValue(f.value, f.list, f.locate(r, f.member), s, out[f.name]);
}

void recordSchema(const std::vector<RecordSlot>& slots, Json& out) {
    Json properties = Json::object();
    for (const auto& f : slots) schemaOf(f.value, f.list, properties[f.name]);
    // Refusing additional properties matches loadRecord, which reports unknown keys. No field is
    // listed as required, because loadRecord accepts an object with fields left out.
    out = {{"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
}

// ---- arguments ---------------------------------------------------------------------------

const char* argKindName(ArgKind kind) {
    switch (kind) {
        case ArgKind::None: return "nothing";
        case ArgKind::Int: return "an int";
        case ArgKind::Float: return "a float";
        case ArgKind::Bool: return "a bool";
        case ArgKind::Text: return "a text";
    }
    return "?";
}

ArgKind argKindOf(const Arg& arg) {
    // The case numbers are positions in the Arg variant, so reordering or inserting alternatives
    // there means changing them here too. Position 0, the empty argument, falls to the default.
    switch (arg.index()) {
        case 1: return ArgKind::Int;
        case 2: return ArgKind::Float;
        case 3: return ArgKind::Bool;
        case 4: return ArgKind::Text;
        default: return ArgKind::None;
    }
}

// Two empty-looking results differ: nullopt means the argument was refused, while Arg{} is a valid
// empty argument. Int 3 wanted as Float gives 3.0, but Float 3.0 wanted as Int is refused.
std::optional<Arg> convertArg(const Arg& arg, ArgKind wanted) {
    ArgKind have = argKindOf(arg);
    if (have == wanted) return arg;
    if (wanted == ArgKind::Float && have == ArgKind::Int) return Arg(static_cast<float>(std::get<int>(arg)));
    // An operation without an argument drops whatever it is offered, so a slider's float can still
    // trigger one.
    if (wanted == ArgKind::None) return Arg{};
    return std::nullopt;
}

std::string argText(const Arg& arg) {
    switch (argKindOf(arg)) {
        case ArgKind::None: return "";
        case ArgKind::Int: return std::to_string(std::get<int>(arg));
        // Written as JSON so that a whole float keeps its fraction: 2 becomes "2.0", which stays
        // distinct from the int "2". Text goes the same way, gaining quotes and escapes.
        case ArgKind::Float: return Json(std::get<float>(arg)).dump();
        case ArgKind::Bool: return std::get<bool>(arg) ? "true" : "false";
        case ArgKind::Text: return Json(std::get<std::string>(arg)).dump();
    }
    return "";
}

// A binding that cannot run is logged and skipped, and the ones after it still run. Operations are
// called straight from the loop over the entries.
void BindingList::invoke(const Arg& dynamic) const {
    for (const Binding& b : entries_) {
        Component* target = b.target.get();
        if (!target || !b.op) {
            Log::warning("binding ", b.source, ": its target is gone");
            continue;
        }
        // A fixed argument takes precedence over the one passed in; `dynamic` is used only where
        // the binding has none.
        const Arg& given = std::holds_alternative<std::monostate>(b.arg) ? dynamic : b.arg;
        std::optional<Arg> arg = convertArg(given, b.op->arg);
        if (!arg) {
            Log::warning("binding ", b.source, ": ", b.op->name, " takes ", argKindName(b.op->arg), ", not ",
                         argKindName(argKindOf(given)));
            continue;
        }
        b.op->call(*target, *arg);
    }
}

// Compares with the target's own registered class name, so naming a base class does not match a
// derived component. Bindings whose target is gone do not count.
bool BindingList::includes(std::string_view className, std::string_view opName) const {
    for (const Binding& b : entries_) {
        Component* target = b.target.get();
        if (target && b.op && b.op->name == opName && target->classInfo() && target->classInfo()->name == className)
            return true;
    }
    return false;
}

// ---- field traits --------------------------------------------------------------------------

namespace field {

namespace {
std::string describe(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return j.get<bool>() ? "true" : "false";
        case Json::value_t::string: return quoteForMessage(j.get<std::string>(), 40);
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        // Numbers end up here and are shown as their JSON text.
        default: {
            return textForMessage(j.dump(), 40);
        }
    }
}
// A fixed-length list is expressed by giving the minimum and maximum the same count.
Json numberTuple(int n, const char* what) {
    return {
        {"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", n}, {"maxItems", n}, {"description", what}};
}
}  // namespace

// Returns false every time, so a reader with a bool result can report and leave in one statement,
// as loadEnumValue does.
bool fail(LoadContext& ctx, const std::string& pointer, const char* expected, const Json& got) {
    ctx.error(pointer, std::string("expected ") + expected + ", got " + describe(got));
    return false;
}

void Traits<int>::load(int& v, const Json& j, LoadContext& c, const std::string& p) {
    // The stored value is read as 64 bits and range-checked before narrowing: 3000000000 is above
    // INT32_MAX and is refused instead of wrapping. 3.0 is refused too, as JSON holds it as a
    // float.
    if (j.is_number_integer() && j.get<std::int64_t>() >= INT32_MIN && j.get<std::int64_t>() <= INT32_MAX)
        v = j.get<int>();
    else fail(c, p, "an integer", j);
}
void Traits<int>::save(const int& v, SaveContext&, Json& out) { out = v; }

// Checks that the value is an integer of int size, not that it names an enumerator. On failure `v`
// is untouched, and the enum trait writes back only on true.
bool loadEnumValue(int& v, const Json& j, LoadContext& c, const std::string& p) {
    if (!j.is_number_integer() || j.get<std::int64_t>() < INT32_MIN || j.get<std::int64_t>() > INT32_MAX)
        return fail(c, p, "an integer", j);
    v = j.get<int>();
    return true;
}
// The double braces matter: a list of key and value pairs becomes an object, whereas {"type",
// "integer"} alone would become a two-entry array.
void Traits<int>::schema(Json& out) { out = {{"type", "integer"}}; }

void Traits<float>::load(float& v, const Json& j, LoadContext& c, const std::string& p) {
    // Integers are accepted as well, so content can write 2 for 2.0.
    if (j.is_number()) v = j.get<float>();
    else fail(c, p, "a number", j);
}
void Traits<float>::save(const float& v, SaveContext&, Json& out) { out = v; }
void Traits<float>::schema(Json& out) { out = {{"type", "number"}}; }

void Traits<bool>::load(bool& v, const Json& j, LoadContext& c, const std::string& p) {
    // No conversion from numbers or text: 1 and "true" are both refused.
    if (j.is_boolean()) v = j.get<bool>();
    else fail(c, p, "true or false", j);
}
void Traits<bool>::save(const bool& v, SaveContext&, Json& out) { out = v; }
void Traits<bool>::schema(Json& out) { out = {{"type", "boolean"}}; }

void Traits<std::string>::load(std::string& v, const Json& j, LoadContext& c, const std::string& p) {
    if (j.is_string()) v = j.get<std::string>();
    else fail(c, p, "a text", j);
}
void Traits<std::string>::save(const std::string& v, SaveContext&, Json& out) { out = v; }
void Traits<std::string>::schema(Json& out) { out = {{"type", "string"}}; }

void Traits<Vec2>::load(Vec2& v, const Json& j, LoadContext& c, const std::string& p) {
    // The size is tested before the entries are indexed, and both entries before either is used,
    // so a half-valid pair does not change `v`.
    if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) {
        fail(c, p, "two numbers [x, y]", j);
        return;
    }
    v = {j[0].get<float>(), j[1].get<float>()};
}
void Traits<Vec2>::save(const Vec2& v, SaveContext&, Json& out) { out = Json::array({v.x, v.y}); }
void Traits<Vec2>::schema(Json& out) { out = numberTuple(2, "[x, y]"); }

void Traits<Vec3>::load(Vec3& v, const Json& j, LoadContext& c, const std::string& p) {
    if (!j.is_array() || j.size() != 3 || !j[0].is_number() || !j[1].is_number() || !j[2].is_number()) {
        fail(c, p, "three numbers [x, y, z]", j);
        return;
    }
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
}
void Traits<Vec3>::save(const Vec3& v, SaveContext&, Json& out) { out = Json::array({v.x, v.y, v.z}); }
void Traits<Vec3>::schema(Json& out) { out = numberTuple(3, "[x, y, z]"); }

void Traits<Color>::load(Color& v, const Json& j, LoadContext& c, const std::string& p) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        // Every character after the # must be a hex digit, because std::stoi below throws when it
        // finds no digits and stops early at a bad one. The cast is needed since isxdigit is
        // undefined for negative char values.
        bool hex = (s.size() == 7 || s.size() == 9) && s[0] == '#' && std::all_of(s.begin() + 1, s.end(), [](char ch) {
                       return std::isxdigit(static_cast<unsigned char>(ch));
                   });
        if (!hex) {
            fail(c, p, "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]", j);
            return;
        }
        // Turns two hex digits into 0 to 1. "#ff8000" gives 255/255 = 1, 128/255 = about 0.502 and
        // 0/255 = 0, with alpha 1 because there are only seven characters.
        auto channel = [&](std::size_t at) {
            return static_cast<float>(std::stoi(s.substr(at, 2), nullptr, 16)) / 255.0f;
        };
        v = {channel(1), channel(3), channel(5), s.size() == 9 ? channel(7) : 1.0f};
        return;
    }
    bool ok = j.is_array() && (j.size() == 3 || j.size() == 4) &&
              std::all_of(j.begin(), j.end(), [](const Json& e) { return e.is_number(); });
    if (!ok) {
        fail(c, p, "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b(, a)]", j);
        return;
    }
    // List entries are taken as they stand, neither divided by 255 nor clamped, so they are
    // expected on the 0 to 1 scale that the hex form produces.
    v = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(), j.size() == 4 ? j[3].get<float>() : 1.0f};
}
// Writes the four-number list whichever form was read, so a hex colour does not come back as hex.
void Traits<Color>::save(const Color& v, SaveContext&, Json& out) { out = Json::array({v.r, v.g, v.b, v.a}); }
void Traits<Color>::schema(Json& out) {
    // The pattern and the entry counts repeat the checks made in load; the two have to change
    // together.
    out = {{"oneOf",
            Json::array({{{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}},
                         {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", 3}, {"maxItems", 4}}})}};
}

void Traits<TemplateRef>::load(TemplateRef& v, const Json& j, LoadContext& c, const std::string& p) {
    // Null and an empty text both mean no template, which is how a reference is cleared. Neither
    // counts as an error.
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        v.name.clear();
        return;
    }
    if (!j.is_string()) {
        fail(c, p, "a template name", j);
        return;
    }
    v.name = j.get<std::string>();
    // An unknown name is reported but stays in the field, unlike a value of the wrong type, which
    // leaves the old name.
    if (!c.knowsTemplate(v.name)) c.error(p, "no template named " + quoteForMessage(v.name));
}
void Traits<TemplateRef>::save(const TemplateRef& v, SaveContext&, Json& out) {
    // No template is written as null, which load reads back as an empty name.
    out = v.name.empty() ? Json() : Json(v.name);
}
void Traits<TemplateRef>::schema(Json& out) { out = {{"type", "string"}, {"description", "a template name"}}; }

void Traits<ResourceRef>::load(ResourceRef& v, const Json& j, LoadContext& c, const std::string& p) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) {
        v.name.clear();
        return;
    }
    if (!j.is_string()) {
        fail(c, p, "a resource name", j);
        return;
    }
    v.name = j.get<std::string>();
    if (!c.knowsResource(v.name)) c.error(p, "no resource named " + quoteForMessage(v.name));
}
void Traits<ResourceRef>::save(const ResourceRef& v, SaveContext&, Json& out) {
    out = v.name.empty() ? Json() : Json(v.name);
}
void Traits<ResourceRef>::schema(Json& out) { out = {{"type", "string"}, {"description", "a named resource"}}; }

void Traits<SceneName>::load(SceneName& v, const Json& j, LoadContext& c, const std::string& p) {
    // Unlike a template or resource, null is refused here, and an empty text goes through the
    // build list check like any other name.
    if (!j.is_string()) {
        fail(c, p, "a scene name", j);
        return;
    }
    v.name = j.get<std::string>();
    if (!c.knowsScene(v.name)) c.error(p, "no scene named " + quoteForMessage(v.name) + " in the build list");
}
void Traits<SceneName>::save(const SceneName& v, SaveContext&, Json& out) { out = v.name; }
void Traits<SceneName>::schema(Json& out) { out = {{"type", "string"}, {"description", "a scene of the build list"}}; }

void Traits<Ref<SceneObject>>::load(Ref<SceneObject>& v, const Json& j, LoadContext& c, const std::string& p) {
    if (j.is_null()) {
        v.reset();
        return;
    }
    if (!j.is_string()) {
        fail(c, p, "a reference to an object", j);
        return;
    }
    // A reference that resolves to nothing has been reported by the context and empties the field;
    // only a value of the wrong type keeps the old target.
    v = c.resolveObject(j.get<std::string>(), p);
}
void Traits<Ref<SceneObject>>::save(const Ref<SceneObject>& v, SaveContext& s, Json& out) { out = s.refTo(v.get()); }
void Traits<Ref<SceneObject>>::schema(Json& out) {
    out = {{"type", Json::array({"string", "null"})},
           {"description", "an object: \"/Root/Child\", \"#id\", \"./Child\" or \"../Sibling\""}};
}
// Converting to the Object base needs SceneObject's full definition, which this source file
// includes and the header merely forward-declares.
Object* Traits<Ref<SceneObject>>::asRef(const Ref<SceneObject>& v) { return v.get(); }

std::optional<Component*> loadComponentRef(const Json& j, LoadContext& c, const std::string& p,
                                           bool (*accepts)(Component*), std::string_view wanted) {
    // This is an optional that holds a null pointer, not an empty optional: the caller clears its
    // reference on the former and leaves it alone on nullopt.
    if (j.is_null()) return nullptr;
    if (!j.is_string()) {
        fail(c, p, "a reference", j);
        return std::nullopt;
    }
    return c.resolveComponent(j.get<std::string>(), p, accepts, wanted);
}
void componentRefSchema(std::string_view className, Json& out) {
    out = {{"type", Json::array({"string", "null"})},
           {"description", "a " + std::string(className) + ": an object reference, optionally followed by \":Class\""}};
}
void componentRefSave(const Component* component, SaveContext& s, Json& out) { out = s.refTo(component); }

void Traits<BindingList>::load(BindingList& v, const Json& j, LoadContext& c, const std::string& p) {
    if (!j.is_array()) {
        fail(c, p, "a list of bindings", j);
        return;
    }
    // Bindings are replaced, not appended, while the kind the list passes is kept. Refused ones
    // are left out, so if the second of three fails the list holds two, though errors still use
    // the positions in the JSON.
    v.entries().clear();
    for (std::size_t i = 0; i < j.size(); ++i) {
        std::string at = p + "/" + std::to_string(i);
        if (!j[i].is_string()) {
            fail(c, at, "a binding \"Target.Operation\" or \"Target.Operation(argument)\"", j[i]);
            continue;
        }
        Binding b;
        if (!c.resolveBinding(j[i].get<std::string>(), at, b)) continue;
        // A binding without an operation counts as wanting nothing, which skips the check below
        // and keeps its uses of b.op away from null.
        const ArgKind wanted = b.op ? b.op->arg : ArgKind::None;
        // Mirrors the int to float widening in convertArg, so a list that passes an int can feed a
        // float operation. A new conversion there would be needed here as well.
        const bool passed = v.passes() == wanted || (wanted == ArgKind::Float && v.passes() == ArgKind::Int);
        // Looks only at bindings with no argument of their own. A float operation in a button's
        // list, which passes nothing, is refused unless written with one, such as "(0.5)". The
        // kind of a fixed argument is not compared here; invoke converts it.
        if (std::holds_alternative<std::monostate>(b.arg) && wanted != ArgKind::None && !passed) {
            // Left to the tap, it would only log there and do nothing.
            const Component* target = b.target.get();
            const std::string opName = (target ? target->className() + "." : std::string()) + b.op->name;
            c.error(at, opName + " takes " + argKindName(wanted) +
                            (v.passes() == ArgKind::None
                                 ? std::string()
                                 : ", and this list passes " + std::string(argKindName(v.passes()))) +
                            ": give it in the binding, as \"" + b.op->name + "(argument)\"");
            continue;
        }
        v.entries().push_back(std::move(b));
    }
}
void Traits<BindingList>::save(const BindingList& v, SaveContext& s, Json& out) {
    out = Json::array();
    // Builds the text anew from target, operation and argument instead of reusing `source`, so it
    // follows what the save context calls the target now. Target "/Menu", operation SetVolume and
    // float 0.5 give "/Menu.SetVolume(0.5)". A "?" stands in for a target without a text reference
    // or a missing operation.
    for (const Binding& b : v.entries()) {
        Json target = s.refTo(b.target.get());
        std::string text = (target.is_string() ? target.get<std::string>() : std::string("?")) + "." +
                           (b.op ? b.op->name : std::string("?"));
        if (!std::holds_alternative<std::monostate>(b.arg)) text += "(" + argText(b.arg) + ")";
        out.push_back(text);
    }
}
void Traits<BindingList>::schema(Json& out) {
    out = {{"type", "array"},
           {"items", {{"type", "string"}, {"description", "\"Target.Operation\" or \"Target.Operation(argument)\""}}}};
}

}  // namespace field
}  // namespace cb
