#pragma once
// Repetition in content: template parameters ("${name}" in a template, given by an instance's
// "with") and repeat blocks ({"repeat": N or [values], "as": "i", "each": VALUE}) that stand for
// their copies in any list. Both work on the JSON before it is built, so the builder sees plain
// objects and fields; problems come back with the pointer where they were written.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/content/BuildBudget.h"

namespace cb::content {

using Names = std::map<std::string, nlohmann::json, std::less<>>;

struct Problem {
    std::string pointer;
    std::string message;
};
using Problems = std::vector<Problem>;

// The most copies repeat blocks may make in one build, nested blocks multiplying.
inline constexpr std::size_t kMaxRepeatCopies = 100000;
// "${n+k}" counts only from an n from -kMaxCounted to kMaxCounted, by steps k of at most
// kMaxStep, and each step's result must stay in that range: a value outside it is refused before
// any arithmetic, so no count overflows.
inline constexpr std::int64_t kMaxCounted = 1000000000;
inline constexpr std::int64_t kMaxStep = 1000000;

// A copy of `value` with every "${name}", "${name+k}" and "${name-k}" replaced from `names`: a
// text that is one placeholder becomes the value itself (a number stays a number), a
// placeholder inside a longer text is written into it, as is "${name:text}" alone. Names that a repeat block inside binds
// are left for that block. A name neither given nor bound is a problem. What the copy makes is
// charged to `budget`; once it runs out the copy is cut short (check `budget.exhausted()`).
nlohmann::json substitute(const nlohmann::json& value, const Names& names, const std::string& pointer,
                          Problems& problems, BuildBudget& budget);

bool isRepeat(const nlohmann::json& value);

// The copies a repeat block stands for, each with its names replaced. `copies` counts against
// kMaxRepeatCopies across one build, what they make against `budget` (none when it runs out).
std::vector<nlohmann::json> expandRepeat(const nlohmann::json& block, const std::string& pointer, Problems& problems,
                                         std::size_t& copies, BuildBudget& budget);

// A field value with every repeat block in it expanded (a block as the whole value becomes a
// list; a block inside a list is spliced into it).
nlohmann::json expandValue(const nlohmann::json& value, const std::string& pointer, Problems& problems,
                           std::size_t& copies, BuildBudget& budget);
bool containsRepeat(const nlohmann::json& value);

}  // namespace cb::content
