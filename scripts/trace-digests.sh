#!/usr/bin/env bash
# Plays every scenario script, every walkthrough and the autoplay (seed 7) with `--trace` into a
# folder and prints one sha256 per trace file. A change of shape must leave this list as it was:
# run it before and after and compare the two lists.
#
#   scripts/trace-digests.sh [BUILD_DIR] [OUT_DIR]     (defaults: build, a fresh temporary folder)
#
# scripts/trace-digests.txt holds the list as the content and the game stand now, the baseline for
# the next change of shape: `diff <(scripts/trace-digests.sh) scripts/trace-digests.txt`.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
out=${2:-$(mktemp -d)}
mkdir -p "$out"
cellblock="$build/app/cellblock"
[[ -x "$cellblock" ]] || cellblock=$(find "$build" -maxdepth 3 -type f -name cellblock -perm -u+x | head -n 1)
[[ -x "$cellblock" ]] || { echo "no cellblock program under $build" >&2; exit 2; }

status=0
run() {  # name, then the arguments of cellblock
  local name=$1
  shift
  local code=0
  "$cellblock" "$@" --trace "$out/$name.jsonl" > "$out/$name.log" 2>&1 || code=$?
  if ((code != 0)); then
    echo "$name: exit status $code (see $out/$name.log)" >&2
    status=1
  fi
}
for script in tests/scenarios/*.cbs; do run "scenario-$(basename "$script" .cbs)" run "$script"; done
for script in content/walkthroughs/*.cbs; do run "walkthrough-$(basename "$script" .cbs)" run "$script"; done
run autoplay-seed-7 autoplay --seed 7

(cd "$out" && sha256sum -- *.jsonl)
exit $status
