#pragma once
// Internal invariants of the engine: conditions that hold unless the engine itself is wrong.
//
// - `CB_ASSERT(condition)` checks in debug builds and in the sanitizer and fuzz build
//   (CELLBLOCK_ASSERTIONS), where a broken invariant should stop the run at the line that found
//   it rather than surface later as memory damage. Elsewhere it compiles to nothing and its
//   condition is never evaluated, so it must have no side effects.
// - `CB_ASSERT_MSG(condition, message)` is the same check for a rule of the engine contract that
//   game code broke (a hook asking for what the contract refuses): `message` (a string, made
//   only when the check fails) names the hook and the rule. The caller logs the same message and
//   refuses the request, so that a build without the checks carries on safely.
// - Not for what content, scripts or the player can cause: those log and carry on (checked
//   access), whatever the build.

#if !defined(NDEBUG) || defined(CELLBLOCK_ASSERTIONS)
#define CB_ASSERTIONS_ON 1
#define CB_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::cb::assertionFailed(#condition, __FILE__, __LINE__))
#define CB_ASSERT_MSG(condition, message) \
    ((condition) ? static_cast<void>(0) : ::cb::contractBroken(#condition, __FILE__, __LINE__, (message)))
#else
#define CB_ASSERTIONS_ON 0
#define CB_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#define CB_ASSERT_MSG(condition, message) static_cast<void>(sizeof(!(condition)))
#endif

#include <string>

namespace cb {

// Prints the broken condition and where it was checked, then aborts.
[[noreturn]] void assertionFailed(const char* condition, const char* file, int line);
// Prints the rule broken and where it was checked, then aborts.
[[noreturn]] void contractBroken(const char* condition, const char* file, int line, const std::string& message);

}  // namespace cb
