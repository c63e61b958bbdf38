#!/usr/bin/env bash
# The program as a player or a packager has it, installed under a prefix or copied anywhere: where
# it finds its content, and the one message (exit 2) of every command when it finds none.
#   ContentLookup.sh PROGRAM SOURCE_FOLDER
set -uo pipefail
program=$1
source=$2
scratch=$(mktemp -d)
trap 'chmod -R u+rwx "$scratch"; rm -rf "$scratch"' EXIT
failed=0
fail() {
  printf 'FAILED: %s\n' "$1"
  failed=1
}

# check CODE COMMAND... : the command's exit code is CODE; its output (both streams) is left in $out.
check() {
  local code=$1
  shift
  out=$("$@" 2>&1)
  local rc=$?
  [[ $rc == "$code" ]] || fail "exit $rc, expected $code: $*"$'\n'"$out"
}
says() { grep -qF -- "$1" <<< "$out" || fail "expected \"$1\" in:"$'\n'"$out"; }
never() { ! grep -qF -- "$1" <<< "$out" || fail "did not expect \"$1\" in:"$'\n'"$out"; }

prefix=$scratch/prefix
mkdir -p "$prefix/bin" "$prefix/share/cellblock" "$scratch/elsewhere"
cp "$program" "$prefix/bin/cellblock"
cp -r "$source/content" "$prefix/share/cellblock/content"
installed=$prefix/bin/cellblock
shipped=$prefix/share/cellblock/content

# Installed: its own content, whatever the environment says, and through a link to it too.
check 0 env -u CELLBLOCK_CONTENT "$installed" --version
says "content: \"$shipped\" (beside the program)"
check 0 env CELLBLOCK_CONTENT=/nonexistent/content "$installed" --version
says "content: \"$shipped\" (beside the program)"
ln -s "$installed" "$scratch/elsewhere/linked"
check 0 env -u CELLBLOCK_CONTENT "$scratch/elsewhere/linked" validate
says "content is valid"

# Copied out of the build tree: the variable, else nothing; the source folder is not its to take.
cp "$program" "$scratch/elsewhere/cellblock"
copied=$scratch/elsewhere/cellblock
check 0 env CELLBLOCK_CONTENT="$shipped" "$copied" --version
says "content: \"$shipped\" (CELLBLOCK_CONTENT)"
script=$source/tests/scenarios/front-consent.cbs
commands=(validate autoplay "fmt --check" "play --headless --seconds 1 --prefs $scratch/store.sqlite" "run $script")
for command in "${commands[@]}"; do
  # shellcheck disable=SC2086  # each entry is a command line of words
  check 2 env -u CELLBLOCK_CONTENT "$copied" $command
  says "no content folder was found in any place looked:"
  says "  beside the program: \"$scratch/share/cellblock/content\": no such folder"
  says "  CELLBLOCK_CONTENT: not set"
  never "source folder"
  [[ $(grep -c "no content folder" <<< "$out") == 1 ]] || fail "$command: more than one message:"$'\n'"$out"
done
[[ ! -e "$scratch/store.sqlite" ]] || fail "play made a store before it had content"

# Installed content that is broken: passed over and named; an unreadable folder is named too.
mv "$shipped/build.json" "$scratch/build.json"
check 2 env -u CELLBLOCK_CONTENT "$installed" validate
says "  beside the program: \"$shipped\": no build.json in it"
check 0 env CELLBLOCK_CONTENT="$source/content" "$installed" --version
says "content: \"$source/content\" (CELLBLOCK_CONTENT)"
mv "$scratch/build.json" "$shipped/build.json"
if [[ $(id -u) != 0 ]]; then
  chmod 000 "$shipped"
  check 2 env -u CELLBLOCK_CONTENT "$installed" autoplay
  says "  beside the program: \"$shipped\": cannot be read"
  chmod 755 "$shipped"
fi

# In its build tree: the variable when set, never the source instead of a wrong one; else the source.
check 0 env -u CELLBLOCK_CONTENT "$program" --version
says "content: \"$source/content\" (the source folder)"
check 2 env CELLBLOCK_CONTENT="$scratch/nothing" "$program" validate
says "  CELLBLOCK_CONTENT: \"$scratch/nothing\": no such folder"
never "the source folder"

exit $failed
