#!/usr/bin/env bash
# Builds everything and runs every test: unit tests, scenario scripts, the crash-safety program
# and the fuzz regressions. `--sanitize` does the same in a clang build with AddressSanitizer and
# UndefinedBehaviorSanitizer (the build the fuzz targets come from too).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh

build=build
options=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" -DCELLBLOCK_WERROR=ON)
if [[ "${1:-}" == "--sanitize" ]]; then
  build=build-asan
  export CC=clang CXX=clang++
  options=(-DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g1 -DNDEBUG" -DCELLBLOCK_WERROR=ON
           -DCELLBLOCK_SANITIZE=ON -DCELLBLOCK_FUZZ=ON -DCELLBLOCK_BENCH=OFF)
  export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
fi
if command -v ccache > /dev/null; then
  # A compiler cache keyed on paths below the checkout, so clones and work trees share it.
  options+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD" CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
jobs=${CELLBLOCK_JOBS:-$(nproc)}
cmake -S . -B "$build" -G Ninja "${options[@]}" > "$build.configure.log" || { cat "$build.configure.log"; exit 1; }
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
