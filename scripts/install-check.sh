#!/usr/bin/env bash
# The program as a player gets it. From the Release build scripts/test.sh leaves in build/ (or the
# build folder given): installs it into a temporary prefix and plays it from there; makes the
# Debian package, lists what it holds and what it depends on, checks that every library the
# program loads comes from a package it depends on, unpacks it into a throwaway root and plays it
# from there too. Each run is `validate` and the whole game by the bot (`autoplay`), from outside
# the source tree, with CELLBLOCK_CONTENT unset and, where the system allows a private mount
# namespace, the source tree's content hidden behind an empty folder.
# shellcheck disable=SC2016  # the `sh -c` lines below read their own arguments, $1 and on
set -euo pipefail
cd "$(dirname "$0")/.."
source_tree=$PWD
build=${1:-build}
if [[ ! -f "$build/CMakeCache.txt" ]]; then
  echo "install-check: no build in $build; scripts/test.sh makes one"
  exit 1
fi
build=$(cd "$build" && pwd)
started=$SECONDS
cmake --build "$build" -j "${CELLBLOCK_JOBS:-$(nproc)}" --target cellblock cellblock_icons > /dev/null
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/hidden"
unset CELLBLOCK_CONTENT

# Runs a command with the source's content out of its reach when a private mount namespace can
# be had (as root, or through a user namespace); otherwise as it is, and says so once.
hide=()
for way in "unshare -m --propagation private" "unshare -rm --propagation private"; do
  # shellcheck disable=SC2086  # a command line of words
  if $way sh -c 'mount --bind "$1" "$1"' sh "$scratch/hidden" 2> /dev/null; then
    read -ra hide <<< "$way"
    break
  fi
done
if ((${#hide[@]})); then
  echo "the source tree's content is hidden from each run (${hide[*]})"
  # Proof that it is: the build tree's own program, which would take it, finds nothing there.
  proof=$(cd "$scratch" && "${hide[@]}" sh -c 'mount --bind "$1" "$2" && exec "$3" validate' sh "$scratch/hidden" \
    "$source_tree/content" "$build/app/cellblock" 2>&1) || true
  if [[ "$proof" != *"the source folder: \"$source_tree/content\": no build.json in it"* ]]; then
    echo "install-check: the source tree's content was not hidden:"$'\n'"$proof"
    exit 1
  fi
else
  echo "no private mount namespace here: the source tree's content stays in place (an installed program never looks there)"
fi
outside() {
  if ((${#hide[@]})); then
    (cd "$scratch" && "${hide[@]}" sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh \
      "$scratch/hidden" "$source_tree/content" "$@")
  else
    (cd "$scratch" && "$@")
  fi
}

# plays PROGRAM CONTENT: the program must find CONTENT beside itself, accept it and win the game.
plays() {
  local program=$1 content=$2
  local version
  version=$(outside "$program" --version)
  echo "$version"
  if [[ "$version" != *"content: \"$content\" (beside the program)"* ]]; then
    echo "install-check: $program did not take the content beside it ($content)"
    return 1
  fi
  outside "$program" validate
  outside "$program" autoplay --seed 7 2> "$scratch/autoplay.err" > "$scratch/autoplay.out" || {
    cat "$scratch/autoplay.out" "$scratch/autoplay.err"
    return 1
  }
  grep '^autoplay:' "$scratch/autoplay.out"
}

echo "== cmake --install $build --prefix PREFIX"
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" > /dev/null
(cd "$prefix" && find . -path ./share/cellblock/content -prune -o -print | sort | sed 's|^\./||')
echo "share/cellblock/content: $(find "$prefix/share/cellblock/content" -type f | wc -l) files"
installed_programs=$(ls "$prefix/bin")
if [[ "$installed_programs" != cellblock ]]; then
  echo "install-check: expected bin/cellblock alone, got: $installed_programs"
  exit 1
fi
desktop-file-validate "$prefix/share/applications/cellblock.desktop"
plays "$prefix/bin/cellblock" "$prefix/share/cellblock/content"

echo "== cpack -G DEB"
(cd "$build" && cpack -G DEB -B "$scratch/package" > "$scratch/cpack.log" 2>&1) || {
  cat "$scratch/cpack.log"
  exit 1
}
deb=$(ls "$scratch"/package/cellblock_*.deb)
echo "$(basename "$deb"):"
dpkg-deb -c "$deb" | grep -v '/usr/share/cellblock/content/.' || true
echo "  ... and $(dpkg-deb -c "$deb" | grep -c '/usr/share/cellblock/content/.*[^/]$') content files"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
if [[ "$depends" == *-dev* ]]; then
  echo "install-check: the package depends on a development package"
  exit 1
fi

root=$scratch/root
dpkg -x "$deb" "$root"
# Each library the program loads must come from a package the package depends on: the list is
# read off the program, so a library linked in and left out of Depends fails here.
depended=$(tr ',|' '\n' <<< "$depends" | sed 's/(.*//; s/[[:space:]]//g')
# The package that holds a library file, whichever of its names (link, /lib or /usr/lib) it is
# registered under.
owner_of() {
  local file name
  for file in "$1" "$(readlink -f "$1")"; do
    for name in "$file" "${file#/usr}" "/usr${file}"; do
      dpkg -S "$name" 2> /dev/null | head -1 | cut -d: -f1 && return
    done
  done
}
missing=0
while read -r library; do
  path=$(ldd "$root/usr/bin/cellblock" | awk -v lib="$library" '$1 == lib { print $3 }')
  owner=$(owner_of "$path")
  if [[ -z "$owner" ]] || ! grep -qx -- "$owner" <<< "$depended"; then
    echo "install-check: $library (${path:-not found}, package ${owner:-unknown}) is not among the package's Depends"
    missing=1
  fi
done < <(objdump -p "$root/usr/bin/cellblock" | awk '$1 == "NEEDED" { print $2 }')
((missing == 0)) || exit 1
echo "every library the program needs comes from a package in Depends"
plays "$root/usr/bin/cellblock" "$root/usr/share/cellblock/content"
echo "install-check: passed in $((SECONDS - started)) s"
