#!/usr/bin/env bash
# Builds the libFuzzer targets in the sanitizer build (clang, see scripts/test.sh --sanitize) and
# runs each for a bounded time (seconds per target, default 30) from a corpus seeded with the real
# content. A crash stops with its input saved under build-asan/fuzz-artifacts/; copy it into
# tests/fuzz/regressions/TARGET/ once fixed, where every test run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
seconds=${1:-30}
targets=(fuzz_scene_loader fuzz_animation_graph fuzz_build_list fuzz_scenario_script fuzz_content_format)
CC=clang CXX=clang++ cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Release \
  "-DCMAKE_CXX_FLAGS_RELEASE=-O1 -g1 -DNDEBUG" -DCELLBLOCK_WERROR=ON -DCELLBLOCK_SANITIZE=ON -DCELLBLOCK_FUZZ=ON \
  -DCELLBLOCK_BENCH=OFF \
  > build-asan.configure.log || { cat build-asan.configure.log; exit 1; }
cmake --build build-asan -j "${CELLBLOCK_JOBS:-$(nproc)}" --target "${targets[@]}"

seeds_for() {
  case "$1" in
    fuzz_scene_loader) echo content/scenes content/templates tests/fuzz/seeds/fuzz_scene_loader ;;
    fuzz_animation_graph) echo content/anim ;;
    fuzz_build_list) echo content ;;
    fuzz_scenario_script) echo tests/scenarios ;;
    fuzz_content_format) echo content tests/fuzz/seeds/fuzz_content_format ;;
  esac
}

for target in "${targets[@]}"; do
  corpus=build-asan/fuzz-corpus/$target
  artifacts=build-asan/fuzz-artifacts/$target/
  mkdir -p "$corpus" "$artifacts" "tests/fuzz/regressions/$target"
  seeds=()
  if [[ "$target" == fuzz_build_list ]]; then
    cp content/build.json "$corpus/seed-build.json"
  else
    if [[ "$target" == fuzz_scene_loader ]]; then
      # Each real file as an input that replaces it in the real content (FuzzSceneLoader.cpp).
      while IFS= read -r -d '' file; do
        name=${file#content/}
        { printf '// replaces: %s\n' "$name"; cat "$file"; } > "$corpus/real-${name//\//-}"
      done < <(find content/scenes content/templates content/build.json content/resources.json -name '*.json' -print0)
    fi
    for dir in $(seeds_for "$target"); do [[ -e "$dir" ]] && seeds+=("$dir"); done
  fi
  echo "== $target: ${seconds}s"
  log=build-asan/fuzz-$target.log
  ./build-asan/tests/fuzz/$target -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=262144 \
    -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" "tests/fuzz/regressions/$target" "${seeds[@]}" \
    > "$log" 2>&1 || true
  grep -E '^(Done|stat::number_of_executed_units|stat::average_exec_per_sec)' "$log" || true
  # Any saved input (crash, leak, timeout, out of memory) or a run that never got going fails.
  if [[ -n "$(ls -A "$artifacts")" ]] || ! grep -q '^Done ' "$log"; then
    echo "$target did not finish cleanly:"; tail -n 30 "$log"; ls "$artifacts"; exit 1
  fi
done
