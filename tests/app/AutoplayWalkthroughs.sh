#!/usr/bin/env bash
# One autoplay over the shipped walkthroughs. Until every level has its walkthrough the run cannot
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
exec "$program" autoplay --walkthroughs "$folder"
