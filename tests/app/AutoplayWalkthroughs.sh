#!/usr/bin/env bash
# The autoplay over the shipped walkthroughs, twice with the same seed: both must win every level
# and write the same trace, byte for byte. Until every level has its walkthrough the run cannot
# finish, so it is skipped (exit 77, CTest's skip code here), naming the files still missing.
set -uo pipefail
program=$1
folder=$2
missing=()
for level in $(seq -f %02g 0 20); do [[ -f "$folder/story-$level.cbs" ]] || missing+=("story-$level.cbs"); done
for level in $(seq 0 9); do [[ -f "$folder/escape-$level.cbs" ]] || missing+=("escape-$level.cbs"); done
if (( ${#missing[@]} > 0 )); then
  echo "skipped: ${#missing[@]} of 31 walkthroughs are missing in $folder: ${missing[*]}"
  exit 77
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
"$program" autoplay --seed 7 --walkthroughs "$folder" --trace "$scratch/first.jsonl" || exit 1
"$program" autoplay --seed 7 --walkthroughs "$folder" --trace "$scratch/second.jsonl" > /dev/null || exit 1
if ! cmp "$scratch/first.jsonl" "$scratch/second.jsonl"; then
  echo "two autoplays with the same seed wrote different traces"
  diff "$scratch/first.jsonl" "$scratch/second.jsonl" | head -20
  exit 1
fi
echo "two autoplays with the same seed wrote the same trace ($(wc -l < "$scratch/first.jsonl") lines)"
