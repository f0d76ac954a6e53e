#!/usr/bin/env bash
# Plays the game by hand in a window of a virtual X server of its own, writing a key log of the
# play (platform/input_record.h) that tests/game/mission/hand_play_replay plays again headless.
# Drive it with xdotool on the printed display and look at it with `import -window root`.
# Hold Escape to end the game; the script ends with it (and takes its X server along).
#
# usage: tests/support/hand_play.sh <key log> [game folder]
#   The game folder is made afresh from the built data set unless it exists already: then its
#   archives are refreshed and its user files (settings, saves, records) kept, so a play can go
#   on from a saved game. The log holds those files as they were at the start.
# Environment:
#   HAND_PLAY_EXE      the game (default build/opt/stealth of this tree)
#   HAND_PLAY_DATA     the built data set (default build/opt/run)
#   HAND_PLAY_OPTIONS  the game's options (default --software-display: the display device
#                      draws many times slower on the virtual server's software rasterizer)
# Printed once the window is up, each on its own line (also written to <game folder>/session):
#   DISPLAY=:<n>, window=<id>, pid=<game's process id>, log=<key log>
# To keep a play for the tests: build/opt/tests/game/mission/hand_play_replay <key log>
# prints what it comes to (with --last-frame=<png>, the last frame it showed); copy the log to
# tests/game/mission/hand_plays/<name>.keylog and the printed lines that matter (road, stage,
# life, ...) to <name>.expect beside it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
[ $# -ge 1 ] && [ $# -le 2 ] || {
  sed -n '2,24p' "$0" >&2
  exit 2
}
log=$(realpath -m "$1")
game=$(realpath -m "${2:-$(mktemp -d /tmp/hand-play.XXXXXX)}")
exe=${HAND_PLAY_EXE:-$root/build/opt/stealth}
data=${HAND_PLAY_DATA:-$root/build/opt/run}
read -r -a options <<<"${HAND_PLAY_OPTIONS-"--software-display"}"
# The game's user files: what a replay must start from.
user_files=pre.dat:time.dat:trial.dat:data/save1.dat:data/save2.dat:data/save3.dat

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

[ -x "$exe" ] || fail "no game at $exe (make opt-build)"
shopt -s nullglob
archives=("$data"/*.akn)
[ ${#archives[@]} -gt 0 ] || fail "no archives in $data (build the dataset target)"
mkdir -p "$game/run" "$(dirname "$log")"
chmod 700 "$game/run"
cp "${archives[@]}" "$game/"
cp -r "$data/icon" "$game/"

xvfb_pid=
game_pid=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

# shellcheck source=xvfb.sh
source "$root/tests/support/xvfb.sh"
start_xvfb "$game/run" || fail "no X server"

# No sound device here; the single-instance lock in a runtime folder of the play's own.
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_RUNTIME_DIR="$game/run"
(cd "$game" && STEALTH_KEY_LOG="$log" STEALTH_KEY_LOG_FILES="$user_files" exec "$exe" "${options[@]}") \
  >>"$game/game.log" 2>&1 &
game_pid=$!

window=
for _ in $(seq 100); do
  window=$(xdotool search --name 'CODE:K' 2>/dev/null | head -n1 || true)
  [ -n "$window" ] && break
  kill -0 "$game_pid" 2>/dev/null || fail "the game ended at start: $(cat "$game/game.log")"
  sleep 0.2
done
[ -n "$window" ] || fail "no game window"
# Keys go to the focused window, and the game waits while its window is not active.
xdotool mousemove --window "$window" 400 300 windowfocus --sync "$window" 2>/dev/null || true

printf 'DISPLAY=%s\nwindow=%s\npid=%s\nlog=%s\n' "$DISPLAY" "$window" "$game_pid" "$log" | tee "$game/session"
status=0
wait "$game_pid" || status=$?
game_pid=
echo "the game ended (exit code $status); key log $log"
exit "$status"
