#pragma once
// How the program finds and opens the player's saved progress: one rule for every command.
//
// - No path chosen: the store is the data folder's (SqlitePrefStore::defaultPath). Without a data
//   folder nothing is guessed: the opening is refused with a message asking for `--prefs` or a
//   data folder.
// - A chosen path must name something: an empty one is refused. A chosen path that is the data
//   folder's store is treated as that store; any other is the player's choice, where a file that
//   is not one of the game's stores is refused rather than moved aside (SqlitePrefStore.h has the
//   rules for what a path may name).
// - A refusal touches nothing. An opened store says in one info line where progress is saved.

#include "platform/prefs/SqlitePrefStore.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace cb {

struct OpenedPrefStore {
    std::shared_ptr<SqlitePrefStore> store;  // null when refused
    std::string refusal;                     // a sentence naming the path; the program exits non-zero
};

OpenedPrefStore openPrefStore(const std::optional<std::filesystem::path>& chosen,
                              SqlitePrefStore::Options options = {});

}  // namespace cb
