#pragma once
// Weak, generational handles to engine objects.
//
// - Every scene object and component registers itself in one process-wide slot table while it
//   lives; a `Ref<T>` holds the slot index and the generation it saw, so a stale handle reads
//   empty instead of dangling, whatever a delayed call, a routine or a static outlived.
// - Reading a handle is an array lookup and a compare; nothing is allocated.
// - Main thread only.

#include <cstdint>
#include <vector>

namespace cb {

struct SlotId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;  // 0 never names a live object
    bool operator==(const SlotId&) const = default;
};

class Object;
class Engine;

class SlotTable {
public:
    static SlotId acquire(Object* object);
    static void release(SlotId id);
    static Object* lookup(SlotId id) {
        auto& slots = table().slots_;
        if (id.generation == 0 || id.index >= slots.size()) return nullptr;
        const Slot& slot = slots[id.index];
        return slot.generation == id.generation ? slot.object : nullptr;
    }
    static std::size_t liveCount();

private:
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 0;
    };
    static SlotTable& table();
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
};

// Base of everything a handle can name.
class Object {
public:
    Object() : id_(SlotTable::acquire(this)) {}
    virtual ~Object() { SlotTable::release(id_); }
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    SlotId id() const { return id_; }

private:
    // The engine may let go of the slot before the object goes, so that handles read empty at
    // once while it keeps the memory a little longer (see Engine::addComponent).
    friend class Engine;
    void releaseSlot() { SlotTable::release(id_); }

    SlotId id_;
};

template <typename T> class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : id_(object ? static_cast<const Object*>(object)->id() : SlotId{}) {}

    T* get() const { return static_cast<T*>(SlotTable::lookup(id_)); }
    T* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& other) const { return id_ == other.id_; }
    void reset() { id_ = {}; }
    SlotId id() const { return id_; }

private:
    // The engine may let go of the slot before the object goes, so that handles read empty at
    // once while it keeps the memory a little longer (see Engine::addComponent).
    friend class Engine;
    void releaseSlot() { SlotTable::release(id_); }

    SlotId id_;
};

}  // namespace cb
