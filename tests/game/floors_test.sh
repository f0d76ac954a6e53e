#!/bin/sh
# The game's floors, bottom to top: shell/data, mission, story and editor, shell. A file
# includes game headers of its own floor and of the floors below it only (story and editor
# both stand on mission; neither includes the other), and nothing of the runtime but its
# API. Prints every include that breaks this and fails; usage: floors_test.sh SOURCE_DIR.
root=${1:?usage: floors_test.sh SOURCE_DIR}
cd "$root/game" || exit 2

grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' shell/data/*.h shell/data/*.cpp \
  mission/*.h mission/*.cpp story/*.h story/*.cpp editor/*.h editor/*.cpp shell/*.h shell/*.cpp |
awk '
  BEGIN {
    # The folders each floor may include.
    allowed["shell/data"] = " shell/data "
    allowed["mission"] = " shell/data mission "
    allowed["story"] = " shell/data mission story "
    allowed["editor"] = " shell/data mission editor "
    allowed["shell"] = " shell/data mission story editor shell "
  }
  {
    file = substr($0, 1, index($0, ":") - 1)
    floor = file; sub(/\/[^\/]*$/, "", floor)
    split($0, quoted, "\"")
    header = quoted[2]
    if (header == "runtime/api.h") next
    if (header ~ /^(runtime|platform)\//) {
      print file ": includes " header ": the game calls the runtime through runtime/api.h only"
      bad = 1
    } else if (header ~ /^game\//) {
      folder = substr(header, 6); sub(/\/[^\/]*$/, "", folder)
      if (index(allowed[floor], " " folder " ") == 0) {
        print file ": includes " header " from a floor that " floor " does not stand on"
        bad = 1
      }
    }
  }
  END {
    if (bad) exit 1
    print "every game file includes its own floor and the floors below it only"
  }'
