#pragma once
// Internal invariants of the engine: conditions that hold unless the engine itself is wrong.
//
// - `CB_ASSERT(condition)` checks in debug builds and in the sanitizer and fuzz build
//   (CELLBLOCK_ASSERTIONS), where a broken invariant should stop the run at the line that found
//   it rather than surface later as memory damage. Elsewhere it compiles to nothing and its
//   condition is never evaluated, so it must have no side effects.
// - Not for what content, scripts or the player can cause: those log and carry on (checked
//   access), whatever the build.

#if !defined(NDEBUG) || defined(CELLBLOCK_ASSERTIONS)
#define CB_ASSERTIONS_ON 1
#define CB_ASSERT(condition) \
    ((condition) ? static_cast<void>(0) : ::cb::assertionFailed(#condition, __FILE__, __LINE__))
#else
#define CB_ASSERTIONS_ON 0
#define CB_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif

namespace cb {

// Prints the broken condition and where it was checked, then aborts.
[[noreturn]] void assertionFailed(const char* condition, const char* file, int line);

}  // namespace cb
