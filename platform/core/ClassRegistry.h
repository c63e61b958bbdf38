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
// - Field types: int, an enum (as its integer), float, bool, std::string, Vec2, Vec3, Color,
//   Ref<SceneObject>, Ref<C> for a component class C, TemplateRef, ResourceRef, SceneName,
//   BindingList, and std::vector of any of these.
// - A field type of one's own (a held value) gets a `field::Traits` specialisation like
//   those below, declared beside the type and defined in its .cpp file: this header and every
//   registration compile without the JSON header, which would otherwise cost each of them more
//   than the rest of what they include.
// - A field that is a plain record of fields: c.record("Panels", &C::Panels, [](auto& r) {
//   r.field("Map", &Panels::Map); }), written in content as a nested object (records nest).
// - A content check: c.check([](const C& c, cb::CheckContext& ctx) { ... ctx.problem(...); }),
//   run by `cellblock validate` on every component of the class it builds; c.checkBinding(...)
//   the same for every binding that calls one of the class's operations.
// - Operations take nothing, or one int, float, bool or std::string argument.
// - Registering a name twice is a programming error, reported on stderr at start-up.
// - A base class that several registered classes share registers its fields, operations and
//   checks once, and each derived class names it (first, so its fields come first):
//     const BaseClass<MissionDirector>& MissionDirector::registeredBase() {
//         static const auto base = describeBase<MissionDirector>("MissionDirector", [](auto& c) {...});
//         return base;
//     }
//     registerClass<Story>("Story", [](auto& c) { c.base(MissionDirector::registeredBase()); ... });
//   The derived class then holds the base's names as its own: the loader, the validator, the
//   scenario runner and the schema see no difference. A base is not a class of its own there.
// - `info.fieldOf(&C::member)` finds a field by its member (the name of what a message is about).

#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <variant>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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

// A pointer to a member (a field or an operation), kept without its type. Only the function
// stored beside it, instantiated for that type, reads it back. Registering a field or an
// operation then makes no code of its own: the work is shared by every member of the same type.
class MemberSlot {
public:
    template <typename M> static MemberSlot of(M member) {
        static_assert(std::is_member_pointer_v<M> && sizeof(M) <= kSize);
        MemberSlot slot;
        std::memcpy(slot.bytes_, &member, sizeof(M));
        return slot;
    }
    template <typename M> M as() const {
        M member;
        std::memcpy(&member, bytes_, sizeof(M));
        return member;
    }
    bool operator==(const MemberSlot& other) const { return std::memcmp(bytes_, other.bytes_, kSize) == 0; }

private:
    static constexpr std::size_t kSize = 2 * sizeof(void*);  // a member function pointer
    unsigned char bytes_[kSize] = {};
};

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    // Runs the operation with an argument already converted to `arg` (see convertArg).
    void call(Component& c, const Arg& a) const { invoke(c, member, a); }

    void (*invoke)(Component&, const MemberSlot&, const Arg&) = nullptr;
    MemberSlot member;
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

// What one value type does, whichever class holds it: one table per type (field::OpsOf).
struct ValueOps {
    void (*load)(void* value, const Json& j, LoadContext& c, const std::string& pointer);
    void (*save)(const void* value, SaveContext& s, Json& out);
    void (*schema)(Json& out);
    // Null for a type that is not a scalar, or not a reference.
    bool (*fromScalar)(void* value, const ScalarValue& s);
    std::optional<ScalarValue> (*toScalar)(const void* value);
    Object* (*asRef)(const void* value);
};

// A list field: its entries' type, and how the list itself is reached.
struct ListOps {
    const ValueOps* entry;
    std::size_t (*size)(const void* list);
    void (*reset)(void* list, std::size_t size);   // to `size` default entries
    void (*resize)(void* list, std::size_t size);  // keeping the entries it has
    void* (*at)(void* list, std::size_t index);
};

struct FieldInfo {
    std::string name;
    std::string typeName;  // for messages and the schema
    bool isList = false;

    void load(Component& c, const Json& j, LoadContext& ctx, const std::string& pointer) const;
    Json save(const Component& c, SaveContext& s) const;
    Json schema() const;
    // Scripts: index -1 is the field itself, 0.. an entry of a list field.
    bool setScalar(Component& c, int index, const ScalarValue& s) const;
    std::optional<ScalarValue> getScalar(const Component& c, int index) const;
    Object* getRef(const Component& c, int index) const;
    int size(const Component& c) const;  // -1 for a field that is not a list
    // List fields only: entries filled one at a time by index, the rest left at their defaults.
    void resize(Component& c, std::size_t count) const;
    void loadEntry(Component& c, std::size_t index, const Json& j, LoadContext& ctx, const std::string& pointer) const;

    // Filled in by ClassBuilder: the value's type (`list` for a list field, else `value`), and
    // where the value sits in a component of the class.
    const ValueOps* value = nullptr;
    const ListOps* list = nullptr;
    void* (*locate)(Component&, const MemberSlot&) = nullptr;
    MemberSlot member;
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
    // Rules on a binding anywhere in content that calls one of this class's operations (its
    // argument names something the target must have); reported at the binding, as `where`.
    std::vector<std::function<void(const Component&, const Binding&, const std::string& where, CheckContext&)>>
        bindingChecks;

    // The registered base class whose fields, operations and checks this class took in; null
    // when it names none.
    const ClassInfo* base = nullptr;

    const FieldInfo* field(std::string_view fieldName) const;
    const OpInfo* op(std::string_view opName) const;
    // The field registered for `member` (declared in the class or in its base), or null.
    template <typename V, typename Owner> const FieldInfo* fieldOf(V Owner::*member) const;

    static const ClassInfo* find(std::type_index type);
    static const ClassInfo* find(std::string_view name);
    static std::vector<const ClassInfo*> all();  // sorted by name
};

// ---- field value traits ----------------------------------------------------------------
//
// One `Traits<V>` per field type. Reading and writing JSON happens out of line (in the layer's
// .cpp files), so that a class registration, and every header that names these types, compiles
// without the JSON header: `load` reads a value, `save` writes it into `out`, `schema` describes
// it into `out`. Scalar types also convert to and from a script's `ScalarValue`.

namespace field {

bool fail(LoadContext& ctx, const std::string& pointer, const char* expected, const Json& got);
// Reads an integer into `v`; false (reported) when the value is not one.
bool loadEnumValue(int& v, const Json& j, LoadContext& c, const std::string& p);

template <typename T, typename = void> struct Traits;

template <> struct Traits<int> {
    static constexpr bool scalar = true;
    static constexpr const char* name = "int";
    static void load(int& v, const Json& j, LoadContext& c, const std::string& p);
    static void save(const int& v, SaveContext& s, Json& out);
    static void schema(Json& out);
    static bool fromScalar(int& v, const ScalarValue& s) {
        if (auto* i = std::get_if<int>(&s)) return v = *i, true;
        return false;
    }
    static std::optional<ScalarValue> toScalar(const int& v) { return v; }
};

template <> struct Traits<float> {
    static constexpr bool scalar = true;
    static constexpr const char* name = "float";
    static void load(float& v, const Json& j, LoadContext& c, const std::string& p);
    static void save(const float& v, SaveContext& s, Json& out);
    static void schema(Json& out);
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
    static void load(bool& v, const Json& j, LoadContext& c, const std::string& p);
    static void save(const bool& v, SaveContext& s, Json& out);
    static void schema(Json& out);
    static bool fromScalar(bool& v, const ScalarValue& s) {
        if (auto* b = std::get_if<bool>(&s)) return v = *b, true;
        return false;
    }
    static std::optional<ScalarValue> toScalar(const bool& v) { return v; }
};

template <> struct Traits<std::string> {
    static constexpr bool scalar = true;
    static constexpr const char* name = "text";
    static void load(std::string& v, const Json& j, LoadContext& c, const std::string& p);
    static void save(const std::string& v, SaveContext& s, Json& out);
    static void schema(Json& out);
    static bool fromScalar(std::string& v, const ScalarValue& s) {
        if (auto* t = std::get_if<std::string>(&s)) return v = *t, true;
        return false;
    }
    static std::optional<ScalarValue> toScalar(const std::string& v) { return v; }
};

template <> struct Traits<Vec2> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "vec2";
    static void load(Vec2& v, const Json& j, LoadContext& c, const std::string& p);
    static void save(const Vec2& v, SaveContext& s, Json& out);
    static void schema(Json& out);
};

template <> struct Traits<Vec3> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "vec3";
    static void load(Vec3& v, const Json& j, LoadContext& c, const std::string& p);
    static void save(const Vec3& v, SaveContext& s, Json& out);
    static void schema(Json& out);
};

template <> struct Traits<Color> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "colour";
    static void load(Color& v, const Json& j, LoadContext& c, const std::string& p);
    static void save(const Color& v, SaveContext& s, Json& out);
    static void schema(Json& out);
};

template <> struct Traits<TemplateRef> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "template";
    static void load(TemplateRef& v, const Json& j, LoadContext& c, const std::string& p);
    static void save(const TemplateRef& v, SaveContext& s, Json& out);
    static void schema(Json& out);
};

template <> struct Traits<ResourceRef> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "resource";
    static void load(ResourceRef& v, const Json& j, LoadContext& c, const std::string& p);
    static void save(const ResourceRef& v, SaveContext& s, Json& out);
    static void schema(Json& out);
};

template <> struct Traits<SceneName> {
    static constexpr bool scalar = true;
    static constexpr const char* name = "scene";
    static void load(SceneName& v, const Json& j, LoadContext& c, const std::string& p);
    static void save(const SceneName& v, SaveContext& s, Json& out);
    static void schema(Json& out);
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
    static void save(const Ref<SceneObject>& v, SaveContext& s, Json& out);
    static void schema(Json& out);
    static Object* asRef(const Ref<SceneObject>& v);
};

// The untyped halves of a component reference. Loading gives nothing to change (nullopt) when
// the value was refused, else the component found (null for a null value or a name that
// resolves to nothing, reported).
std::optional<Component*> loadComponentRef(const Json& j, LoadContext& c, const std::string& p,
                                           bool (*accepts)(Component*), std::string_view wanted);
void componentRefSave(const Component* component, SaveContext& s, Json& out);
void componentRefSchema(std::string_view className, Json& out);

template <typename C> struct Traits<Ref<C>, std::enable_if_t<std::is_base_of_v<Component, C>>> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "component";
    static void load(Ref<C>& v, const Json& j, LoadContext& c, const std::string& p) {
        const ClassInfo* info = ClassInfo::find(typeid(C));
        std::optional<Component*> found =
            loadComponentRef(j, c, p, &accepts, info ? std::string_view(info->name) : std::string_view("component"));
        if (found) v = *found ? Ref<C>(dynamic_cast<C*>(*found)) : Ref<C>();
    }
    static void save(const Ref<C>& v, SaveContext& s, Json& out) { componentRefSave(v.get(), s, out); }
    static void schema(Json& out) {
        const ClassInfo* info = ClassInfo::find(typeid(C));
        componentRefSchema(info ? info->name : "component", out);
    }
    static Object* asRef(const Ref<C>& v) { return v.get(); }
    static bool accepts(Component* k) { return dynamic_cast<C*>(k) != nullptr; }
};

template <> struct Traits<BindingList> {
    static constexpr bool scalar = false;
    static constexpr const char* name = "bindings";
    static void load(BindingList& v, const Json& j, LoadContext& c, const std::string& p);
    static void save(const BindingList& v, SaveContext& s, Json& out);
    static void schema(Json& out);
};

// An enum field is written, read and scripted as its integer value.
template <typename E> struct Traits<E, std::enable_if_t<std::is_enum_v<E>>> {
    static_assert(sizeof(E) <= sizeof(int), "an enum field's values fit in an int");
    static constexpr bool scalar = true;
    static constexpr const char* name = "int";
    static void load(E& v, const Json& j, LoadContext& c, const std::string& p) {
        int i = static_cast<int>(v);
        if (loadEnumValue(i, j, c, p)) v = static_cast<E>(i);
    }
    static void save(const E& v, SaveContext& s, Json& out) { Traits<int>::save(static_cast<int>(v), s, out); }
    static void schema(Json& out) { Traits<int>::schema(out); }
    static bool fromScalar(E& v, const ScalarValue& s) {
        if (auto* i = std::get_if<int>(&s)) return v = static_cast<E>(*i), true;
        return false;
    }
    static std::optional<ScalarValue> toScalar(const E& v) { return static_cast<int>(v); }
};

template <typename T> struct IsVector : std::false_type {};
template <typename E> struct IsVector<std::vector<E>> : std::true_type { using Element = E; };

template <typename T> constexpr bool hasAsRef() {
    if constexpr (requires(const T& t) { Traits<T>::asRef(t); }) return true;
    else return false;
}

template <typename T> std::string typeNameOf() {
    if constexpr (IsVector<T>::value) return std::string("list of ") + typeNameOf<typename IsVector<T>::Element>();
    else return Traits<T>::name;
}

template <typename V> struct OpsOf {
    static void load(void* v, const Json& j, LoadContext& c, const std::string& p) {
        Traits<V>::load(*static_cast<V*>(v), j, c, p);
    }
    static void save(const void* v, SaveContext& s, Json& out) { Traits<V>::save(*static_cast<const V*>(v), s, out); }
    static void schema(Json& out) { Traits<V>::schema(out); }
    static bool fromScalar(void* v, const ScalarValue& s) { return Traits<V>::fromScalar(*static_cast<V*>(v), s); }
    static std::optional<ScalarValue> toScalar(const void* v) { return Traits<V>::toScalar(*static_cast<const V*>(v)); }
    static Object* asRef(const void* v) { return Traits<V>::asRef(*static_cast<const V*>(v)); }

    static constexpr ValueOps ops() {
        ValueOps o{&load, &save, &schema, nullptr, nullptr, nullptr};
        if constexpr (Traits<V>::scalar) {
            o.fromScalar = &fromScalar;
            o.toScalar = &toScalar;
        }
        if constexpr (hasAsRef<V>()) o.asRef = &asRef;
        return o;
    }
    static constexpr ValueOps kOps = ops();
};

template <typename E> struct ListOpsOf {
    static std::size_t size(const void* l) { return static_cast<const std::vector<E>*>(l)->size(); }
    static void reset(void* l, std::size_t n) {
        auto& list = *static_cast<std::vector<E>*>(l);
        list.clear();
        list.resize(n);
    }
    static void resize(void* l, std::size_t n) { static_cast<std::vector<E>*>(l)->resize(n); }
    static void* at(void* l, std::size_t i) { return &(*static_cast<std::vector<E>*>(l))[i]; }

    static constexpr ListOps kOps{&OpsOf<E>::kOps, &size, &reset, &resize, &at};
};

// Where a field of type V, declared in Owner, sits in a component of class T.
template <typename T, typename V, typename Owner> void* locate(Component& c, const MemberSlot& slot) {
    return &(static_cast<T&>(c).*slot.as<V Owner::*>());
}

template <typename T, typename Owner> void invokeOp(Component& c, const MemberSlot& slot, const Arg&) {
    (static_cast<T&>(c).*slot.as<void (Owner::*)()>())();
}
template <typename T, typename Owner, typename A>
void invokeOpWith(Component& c, const MemberSlot& slot, const Arg& a) {
    if (auto* v = std::get_if<std::remove_cvref_t<A>>(&a)) (static_cast<T&>(c).*slot.as<void (Owner::*)(A)>())(*v);
}

}  // namespace field

// ---- records ---------------------------------------------------------------------------

// One field of a plain record (a struct of fields held in a component field), reached as a
// component's own fields are: through its type's table and where it sits in the record.
struct RecordSlot {
    std::string name;
    const ValueOps* value = nullptr;  // or, for a list,
    const ListOps* list = nullptr;
    void* (*locate)(void* record, const MemberSlot&) = nullptr;
    MemberSlot member;
};

// A record reads, writes and describes itself by walking its slots, out of line.
void loadRecord(const std::vector<RecordSlot>& slots, void* record, const Json& j, LoadContext& c,
                const std::string& p);
void saveRecord(const std::vector<RecordSlot>& slots, const void* record, SaveContext& s, Json& out);
void recordSchema(const std::vector<RecordSlot>& slots, Json& out);

namespace field {
template <typename R, typename V> void* locateInRecord(void* record, const MemberSlot& slot) {
    return &(static_cast<R*>(record)->*slot.as<V R::*>());
}
}  // namespace field

template <typename R, typename Describe> struct RecordOpsOf;

template <typename R> class RecordBuilder {
public:
    explicit RecordBuilder(std::vector<RecordSlot>& slots) : slots_(slots) {}
    template <typename V> RecordBuilder& field(std::string name, V R::*member) {
        RecordSlot slot = slotFor<V>(std::move(name), member);
        if constexpr (field::IsVector<V>::value) slot.list = &field::ListOpsOf<typename V::value_type>::kOps;
        else slot.value = &field::OpsOf<V>::kOps;
        slots_.push_back(std::move(slot));
        return *this;
    }
    // A record inside this one, written as a nested object.
    template <typename V, typename Describe> RecordBuilder& record(std::string name, V R::*member, Describe describe) {
        RecordSlot slot = slotFor<V>(std::move(name), member);
        slot.value = RecordOpsOf<V, Describe>::describedBy(describe);
        slots_.push_back(std::move(slot));
        return *this;
    }

private:
    template <typename V> static RecordSlot slotFor(std::string name, V R::*member) {
        RecordSlot slot;
        slot.name = std::move(name);
        slot.locate = &field::locateInRecord<R, V>;
        slot.member = MemberSlot::of(member);
        return slot;
    }
    std::vector<RecordSlot>& slots_;
};

// The one table of a record type as one registration describes it (each description is a
// lambda of its own type, so two descriptions of one struct never share a table).
template <typename R, typename Describe> struct RecordOpsOf {
    static inline std::vector<RecordSlot> slots;

    static void load(void* v, const Json& j, LoadContext& c, const std::string& p) { loadRecord(slots, v, j, c, p); }
    static void save(const void* v, SaveContext& s, Json& out) { saveRecord(slots, v, s, out); }
    static void schema(Json& out) { recordSchema(slots, out); }
    static constexpr ValueOps kOps{&load, &save, &schema, nullptr, nullptr, nullptr};

    static const ValueOps* describedBy(Describe& describe) {
        static const bool described = [&] {
            RecordBuilder<R> builder(slots);
            describe(builder);
            return true;
        }();
        (void)described;
        return &kOps;
    }
};

// ---- registration ----------------------------------------------------------------------

// A base class's registration (see describeBase): what a derived class names.
template <typename B> struct BaseClass { ClassInfo info; };

template <typename T> class ClassBuilder {
public:
    explicit ClassBuilder(ClassInfo& info) : info_(info) {}

    // Takes in the fields, operations and checks of base class B, once registered by B.
    template <typename B> ClassBuilder& base(const BaseClass<B>& b) {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
        info_.base = &b.info;
        info_.fields.insert(info_.fields.end(), b.info.fields.begin(), b.info.fields.end());
        info_.ops.insert(info_.ops.end(), b.info.ops.begin(), b.info.ops.end());
        info_.checks.insert(info_.checks.end(), b.info.checks.begin(), b.info.checks.end());
        return *this;
    }

    template <typename V, typename Owner> ClassBuilder& field(std::string name, V Owner::*member) {
        static_assert(std::is_base_of_v<Owner, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = field::typeNameOf<V>();
        f.isList = field::IsVector<V>::value;
        if constexpr (field::IsVector<V>::value) f.list = &field::ListOpsOf<typename V::value_type>::kOps;
        else f.value = &field::OpsOf<V>::kOps;
        f.locate = &field::locate<T, V, Owner>;
        f.member = MemberSlot::of(member);
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A field that is a plain record of fields, written as a nested object.
    template <typename R, typename Owner, typename Describe>
    ClassBuilder& record(std::string name, R Owner::*member, Describe describe) {
        static_assert(std::is_base_of_v<Owner, T>);
        FieldInfo f;
        f.name = std::move(name);
        f.typeName = "record";
        f.value = RecordOpsOf<R, Describe>::describedBy(describe);
        f.locate = &field::locate<T, R, Owner>;
        f.member = MemberSlot::of(member);
        info_.fields.push_back(std::move(f));
        return *this;
    }

    // A content check of this class: `check(const T&, CheckContext&)` reports what is wrong.
    template <typename Check> ClassBuilder& check(Check rule) {
        info_.checks.push_back([rule](const Component& c, CheckContext& ctx) { rule(static_cast<const T&>(c), ctx); });
        return *this;
    }

    // A content check of every binding that calls this class: `rule(const T& target, const
    // Binding&, const std::string& where, CheckContext&)`.
    template <typename Check> ClassBuilder& checkBinding(Check rule) {
        info_.bindingChecks.push_back([rule](const Component& c, const Binding& b, const std::string& where,
                                             CheckContext& ctx) { rule(static_cast<const T&>(c), b, where, ctx); });
        return *this;
    }

    template <typename Owner> ClassBuilder& op(std::string name, void (Owner::*fn)()) {
        static_assert(std::is_base_of_v<Owner, T>);
        addOp(std::move(name), ArgKind::None, &field::invokeOp<T, Owner>, MemberSlot::of(fn));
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
        addOp(std::move(name), kind, &field::invokeOpWith<T, Owner, A>, MemberSlot::of(fn));
        return *this;
    }

private:
    void addOp(std::string name, ArgKind kind, void (*invoke)(Component&, const MemberSlot&, const Arg&),
               MemberSlot member) {
        OpInfo o;
        o.name = std::move(name);
        o.arg = kind;
        o.invoke = invoke;
        o.member = member;
        info_.ops.push_back(std::move(o));
    }

    ClassInfo& info_;
};

bool registerClassInfo(std::unique_ptr<ClassInfo> info);

// A base class's fields, operations and checks, described as a class's are. Its fields reach a
// derived component through the base (`static_cast<B&>`), so one description serves every
// class that names it. It makes nothing and is found by no name: it is a part of its classes.
template <typename B, typename Describe> BaseClass<B> describeBase(std::string name, Describe describe) {
    static_assert(std::is_base_of_v<Component, B>);
    BaseClass<B> b;
    b.info.name = std::move(name);
    b.info.type = typeid(B);
    ClassBuilder<B> builder(b.info);
    describe(builder);
    return b;
}

template <typename V, typename Owner> const FieldInfo* ClassInfo::fieldOf(V Owner::*member) const {
    // Two fields of one class (its base's included) never sit at the same place. A base's member
    // named as the derived class's (`V Derived::*`) is found too: a registered base is the one
    // base its classes derive from, so it sits at their start.
    const MemberSlot slot = MemberSlot::of(member);
    for (const FieldInfo& f : fields)
        if (f.member == slot) return &f;
    return nullptr;
}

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
