#!/usr/bin/env bash
# The autoplay over the shipped walkthroughs, twice with the same seed: both must win every level
# and write the same trace, byte for byte; and both ends of the accepted frame rates must win every
# level too. Until every level has its walkthrough the run cannot finish, so it is skipped (exit
# 77, CTest's skip code here), naming the files still missing.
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
# The ends of the accepted frame rates: every level is won at the lowest and at the highest.
for fps in 10 1000; do
  "$program" autoplay --fps "$fps" --walkthroughs "$folder" > "$scratch/fps.out" 2> "$scratch/fps.err" || {
    echo "autoplay --fps $fps did not win every level:"
    tail -5 "$scratch/fps.err"
    tail -2 "$scratch/fps.out"
    exit 1
  }
  echo "autoplay --fps $fps: $(grep 'levels won' "$scratch/fps.out")"
done
