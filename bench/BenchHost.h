#pragma once
// The real content for a benchmark, or null with the benchmark marked skipped and why.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/content/ContentLibrary.h"

namespace cb {

inline std::unique_ptr<ContentLibrary> openBenchContent(benchmark::State& state) {
    ContentErrors errors;
    auto library = ContentLibrary::open(ContentLibrary::defaultRoot(), errors);
    if (!library) state.SkipWithError(errors.str().c_str());
    return library;
}

}  // namespace cb
