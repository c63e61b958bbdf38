#!/usr/bin/env bash
# Draws every level's map, with the way its walkthrough went, as FOLDER/LEVEL-map.png (FOLDER is
# docs/levels unless given). Uses the program the build made (build/app/cellblock, or the one
# CELLBLOCK names). Stops with a non-zero status, naming each level whose map could not be drawn
# and saying why.
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-docs/levels}
program=${CELLBLOCK:-build/app/cellblock}
if [[ ! -x "$program" ]]; then
  echo "level-maps: expected the program at $program (build it with scripts/test.sh), got none" >&2
  exit 2
fi
mkdir -p "$folder"
levels=()
for i in $(seq 0 20); do levels+=("$(printf 'story-%02d' "$i")"); done
for i in $(seq 0 9); do levels+=("escape-$i"); done
failed=0
for level in "${levels[@]}"; do
  picture="$folder/$level-map.png"
  # The game's own warnings (a fighter's fist meeting a player without the kit's health) are
  # shown only when the map fails.
  if ! said=$("$program" map "$level" --walkthrough --png "$picture" 2>&1 > /dev/null); then
    echo "level-maps: $level: no map" >&2
    echo "$said" >&2
    failed=1
  elif [[ "$(head -c 4 "$picture" | tail -c 3)" != "PNG" ]]; then
    echo "level-maps: $level: $picture is not a PNG" >&2
    failed=1
  fi
done
if (( failed )); then exit 1; fi
echo "level-maps: ${#levels[@]} maps in $folder"
