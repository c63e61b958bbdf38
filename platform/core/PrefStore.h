#pragma once
// The preference store: typed int and float values under string keys, kept across runs.
//
// - Every read takes the caller's default, returned when the key is absent. A key stored with the
//   other type also reads as the default: "sound" written as a float is not an int.
// - Reads see writes at once. A write is durable once `commit` has run; the engine calls it at the
//   end of every frame, so a write is saved by the end of the frame that made it. A store never
//   drops a write between commits: what a failed commit could not save stays pending.
// - Reading an existing key allocates nothing; writing a new key allocates its name.
// - A write of NaN is refused with a log line (it could never compare equal to itself again).
// - Keys are any text, compared byte for byte. Nothing deletes a key except `clear`, which only
//   test scripts use.
// - Main thread only.

#include "platform/core/PrefValue.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cb {

class PrefStore {
public:
    virtual ~PrefStore() = default;

    int getInt(std::string_view key, int defaultValue = 0) const {
        const auto value = find(key);
        return value ? value->intValue().value_or(defaultValue) : defaultValue;
    }
    float getFloat(std::string_view key, float defaultValue = 0.0f) const {
        const auto value = find(key);
        return value ? value->floatValue().value_or(defaultValue) : defaultValue;
    }
    bool hasKey(std::string_view key) const { return find(key).has_value(); }

    void setInt(std::string_view key, int value) { set(key, PrefValue(value)); }
    void setFloat(std::string_view key, float value) { set(key, PrefValue(value)); }
    // Stores the value under the key, replacing what was there, whatever its type.
    void set(std::string_view key, PrefValue value);

    // The stored value of either type, or nothing when the key is absent.
    virtual std::optional<PrefValue> find(std::string_view key) const = 0;
    // Every key and value, ordered by key (for traces and checks, not for frames).
    virtual std::vector<std::pair<std::string, PrefValue>> entries() const = 0;
    // Removes every key; durable at the next commit like any write.
    virtual void clear() = 0;
    // Makes every write so far durable, in one step: after a crash the store holds all of them or
    // (if the commit did not finish) none. Cheap when nothing changed.
    virtual void commit() = 0;
    // True while some write has not been made durable (before a commit, or after a failed one).
    virtual bool hasUnsavedChanges() const = 0;

protected:
    PrefStore() = default;

private:
    virtual void write(std::string_view key, PrefValue value) = 0;
};

}  // namespace cb
