#pragma once
// The `cellblock` program's commands other than `run`.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace cb {

struct PlayOptions {
    std::optional<std::filesystem::path> prefs;  // the player's store when not given
    double seconds = 10;                          // how long a headless session lasts
    double fps = 60;
    std::uint64_t seed = 0;
};

// Plays from the start-up scene, headless, logging what happens, until the time is up or the
// game quits.
int playHeadless(const PlayOptions& options);
// Checks every scene, template and resource; prints each problem; non-zero when any.
int validateContent(std::FILE* out = stdout);
// Prints the JSON Schema of scene files.
int printSchema(std::FILE* out = stdout);
// Both: non-zero as well when what they print cannot be written (a full disk), said on stderr.
// Writes every content file (or the files named, relative to the working folder) in the one
// layout. With `check`, writes nothing and names the files not in it; non-zero when any, or
// when a file cannot be read.
int formatContentFiles(bool check, const std::vector<std::string>& files);

}  // namespace cb
