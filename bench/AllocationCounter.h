#pragma once
// Counts heap allocations made through the global operator new of the benchmark program.

#include <cstdint>

namespace cb {
std::uint64_t allocationCount();
}  // namespace cb
