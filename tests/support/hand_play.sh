#!/usr/bin/env bash
# Plays the game by hand in a window of a virtual X server of its own, writing a key log of the
# play (platform/input/input_record.h) that tests/game/mission/hand_play_replay plays again
# headless.
# Drive it with xdotool on the printed display and look at it with `import -window root`.
# Hold Escape to end the game; the script ends with it (and takes its X server along).
#
# usage: tests/support/hand_play.sh <key log> [folder of user files to start from]
#   The game runs in <work>/game, made afresh from the built data set. The user files (settings,
#   saves, records) of the folder given, such as an earlier play's <work>/game, are put there
#   first, so a play can go on from a saved game; the log holds them as they were at the start.
# Environment:
#   HAND_PLAY_WORK     the work folder (default a new one under /tmp)
#   HAND_PLAY_EXE      the game (default build/opt/stealth of this tree)
#   HAND_PLAY_DATA     the built data set (default build/opt/run)
#   HAND_PLAY_OPTIONS  the game's options (default --software-display: the display device
#                      draws many times slower on the virtual server's software rasterizer)
# Printed once the window is up, each on its own line (also written to <work>/session):
#   DISPLAY=:<n>, window=<id>, pid=<game's process id>, log=<key log>
# To keep a play for the tests: build/opt/tests/game/mission/hand_play_replay <key log>
# prints what it comes to (with --last-frame=<png>, the last frame it showed); copy the log to
# tests/game/mission/hand_plays/<name>.keylog and the printed lines that matter (road, stage,
# life, ...) to <name>.expect beside it.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  sed -n '2,22p' "$0" >&2
  exit 2
fi
log=$(realpath -m "$1")
start=${2:+$(realpath "$2")}
work=$(realpath -m "${HAND_PLAY_WORK:-$(mktemp -d /tmp/hand-play.XXXXXX)}")
exe=${HAND_PLAY_EXE:-$root/build/opt/stealth}
# exe, data, work and options are game_window.sh's.
# shellcheck disable=SC2034
data=${HAND_PLAY_DATA:-$root/build/opt/run}
# shellcheck disable=SC2034
read -r -a options <<<"${HAND_PLAY_OPTIONS-"--software-display"}"
# The game's user files: what a replay must start from.
user_files=(pre.dat time.dat trial.dat data/save1.dat data/save2.dat data/save3.dat)

[ -x "$exe" ] || {
  echo "FAIL: no game at $exe (make opt-build)" >&2
  exit 1
}
case "$start/" in
  "$work"/*) echo "FAIL: the work folder $work is made afresh: start from a folder outside it" >&2; exit 1 ;;
esac
# shellcheck source=game_window.sh
source "$(dirname "${BASH_SOURCE[0]}")/game_window.sh"

# The key log keeps the user files of the game's folder; here that folder is the user's data
# folder too, so the game finds them where it keeps them and moves nothing.
mkdir -p "$XDG_DATA_HOME"
ln -sfn "$work/game" "$user_dir"
for f in "${user_files[@]}"; do
  if [ -n "$start" ] && [ -f "$start/$f" ]; then
    mkdir -p "$(dirname "$work/game/$f")"
    cp "$start/$f" "$work/game/$f"
  fi
done
mkdir -p "$(dirname "$log")"
export STEALTH_KEY_LOG="$log"
STEALTH_KEY_LOG_FILES=$(
  IFS=:
  echo "${user_files[*]}"
)
export STEALTH_KEY_LOG_FILES
start_game

printf 'DISPLAY=%s\nwindow=%s\npid=%s\nlog=%s\n' "$DISPLAY" "$window" "$game_pid" "$log" | tee "$work/session"
status=0
wait "$game_pid" || status=$?
game_pid=
echo "the game ended (exit code $status); key log $log"
exit "$status"
