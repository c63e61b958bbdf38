#pragma once
// The game as every program starts it, on the real content, for a benchmark; or null with the
// benchmark marked skipped and why.

#include <benchmark/benchmark.h>

#include <memory>

#include "app/GameHost.h"
#include "platform/content/ContentError.h"

namespace cb {

inline std::unique_ptr<GameHost> openBenchHost(benchmark::State& state) {
    GameHostOpening opening = GameHost::open(GameHostSettings{});
    if (!opening.host) state.SkipWithError(opening.contentErrors.str().c_str());
    return std::move(opening.host);
}

}  // namespace cb
