#!/bin/sh
# The game's libraries link downwards only: no symbol that a floor's library leaves undefined
# is defined by a library above it. Usage: floors_link_test.sh NM DATA MISSION STORY EDITOR
# SHELL (the library files, bottom to top; story and editor stand side by side on mission).
nm=$1; shift
[ $# -eq 5 ] || { echo "usage: floors_link_test.sh NM DATA MISSION STORY EDITOR SHELL"; exit 2; }
data=$1 mission=$2 story=$3 editor=$4 shell=$5
work=$(mktemp -d) || exit 2
trap 'rm -rf "$work"' EXIT

# Each library's symbols listed once; one pass over the listings prints, for each floor and
# each library it must not reach (in the order below), the symbols the floor leaves undefined
# that the other defines: a process for each library and each pair cost more than the check.
for lib in data mission story editor shell; do
  eval file=\$$lib
  "$nm" "$file" >"$work/$lib.symbols" || exit 2
done
checks="data:mission data:story data:editor data:shell mission:story mission:editor mission:shell story:editor story:shell editor:story editor:shell"
cd "$work" || exit 2
awk -v checks="$checks" '
  { lib = FILENAME; sub(/\.symbols$/, "", lib) }
  NF == 3 && $2 ~ /^[TDBRVWu]$/ { defined[lib, $3] = 1 }
  NF == 2 { undefined[lib, $2] = 1 }
  END {
    n = split(checks, pairs, " ")
    for (key in undefined) {
      split(key, part, SUBSEP)
      for (i = 1; i <= n; i++) {
        split(pairs[i], pair, ":")
        if (pair[1] == part[1] && (pair[2], part[2]) in defined) print i, pair[1] " uses " pair[2] ": " part[2]
      }
    }
  }' data.symbols mission.symbols story.symbols editor.symbols shell.symbols |
  sort -k1,1n -k5 | cut -d' ' -f2- >found || exit 2
status=0
if [ -s found ]; then cat found; status=1; fi
[ $status -eq 0 ] && echo "every game library links its own floor and the floors below it only"
exit $status
