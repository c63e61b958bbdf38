#pragma once
// Component classes by name: the one registration of each class's fields and bindable
// operations, next to the class itself. The loader, the validator, the scenario runner and the
// schema export all read it; nothing else lists fields by hand.
//
//   namespace {
//   const bool registered = cb::registerClass<MyMainMenu>("MyMainMenu", [](auto& c) {
//       c.field("Scene_Name", &MyMainMenu::Scene_Name);
//       c.op("PlaY", &MyMainMenu::PlaY);
//   });
//   }
//
// - Field types: int, float, bool, std::string, Vec3, Color, Ref<SceneObject>, Ref<C> for a
//   component class C, TemplateRef, ResourceRef, SceneName, BindingList, and std::vector of any
//   of these.
// - A field that is a plain record of fields: c.record("Panels", &C::Panels, [](auto& r) {
//   r.field("Map", &Panels::Map); }), written in content as a nested object (records nest).
// - A content check: c.check([](const C& c, cb::CheckContext& ctx) { ... ctx.problem(...); }),
//   run by `cellblock validate` on every component of the class it builds.
// - Operations take nothing, or one int, float, bool or std::string argument.
// - Registering a name twice is a programming error, reported on stderr at start-up.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Component.h"
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace cb {

using Json = nlohmann::json;
class SceneObject;
class ContentErrors;

enum class ArgKind : std::uint8_t { None, Int, Float, Bool, Text };
using Arg = std::variant<std::monostate, int, float, bool, std::string>;
const char* argKindName(ArgKind kind);
ArgKind argKindOf(const Arg& arg);
// The argument as the operation takes it: ints widen to floats; anything else must match.
std::optional<Arg> convertArg(const Arg& arg, ArgKind wanted);
std::string argText(const Arg& arg);

// A value a script sets or expects on a field.
using ScalarValue = std::variant<int, float, bool, std::string>;

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const Arg&)> call;
};

// One binding: a target component, one of its operations, and an optional fixed argument.
struct Binding {
    Ref<Component> target;
    const OpInfo* op = nullptr;
    Arg arg;
    std::string source;  // as the author wrote it, for logs
};

class BindingList {
public:
    // `passes`: the kind of value the owner hands to a binding that carries no argument of its
    // own (a slider's float); nothing for a button. A binding to an operation that needs an
    // argument the list does not pass is refused when the content loads.
    BindingList() = default;
    explicit BindingList(ArgKind passes) : passes_(passes) {}
    ArgKind passes() const { return passes_; }

    // Calls each binding in order; a binding without an argument gets `dynamic` (a slider's
    // value). A binding whose target is gone logs one line and is skipped.
    void invoke(const Arg& dynamic = {}) const;
    bool includes(std::string_view className, std::string_view opName) const;
    std::vector<Binding>& entries() { return entries_; }
    const std::vector<Binding>& entries() const { return entries_; }
    bool empty() const { return entries_.empty(); }

private:
    std::vector<Binding> entries_;
    ArgKind passes_ = ArgKind::None;
};

// A template (an object tree to spawn) by name.
struct TemplateRef {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
};

// A named resource (animation graph, audio clip, material, picture) by name.
struct ResourceRef {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const ResourceRef&) const = default;
};

// A scene by name, checked against the build list (and the scenes the build list expects).
struct SceneName {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const SceneName&) const = default;
};

// What a field needs from the loader while it reads its value.
class LoadContext {
public:
    virtual ~LoadContext() = default;
    virtual void error(const std::string& pointer, std::string message) = 0;
    // Null (after reporting the problem) when the reference names nothing.
    virtual SceneObject* resolveObject(const std::string& ref, const std::string& pointer) = 0;
    virtual Component* resolveComponent(const std::string& ref, const std::string& pointer,
                                        const std::function<bool(Component*)>& accepts, std::string_view wanted) = 0;
    virtual bool resolveBinding(const std::string& text, const std::string& pointer, Binding& out) = 0;
    virtual bool knowsTemplate(const std::string& name) = 0;
    virtual bool knowsResource(const std::string& name) = 0;
    virtual bool knowsScene(const std::string& name) = 0;
};

// What a field needs to write its value back out (copies of objects).
class SaveContext {
public:
    virtual ~SaveContext() = default;
    virtual Json refTo(const SceneObject* object) = 0;
    virtual Json refTo(const Component* component) = 0;
};

struct FieldInfo {
    std::string name;
    std::string typeName;  // for messages and the schema
    bool isList = false;
    std::function<void(Component&, const Json&, LoadContext&, const std::string& pointer)> load;
    std::function<Json(const Component&, SaveContext&)> save;
    std::function<Json()> schema;
    // Scripts: index -1 is the field itself, 0.. an entry of a list field.
    std::function<bool(Component&, int index, const ScalarValue&)> setScalar;
    std::function<std::optional<ScalarValue>(const Component&, int index)> getScalar;
    std::function<Object*(const Component&, int index)> getRef;
    std::function<int(const Component&)> size;  // -1 for a field that is not a list
    // List fields only: entries filled one at a time by index, the rest left at their defaults.
    std::function<void(Component&, std::size_t count)> resize;
    std::function<void(Component&, std::size_t index, const Json&, LoadContext&, const std::string& pointer)> loadEntry;
};

// Where a content check reports: `field` is a field name, optionally followed by "/index", or
// "" for the component as a whole.
class CheckContext {
public:
    virtual ~CheckContext() = default;
    virtual void problem(const std::string& field, std::string message) = 0;
};

struct ClassInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::uint32_t hooks = 0;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;
    // Rules across fields and objects that one field's type cannot state; `cellblock validate`
    // runs them on every built component of the class.
    std::vector<std::function<void(const Component&, CheckContext&)>> checks;

    const FieldInfo* field(std::string_view fieldName) const;
    const OpInfo* op(std::string_view opName) const;

    static const ClassInfo* find(std::type_index type);
    static const ClassInfo* find(std::string_view name);
    static std::vector<const ClassInfo*> all();  // sorted by name
};

// ---- field value traits ----------------------------------------------------------------

namespace field {

bool fail(LoadContext& ctx, const std::string& pointer, const char* expected, const Json& got);

template <typename T, typename = void> struct Traits;

template <> struct Traits<int> {
    static constexpr bool scalar = true;
    static constexpr const char* name = "int";
    static void load(int& v, const Json& j, LoadContext& c, const std::string& p) {
        if (j.is_number_integer() && j.get<std::int64_t>() >= INT32_MIN && j.get<std::int64_t>() <= INT32_MAX)
            v = j.get<int>();
        else fail(c, p, "an integer", j);
    }
    static Json save(const int& v, SaveContext&) { return v; }
    static Json schema() { return {{"type", "integer"}}; }
    static bool fromScalar(int& v, const ScalarValue& s) {
        if (auto* i = std::get_if<int>(&s)) return v = *i, true;
        return false;
    }
    static std::optional<ScalarValue> toScalar(const int& v) { return v; }
};

template <> struct Traits<float> {
    static constexpr bool scalar = true;
    static constexpr const char* name = "float";
    static void load(float& v, const Json& j, LoadContext& c, const std::string& p) {
        if (j.is_number()) v = j.get<float>();
        else fail(c, p, "a number", j);
    }
    static Json save(const float& v, SaveContext&) { return v; }
    static Json schema() { return {{"type", "number"}}; }
    static bool fromScalar(float& v, const ScalarValue& s) {
        if (auto* f = std::get_if<float>(&s)) return v = *f, true;
        if (auto* i = std::get_if<int>(&s)) return v = static_cast<float>(*i), true;
        return false;
    }
    static std::optional<ScalarValue> toScalar(const float& v) { return v; }
};

template <> struct Traits<bool> {
    static constexpr bool scalar = true;
    static constexpr const char* name = "bool";
    static void load(bool& v, const Json& j, LoadContext& c, const std::string& p) {
        if (j.is_boolean()) v = j.get<bool>();
        else fail(c, p, "true or false", j);
    }
    static Json save(const bool& v, SaveContext&) { return v; }
    static Json schema() { return {{"type", "boolean"}}; }
    static bool fromScalar(bool& v, const ScalarValue& s) {
        if (auto* b = std::get_if<bool>(&s)) return v = *b, true;
        return false;
    }
    static std::optional<ScalarValue> toScalar(const bool& v) { return v; }
};

template <> struct Traits<std::string> {
    static constexpr bool scalar = true;
    static constexpr const char* name = "text";
    static void load(std::string& v, const Json& j, LoadContext& c, const std::string& p) {
        if (j.is_string()) v = j.get<std::string>();
        else fail(c, p, "a text", j);
    }
    static Json save(const std::string& v, SaveContext&) { return v; }
    static Json schema() { return {{"type", "string"}}; }
    static bool fromScalar(std::string& v, const ScalarValue& s) {
        if (auto* t = std::get_if<std::string>(&s)) return v = *t, true;
        return false;
    }
    static std::optional<ScalarValue> toScalar(const std::string& v) { return v; }
};

template <> struct Traits<Vec3> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "vec3";
    static void load(Vec3& v, const Json& j, LoadContext& c, const std::string& p);
    static Json save(const Vec3& v, SaveContext&) { return Json::array({v.x, v.y, v.z}); }
    static Json schema();
};

template <> struct Traits<Color> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "colour";
    static void load(Color& v, const Json& j, LoadContext& c, const std::string& p);
    static Json save(const Color& v, SaveContext&) { return Json::array({v.r, v.g, v.b, v.a}); }
    static Json schema();
};

template <> struct Traits<TemplateRef> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "template";
    static void load(TemplateRef& v, const Json& j, LoadContext& c, const std::string& p);
    static Json save(const TemplateRef& v, SaveContext&) { return v.name.empty() ? Json() : Json(v.name); }
    static Json schema() { return {{"type", "string"}, {"description", "a template name"}}; }
};

template <> struct Traits<ResourceRef> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "resource";
    static void load(ResourceRef& v, const Json& j, LoadContext& c, const std::string& p);
    static Json save(const ResourceRef& v, SaveContext&) { return v.name.empty() ? Json() : Json(v.name); }
    static Json schema() { return {{"type", "string"}, {"description", "a named resource"}}; }
};

template <> struct Traits<SceneName> {
    static constexpr bool scalar = true;
    static constexpr const char* name = "scene";
    static void load(SceneName& v, const Json& j, LoadContext& c, const std::string& p);
    static Json save(const SceneName& v, SaveContext&) { return v.name; }
    static Json schema() { return {{"type", "string"}, {"description", "a scene of the build list"}}; }
    static bool fromScalar(SceneName& v, const ScalarValue& s) {
        if (auto* t = std::get_if<std::string>(&s)) return v.name = *t, true;
        return false;
    }
    static std::optional<ScalarValue> toScalar(const SceneName& v) { return v.name; }
};

template <> struct Traits<Ref<SceneObject>> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "object";
    static void load(Ref<SceneObject>& v, const Json& j, LoadContext& c, const std::string& p);
    static Json save(const Ref<SceneObject>& v, SaveContext& s);
    static Json schema();
    static Object* asRef(const Ref<SceneObject>& v);
};

Json componentRefSchema(std::string_view className);
Json componentRefSave(const Component* component, SaveContext& s);

template <typename C>
struct Traits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "component";
    static void load(Ref<C>& v, const Json& j, LoadContext& c, const std::string& p) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (!j.is_string()) {
            fail(c, p, "a reference", j);
            return;
        }
        const ClassInfo* info = ClassInfo::find(typeid(C));
        Component* found = c.resolveComponent(
            j.get<std::string>(), p, [](Component* k) { return dynamic_cast<C*>(k) != nullptr; },
            info ? std::string_view(info->name) : std::string_view("component"));
        v = found ? Ref<C>(dynamic_cast<C*>(found)) : Ref<C>();
    }
    static Json save(const Ref<C>& v, SaveContext& s) { return componentRefSave(v.get(), s); }
    static Json schema() {
        const ClassInfo* info = ClassInfo::find(typeid(C));
        return componentRefSchema(info ? info->name : "component");
    }
    static Object* asRef(const Ref<C>& v) { return v.get(); }
};

template <> struct Traits<BindingList> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "bindings";
    static void load(BindingList& v, const Json& j, LoadContext& c, const std::string& p);
    static Json save(const BindingList& v, SaveContext& s);
    static Json schema();
};

template <typename E> struct Traits<std::vector<E>> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "list";
    static void load(std::vector<E>& v, const Json& j, LoadContext& c, const std::string& p) {
        if (!j.is_array()) {
            fail(c, p, "a list", j);
            return;
        }
        v.clear();
        v.resize(j.size());
        for (std::size_t i = 0; i < j.size(); ++i) Traits<E>::load(v[i], j[i], c, p + "/" + std::to_string(i));
    }
    static Json save(const std::vector<E>& v, SaveContext& s) {
        Json out = Json::array();
        for (const auto& e : v) out.push_back(Traits<E>::save(e, s));
        return out;
    }
    static Json schema() { return {{"type", "array"}, {"items", Traits<E>::schema()}}; }
};

template <typename T> struct IsVector : std::false_type {};
template <typename E> struct IsVector<std::vector<E>> : std::true_type {
    using Element = E;
};

template <typename T> constexpr bool hasAsRef() {
    if constexpr (requires(const T& t) { Traits<T>::asRef(t); }) return true;
    else return false;
}

template <typename T> std::string typeNameOf() {
    if constexpr (IsVector<T>::value) return std::string("list of ") + typeNameOf<typename IsVector<T>::Element>();
    else return Traits<T>::name;
}

}  // namespace field

// ---- records ---------------------------------------------------------------------------

// One field of a plain record (a struct of fields nested in a component field).
template <typename R> struct RecordField {
    std::string name;
    std::function<void(R&, const Json&, LoadContext&, const std::string&)> load;
    std::function<Json(const R&, SaveContext&)> save;
    std::function<Json()> schema;
};

template <typename R> class RecordBuilder {
public:
    explicit RecordBuilder(std::vector<RecordField<R>>& fields) : fields_(fields) {}
    template <typename V> RecordBuilder& field(std::string name, V R::*member) {
        using Tr = field::Traits<V>;
        fields_.push_back({std::move(name),
                           [member](R& r, const Json& j, LoadContext& c, const std::string& p) { Tr::load(r.*member, j, c, p); },
                           [member](const R& r, SaveContext& s) { return Tr::save(r.*member, s); },
                           [] { return Tr::schema(); }});
        return *this;
    }
    template <typename V, typename Describe> RecordBuilder& record(std::string name, V R::*member, Describe describe) {
        auto inner = std::make_shared<std::vector<RecordField<V>>>();
        RecordBuilder<V> builder(*inner);
        describe(builder);
        fields_.push_back({std::move(name),
                           [member, inner](R& r, const Json& j, LoadContext& c, const std::string& p) {
                               loadRecord(*inner, r.*member, j, c, p);
                           },
                           [member, inner](const R& r, SaveContext& s) { return saveRecord(*inner, r.*member, s); },
                           [inner] { return recordSchema(*inner); }});
        return *this;
    }

private:
    std::vector<RecordField<R>>& fields_;
};

std::string recordFieldNames(const std::vector<std::string>& names);

template <typename R>
void loadRecord(const std::vector<RecordField<R>>& fields, R& record, const Json& j, LoadContext& c, const std::string& p) {
    if (!j.is_object()) {
        field::fail(c, p, "an object of fields", j);
        return;
    }
    for (auto entry = j.begin(); entry != j.end(); ++entry) {
        const std::string& key = entry.key();
        const Json& value = entry.value();
        auto it = std::find_if(fields.begin(), fields.end(), [&](const RecordField<R>& f) { return f.name == key; });
        if (it == fields.end()) {
            std::vector<std::string> names;
            for (const auto& f : fields) names.push_back(f.name);
            c.error(p + "/" + key, "no field " + Json(key).dump() + " here (fields: " + recordFieldNames(names) + ")");
            continue;
        }
        it->load(record, value, c, p + "/" + key);
    }
}

template <typename R> Json saveRecord(const std::vector<RecordField<R>>& fields, const R& record, SaveContext& s) {
    Json out = Json::object();
    for (const auto& f : fields) out[f.name] = f.save(record, s);
    return out;
}

template <typename R> Json recordSchema(const std::vector<RecordField<R>>& fields) {
    Json properties = Json::object();
    for (const auto& f : fields) properties[f.name] = f.schema();
    return {{"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
}

// ---- registration ----------------------------------------------------------------------

template <typename T> class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    template <typename V, typename Owner> ClassBuilder& field(std::string name, V Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        using Tr = field::Traits<V>;
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = field::typeNameOf<V>();
        f.isList = field::IsVector<V>::value;
        f.load = [member](Component& c, const Json& j, LoadContext& ctx, const std::string& p) {
            Tr::load(static_cast<T&>(c).*member, j, ctx, p);
        };
        f.save = [member](const Component& c, SaveContext& s) { return Tr::save(static_cast<const T&>(c).*member, s); };
        f.schema = [] { return Tr::schema(); };
        f.size = [member](const Component& c) -> int {
            const auto& value = static_cast<const T&>(c).*member;
            if constexpr (field::IsVector<V>::value) return static_cast<int>(value.size());
            else return (void)value, -1;
        };
        if constexpr (field::IsVector<V>::value) {
            using E = typename V::value_type;
            f.resize = [member](Component& c, std::size_t n) { (static_cast<T&>(c).*member).resize(n); };
            f.loadEntry = [member](Component& c, std::size_t i, const Json& j, LoadContext& ctx, const std::string& p) {
                auto& value = static_cast<T&>(c).*member;
                if (i < value.size()) field::Traits<E>::load(value[i], j, ctx, p);
            };
        }
        f.setScalar = [member](Component& c, int index, const ScalarValue& s) -> bool {
            auto& value = static_cast<T&>(c).*member;
            if constexpr (field::IsVector<V>::value) {
                using E = typename V::value_type;
                if constexpr (field::Traits<E>::scalar) {
                    if (index < 0 || static_cast<std::size_t>(index) >= value.size()) return false;
                    E e = value[static_cast<std::size_t>(index)];
                    if (!field::Traits<E>::fromScalar(e, s)) return false;
                    value[static_cast<std::size_t>(index)] = e;
                    return true;
                }
            } else if constexpr (Tr::scalar) {
                if (index >= 0) return false;
                return Tr::fromScalar(value, s);
            }
            return false;
        };
        f.getScalar = [member](const Component& c, int index) -> std::optional<ScalarValue> {
            const auto& value = static_cast<const T&>(c).*member;
            if constexpr (field::IsVector<V>::value) {
                using E = typename V::value_type;
                if constexpr (field::Traits<E>::scalar) {
                    if (index < 0 || static_cast<std::size_t>(index) >= value.size()) return std::nullopt;
                    return field::Traits<E>::toScalar(value[static_cast<std::size_t>(index)]);
                }
            } else if constexpr (Tr::scalar) {
                if (index < 0) return Tr::toScalar(value);
            }
            return std::nullopt;
        };
        f.getRef = [member](const Component& c, int index) -> Object* {
            const auto& value = static_cast<const T&>(c).*member;
            if constexpr (field::IsVector<V>::value) {
                using E = typename V::value_type;
                if constexpr (field::hasAsRef<E>()) {
                    if (index < 0 || static_cast<std::size_t>(index) >= value.size()) return nullptr;
                    return field::Traits<E>::asRef(value[static_cast<std::size_t>(index)]);
                }
            } else if constexpr (field::hasAsRef<V>()) {
                if (index < 0) return field::Traits<V>::asRef(value);
            }
            return nullptr;
        };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A field that is a plain record of fields, written as a nested object.
    template <typename R, typename Owner, typename Describe>
    ClassBuilder& record(std::string name, R Owner::*member, Describe describe) {
        static_assert(std::is_base_of_v<Owner, T>);
        auto fields = std::make_shared<std::vector<RecordField<R>>>();
        RecordBuilder<R> builder(*fields);
        describe(builder);
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = "record";
        f.load = [member, fields](Component& c, const Json& j, LoadContext& ctx, const std::string& p) {
            loadRecord(*fields, static_cast<T&>(c).*member, j, ctx, p);
        };
        f.save = [member, fields](const Component& c, SaveContext& s) {
            return saveRecord(*fields, static_cast<const T&>(c).*member, s);
        };
        f.schema = [fields] { return recordSchema(*fields); };
        f.size = [](const Component&) { return -1; };
        f.setScalar = [](Component&, int, const ScalarValue&) { return false; };
        f.getScalar = [](const Component&, int) -> std::optional<ScalarValue> { return std::nullopt; };
        f.getRef = [](const Component&, int) -> Object* { return nullptr; };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A content check of this class: `check(const T&, CheckContext&)` reports what is wrong.
    template <typename Check> ClassBuilder& check(Check rule) {
        info_.checks.push_back([rule](const Component& c, CheckContext& ctx) { rule(static_cast<const T&>(c), ctx); });
        return *this;
    }

    template <typename Owner> ClassBuilder& op(std::string name, void (Owner::*fn)()) {
        static_assert(std::is_base_of_v<Owner, T>);
        info_.ops.push_back({std::move(name), ArgKind::None, [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    template <typename Owner, typename A> ClassBuilder& op(std::string name, void (Owner::*fn)(A)) {
        static_assert(std::is_base_of_v<Owner, T>);
        using Plain = std::remove_cvref_t<A>;
        constexpr ArgKind kind = std::is_same_v<Plain, int>           ? ArgKind::Int
                                 : std::is_same_v<Plain, float>       ? ArgKind::Float
                                 : std::is_same_v<Plain, bool>        ? ArgKind::Bool
                                 : std::is_same_v<Plain, std::string> ? ArgKind::Text
                                                                      : ArgKind::None;
        static_assert(kind != ArgKind::None, "an operation takes nothing, or an int, float, bool or std::string");
        info_.ops.push_back({std::move(name), kind, [fn](Component& c, const Arg& a) {
                                 if (auto* v = std::get_if<Plain>(&a)) (static_cast<T&>(c).*fn)(*v);
                             }});
        return *this;
    }

private:
    ClassInfo& info_;
};

bool registerClassInfo(std::unique_ptr<ClassInfo> info);

template <typename T, typename Describe> bool registerClass(std::string name, Describe describe) {
    auto info = std::make_unique<ClassInfo>();
    info->name = std::move(name);
    info->type = typeid(T);
    info->hooks = hookMaskOf<T>();
    info->create = [] { return std::make_unique<T>(); };
    ClassBuilder<T> builder(*info);
    describe(builder);
    return registerClassInfo(std::move(info));
}

}  // namespace cb
