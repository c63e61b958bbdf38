#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the project is not in the layout .clang-format gives.
set -euo pipefail
cd "$(dirname "$0")/.."
format=$(command -v clang-format-14 || command -v clang-format)
mapfile -t files < <(git ls-files '*.cpp' '*.h' 2>/dev/null || find app bench combat frontend level mission platform tests vehicles -name '*.cpp' -o -name '*.h')
bad=0
for f in "${files[@]}"; do
  if ! "$format" --style=file --dry-run --Werror "$f" > /dev/null 2>&1; then
    echo "$f: not in the project's layout (run: $format -i --style=file $f)"
    bad=1
  fi
done
exit $bad
