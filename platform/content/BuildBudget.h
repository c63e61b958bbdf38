#pragma once
// What one build may make in all, counted in bytes of what it makes. The objects, repeats and
// included bytes each have their own bound (ContentLimits.h), but small files still multiply
// through what every entry costs: a thousand components each listing the forty thousand
// children of one object, each declaring ten thousand entries, a large template instanced by a
// repeat, a long text repeated in one field. So every object, component, list entry, JSON value
// and byte of text that a build makes (template copies, repeat copies, "REF/*" lists, declared
// sizes, field values) is charged to one budget, before it is made, and the build is refused
// where the budget runs out, with its location, instead of running out of memory.
//
// - The costs are rough sizes in memory, on the high side: enough to bound the build, far above
//   what the game's scenes spend (the largest, the story, uses 3 percent of it).
// - Once spent, every later charge is refused too; the first refusal is the one reported.

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace cb::content {

class BuildBudget {
public:
    static constexpr std::uintmax_t kBytes = 64u << 20;
    static constexpr std::uintmax_t kObjectBytes = 1024;    // an object: its transform, name, children
    static constexpr std::uintmax_t kComponentBytes = 256;  // a component and its fields
    static constexpr std::uintmax_t kEntryBytes = 64;       // a list entry, or a JSON value, besides its text

    // Takes `bytes`; false, taking nothing, when they do not fit in what is left (and ever after).
    bool spend(std::uintmax_t bytes) {
        if (exhausted_ || bytes > kBytes - used_) {
            exhausted_ = true;
            return false;
        }
        used_ += bytes;
        return true;
    }
    // `count` entries of `bytes` each, without overflowing the product.
    bool spendEach(std::uintmax_t count, std::uintmax_t bytes) {
        if (bytes != 0 && count > (kBytes - used_) / bytes) return spend(kBytes + 1);
        return spend(count * bytes);
    }
    // What a copy of `value` holds: an entry for each value in it, and its keys and texts.
    bool spendOn(const nlohmann::json& value) {
        std::vector<const nlohmann::json*> pending{&value};
        while (!pending.empty()) {
            const nlohmann::json& v = *pending.back();
            pending.pop_back();
            if (!spend(kEntryBytes + (v.is_string() ? v.get_ref<const std::string&>().size() : 0))) return false;
            if (v.is_object()) {
                for (auto it = v.begin(); it != v.end(); ++it) {
                    if (!spend(it.key().size())) return false;
                    pending.push_back(&it.value());
                }
            } else if (v.is_array()) {
                for (const auto& entry : v) pending.push_back(&entry);
            }
        }
        return true;
    }
    bool exhausted() const { return exhausted_; }
    std::uintmax_t used() const { return used_; }
    // True once: the first time it is asked after the budget ran out. The refusal is reported
    // where that happened, and the charges refused after it say nothing more.
    bool takeRefusal() {
        if (!exhausted_ || reported_) return false;
        reported_ = true;
        return true;
    }
    static std::string refusal() {
        return "the build makes more than " + std::to_string(kBytes >> 20) +
               " MiB of objects, list entries and texts with this (templates, repeats, includes and \"/*\" lists "
               "counted)";
    }

private:
    std::uintmax_t used_ = 0;
    bool exhausted_ = false;
    bool reported_ = false;
};

}  // namespace cb::content
