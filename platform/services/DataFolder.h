#pragma once
// The game's data folder, where saved progress and analytics live.
//
// - $XDG_DATA_HOME/cellblock when XDG_DATA_HOME is an absolute path (a relative one is ignored,
//   as the XDG rules say), else $HOME/.local/share/cellblock when HOME is an absolute path.
// - Otherwise there is none, and nothing is guessed: the working folder would scatter a player's
//   data wherever the game was started, and a shared temporary folder would let anyone read or
//   replace it. Callers ask for an explicit path instead (`kNoDataFolder` says what to set).

#include <filesystem>
#include <optional>

namespace cb {

std::optional<std::filesystem::path> dataFolder();

inline constexpr const char* kNoDataFolder =
    "there is no data folder: neither XDG_DATA_HOME nor HOME is set to an absolute path";

}  // namespace cb
