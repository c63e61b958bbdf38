#!/usr/bin/env bash
# Builds the game and plays it from the start-up scene.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > build.configure.log || { cat build.configure.log; exit 1; }
cmake --build build -j "$(nproc)" --target cellblock
exec build/app/cellblock play "$@"
