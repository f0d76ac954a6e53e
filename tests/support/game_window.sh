# For trying the game by hand in a window, from a script: the game's folder with the built
# data set, a virtual X server, the game started in a window of it, keys, screenshots and
# colour counts. (The campaign's window test drives the game from inside instead:
# tests/game/mission/campaign_window_run.cpp.)
# The sourcing script sets exe, data, work and the array options before sourcing this file;
# it calls start_game itself (after putting any extra files into "$work/game", or user files
# into "$user_dir").
#
# No wait here is a length of time, or ends after one: each is on what the game does. The
# game writes a key log as it plays (platform/input/input_record.h: a line whenever the keys
# held at the start of a frame change), so a key is held until a frame of the game has it held and let
# go until a frame has it up, and a pointer move or a click is followed by a key no screen
# reads, which shows in the log once a frame has run after them. Screens are waited for by
# screenshots for as long as the game runs (ctest's timeout bounds a wait that never ends; the
# name of the screen waited for is printed before each wait). A script that sets keys_logged=0
# before start_game runs the game without its key log (press and next_frame are not for it).

# The menus draw their texts in this colour.
menu_text='rgb(9,176,254)'

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work/game" "$work/shots"
shopt -s nullglob
archives=("$data"/*.akn)
[ ${#archives[@]} -gt 0 ] || fail "no archives in $data (build the dataset target)"
cp "${archives[@]}" "$work/game/"

xvfb_pid=
game_pid=
window=
cleanup() {
  [ -n "$game_pid" ] && kill "$game_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

# shellcheck source=xvfb.sh
source "$(dirname "${BASH_SOURCE[0]}")/xvfb.sh"
start_xvfb "$work" || fail "no X server"

# No sound device here. In a sanitizer build, leak checking is off for these runs: the
# leaks it reports at exit are in the X and D-Bus libraries the window system loads (and
# unloads); the headless tests check the game's own code for leaks.
export SDL_AUDIODRIVER=dummy
# The single-instance lock lives in the runtime folder: the game under test gets its own,
# so a copy of the game running elsewhere on the machine does not stop it.
mkdir -p "$work/run"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run"
# The player's files live in the user's data folder: the game under test gets its own.
export XDG_DATA_HOME="$work/data-home"
user_dir="$XDG_DATA_HOME/stealth"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Each start of the game writes its own key log (keys-1.log, keys-2.log, ... in the work
# folder), unless STEALTH_KEY_LOG names the log already. Its lines are read as they come
# from key_log_fd (key_log_read of them so far).
starts=0
key_log=
key_log_fd=
key_log_read=0
start_game() {
  starts=$((starts + 1))
  key_log=
  if [ "${keys_logged:-1}" -ne 0 ]; then
    key_log=$(realpath -m "${STEALTH_KEY_LOG:-$work/keys-$starts.log}")
    # Made before the game writes it: tail follows a file that is there from the start by the
    # file system's notices, one that appears later only by looking again every second.
    : >"$key_log"
  fi
  (
    cd "$work/game" || exit 1
    if [ -n "$key_log" ]; then export STEALTH_KEY_LOG=$key_log; fi
    exec "$exe" "${options[@]}"
  ) >>"$work/game.log" 2>&1 &
  game_pid=$!
  if [ -n "$key_log" ]; then
    exec {key_log_fd}< <(exec tail -n +1 -f --pid="$game_pid" "$key_log" 2>/dev/null)
    key_log_read=0
  fi
  echo "waiting for the game's window"
  window=
  until [ -n "$window" ]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended at start: $(cat "$work/game.log")"
    window=$(xdotool search --name 'CODE:K' 2>/dev/null | head -n1 || true)
    [ -n "$window" ] || sleep 0.1
  done
  # Keys go to the focused window, and an unfocused game pauses.
  xdotool mousemove --window "$window" 400 300 windowfocus --sync "$window" 2>/dev/null || true
}

# Escape held ends the game; it must end with exit code 0.
quit_game() {
  local status=0
  xdotool keydown Escape
  wait "$game_pid" || status=$?
  xdotool keyup Escape 2>/dev/null || true
  game_pid=
  if [ -n "$key_log_fd" ]; then exec {key_log_fd}<&-; fi
  key_log_fd=
  [ "$status" -eq 0 ] || fail "the game ended with exit code $status: $(cat "$work/game.log")"
}

# Sets key_log_count to the number of lines the key log holds now.
key_log_count=0
count_key_log() {
  local lines=()
  if [ -f "$key_log" ]; then mapfile -t lines <"$key_log"; fi
  key_log_count=${#lines[@]}
}

# Waits until the key log has more than the given number of lines: the game has begun a frame
# whose keys differ from the frame before's.
key_log_grows() {
  while [ "$key_log_read" -le "$1" ]; do
    read -r -u "$key_log_fd" _ || fail "the game ended while a key was down: $(cat "$work/game.log")"
    key_log_read=$((key_log_read + 1))
  done
}

# Holds the key down until a frame of the game has it held; let_go lets it go until a frame
# has it up.
hold() {
  count_key_log
  xdotool keydown "$1"
  key_log_grows "$key_log_count"
}
let_go() {
  count_key_log
  xdotool keyup "$1"
  key_log_grows "$key_log_count"
}

# Presses, one key after another.
press() {
  local key
  for key in "$@"; do
    hold "$key"
    let_go "$key"
  done
}

# Waits until the game has run a frame after everything sent to it so far: pointer moves,
# clicks and typed text, which its key log does not show, come through the window system
# before a press of Scroll Lock, which no screen reads and the log shows. The frame that took
# them has been shown by then.
next_frame() { press Scroll_Lock; }

# Presses the key until the screen passes the check: for a screen that takes no keys for a
# while after it appears, which its pictures do not tell.
press_until() {
  local key=$1 name=$2 check=$3
  echo "pressing $key until the $name shows"
  until shot "$name" && "$check" "$work/shots/$name.png"; do
    press "$key"
  done
}

shot() {
  import -window "$window" "$work/shots/$1.png"
}

# Pixels of the colour within the rectangle (width x height + left + top), within the
# given closeness (8% unless a fourth argument says otherwise).
count_colour() {
  convert "$1" -crop "$2" +repage -fuzz "${4:-8%}" -fill black +opaque "$3" -fill white -opaque "$3" \
    -format '%[fx:round(mean*w*h)]' info:
}

differing_pixels() {
  compare -metric AE "$1" "$2" null: 2>&1 || true
}

is_title() {
  # The first four menu labels, left-aligned from x 83 to 133, on rows 393 to 507 (the
  # fifth shares its rows with the options' help line).
  [ "$(count_colour "$1" 300x150+80+388 "$menu_text")" -gt 200 ]
}

is_save_select() {
  # The slot titles "Data - n" at (217, 109 + 160 n); the chosen one glows in another colour.
  # The screen takes keys once its fade-in has ended: the titles are in the menu colour itself
  # only then.
  [ "$(count_colour "$1" 80x16+215+267 "$menu_text" 0%)" -gt 20 ] &&
    [ "$(count_colour "$1" 80x16+215+427 "$menu_text" 0%)" -gt 20 ]
}

is_briefing() {
  # The statistics panel's lines at (500, 470), (500, 495) and (500, 520), over the map
  # (the loading picture has text there too, on black).
  [ "$(count_colour "$1" 260x70+498+466 "$menu_text")" -gt 150 ] &&
    [ "$(convert "$1" -crop 300x300+100+100 +repage -colorspace gray -format '%[fx:round(100*mean)]' info:)" -gt 5 ]
}

# Waits until a screenshot passes the check (the screen may still be fading in), for as long
# as the game runs; the last screenshot is kept as shots/<name>.png. The shots are taken half
# a second apart, which only spares the processor (a shot and its check cost a good part of a
# second's processor time).
wait_for() {
  local name=$1 check=$2
  echo "waiting for the $name"
  until shot "$name" && "$check" "$work/shots/$name.png"; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended while waiting for the $name: $(cat "$work/game.log")"
    sleep 0.5
  done
}

# Waits until the game has written the user file (relative to its folder), for as long as it
# runs.
wait_for_file() {
  local path=$user_dir/$1
  echo "waiting for $1"
  until [ -s "$path" ]; do
    kill -0 "$game_pid" 2>/dev/null || fail "the game ended before it wrote $1: $(cat "$work/game.log")"
    sleep 0.1
  done
}
