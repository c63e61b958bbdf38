// Internal invariant checks: on in debug builds and in the sanitizer build, where a broken one
// stops the run at the line that found it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Assert.h"

namespace cb {
namespace {

TEST(EngineAssertions, ABrokenInvariantStopsTheRunNamingTheCondition) {
#if CB_ASSERTIONS_ON
    EXPECT_DEATH(CB_ASSERT(1 + 1 == 3), "engine invariant broken: 1 \\+ 1 == 3");
#else
    GTEST_SKIP() << "invariant checks are off in this build";
#endif
}

TEST(EngineAssertions, TheSanitizerBuildAlsoChecksTheStandardContainers) {
#if defined(CELLBLOCK_ASSERTIONS)
    std::vector<int> list(2);
    volatile std::size_t past = 2;
    EXPECT_DEATH(static_cast<void>(list[past]), "__n < this->size\\(\\)");
#else
    GTEST_SKIP() << "only the sanitizer build checks the standard containers";
#endif
}

}  // namespace
}  // namespace cb
