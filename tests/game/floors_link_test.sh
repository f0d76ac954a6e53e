#!/bin/sh
# The game's libraries link downwards only: no symbol that a floor's library leaves undefined
# is defined by a library above it. Usage: floors_link_test.sh NM DATA MISSION STORY EDITOR
# SHELL (the library files, bottom to top; story and editor stand side by side on mission).
nm=$1; shift
[ $# -eq 5 ] || { echo "usage: floors_link_test.sh NM DATA MISSION STORY EDITOR SHELL"; exit 2; }
data=$1 mission=$2 story=$3 editor=$4 shell=$5
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT

for lib in data mission story editor shell; do
  eval file=\$$lib
  "$nm" --defined-only "$file" | awk 'NF == 3 && $2 ~ /^[TDBRVWu]$/ { print $3 }' | sort -u >"$work/$lib.defined"
  "$nm" --undefined-only "$file" | awk '{ print $NF }' | sort -u >"$work/$lib.undefined"
done

status=0
# A floor and the libraries it must not reach.
check() {
  floor=$1; shift
  for above in "$@"; do
    comm -12 "$work/$floor.undefined" "$work/$above.defined" | sed "s/^/$floor uses $above: /" >"$work/found"
    if [ -s "$work/found" ]; then cat "$work/found"; status=1; fi
  done
}
check data mission story editor shell
check mission story editor shell
check story editor shell
check editor story shell
[ $status -eq 0 ] && echo "every game library links its own floor and the floors below it only"
exit $status
