#!/usr/bin/env bash
# Builds the game and plays it from the start-up scene. It builds in a folder of its own, so a
# play between two test runs does not make either build start again from nothing.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
launcher=()
if command -v ccache > /dev/null; then
  launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  export CCACHE_BASEDIR="$PWD" CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
fi
cmake -S . -B build-play -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "${launcher[@]}" > build-play.configure.log ||
  { cat build-play.configure.log; exit 1; }
cmake --build build-play -j "$(nproc)" --target cellblock
exec build-play/app/cellblock play "$@"
