#!/bin/sh
# The game's floors, bottom to top: data, mission, story and editor, shell. A file
# includes game headers of its own floor and of the floors below it only (story and editor
# both stand on mission; neither includes the other), and nothing of the runtime but its
# API. The tools share the game's ground floor, data, and nothing above it. Prints every
# include that breaks this and fails; usage: floors_test.sh SOURCE_DIR.
root=${1:?usage: floors_test.sh SOURCE_DIR}
cd "$root/game" || exit 2

grep -H '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' data/*.h data/*.cpp \
  mission/*.h mission/*.cpp story/*.h story/*.cpp editor/*.h editor/*.cpp shell/*.h shell/*.cpp |
awk '
  BEGIN {
    # The folders each floor may include.
    allowed["data"] = " data "
    allowed["mission"] = " data mission "
    allowed["story"] = " data mission story "
    allowed["editor"] = " data mission editor "
    allowed["shell"] = " data mission story editor shell "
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
  }' || exit 1

above=$(grep -rH '^[[:space:]]*#[[:space:]]*include[[:space:]]*"game/' ../tools |
  grep -v '"game/data/' | sed 's#^\.\./##')
if [ -n "$above" ]; then
  echo "$above" | sed 's/$/: the tools read the game'"'"'s data floor only/'
  exit 1
fi
echo "the tools include the game's data floor only"
