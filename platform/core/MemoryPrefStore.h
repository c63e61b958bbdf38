#pragma once
// A preference store that lives in memory only: for tests and for scripted runs that must not
// touch a player's saved progress. Commits are counted so a test can see that frames commit.

#include "platform/core/PrefStore.h"

#include <cstddef>
#include <functional>
#include <map>

namespace cb {

class MemoryPrefStore final : public PrefStore {
public:
    MemoryPrefStore() = default;

    std::optional<PrefValue> find(std::string_view key) const override;
    std::vector<std::pair<std::string, PrefValue>> entries() const override;
    void clear() override;
    void commit() override;
    bool hasUnsavedChanges() const override { return unsaved_; }

    std::size_t commitCount() const { return commits_; }

private:
    void write(std::string_view key, PrefValue value) override;

    std::map<std::string, PrefValue, std::less<>> values_;
    std::size_t commits_ = 0;
    bool unsaved_ = false;
};

}  // namespace cb
