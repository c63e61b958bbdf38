#!/usr/bin/env bash
# Takes a picture of every level in play, from its walkthrough as it stands, as FOLDER/LEVEL.png
# (FOLDER is docs/levels unless given): the window's own test plays each level's `win` to the
# moment docs/levels/moments.txt names and draws it, HUD and all, under a virtual display
# (xvfb-run). Uses the test program the build made (build/tests/app/level_pictures_tests, or the
# one LEVEL_PICTURES names). Each level runs in its own process; every level is tried, and the
# script ends non-zero naming each one whose picture failed its checks (the picture is still
# written when it could be drawn).
set -euo pipefail
cd "$(dirname "$0")/.."
folder=${1:-docs/levels}
program=${LEVEL_PICTURES:-build/tests/app/level_pictures_tests}
if [[ ! -x "$program" ]]; then
  echo "level-pictures: expected the test program at $program (build it with scripts/test.sh), got none" >&2
  exit 2
fi
if ! command -v xvfb-run > /dev/null; then
  echo "level-pictures: expected xvfb-run (Debian package xvfb), got none" >&2
  exit 2
fi
mkdir -p "$folder"
folder=$(cd "$folder" && pwd)
levels=()
for i in $(seq 0 20); do levels+=("$(printf 'story_%02d' "$i")"); done
for i in $(seq 0 9); do levels+=("escape_$i"); done
failed=()
for level in "${levels[@]}"; do
  name=${level//_/-}
  if ! said=$(CELLBLOCK_LEVEL_PICTURES="$folder" SDL_AUDIODRIVER=dummy \
      xvfb-run -a -s "-screen 0 1280x720x24" "$program" "--gtest_filter=EveryLevel/LevelPictures.*/$level" 2>&1); then
    echo "$said" | grep -v '^\[warning\]' >&2
    failed+=("$name")
  fi
  # What was judged: the moment, the colours and edges, the camera and where the player stood.
  echo "$said" | grep "^$name: " || true
  if [[ ! -s "$folder/$name.png" ]]; then
    echo "level-pictures: $name: no picture written" >&2
    failed+=("$name")
  fi
done
# The atlas beside the pictures: each level's picture, its map (scripts/level-maps.sh) and its
# objective, the level's storyOfLevel text as its level file gives it.
objective() {
  local campaign=$1 index=$2 file
  for file in content/scenes/"$campaign"/*.json; do
    if text=$(grep -o "\"storyOfLevel\[$index\]\": *\"[^\"]*\"" "$file" | head -n 1) && [[ -n "$text" ]]; then
      echo "${text#*: \"}" | sed 's/"$//; s/|/\\|/g'
      return
    fi
  done
  echo "(no objective found in content/scenes/$campaign)"
}
{
  echo "# Levels"
  echo
  echo "Each level in play, as the window draws it at a moment of its walkthrough (the moments are in"
  echo "[moments.txt](moments.txt)), beside its map with the way the walkthrough went. Written by"
  echo "\`scripts/level-pictures.sh\` and \`scripts/level-maps.sh\`."
  echo
  echo "| Level | In play | Map | Objective |"
  echo "| --- | --- | --- | --- |"
  for level in "${levels[@]}"; do
    name=${level//_/-}
    case $name in
      story-*) text=$(objective story "$((10#${name#story-}))") ;;
      escape-*) text=$(objective escape "${name#escape-}") ;;
    esac
    echo "| $name | ![$name]($name.png) | ![$name map]($name-map.png) | $text |"
  done
} > "$folder/README.md"
if (( ${#failed[@]} )); then
  echo "level-pictures: failed: ${failed[*]}" >&2
  exit 1
fi
echo "level-pictures: ${#levels[@]} pictures in $folder"
