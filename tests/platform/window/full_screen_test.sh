#!/usr/bin/env bash
# Full screen shows the whole 800 x 600 picture: on virtual X screens of several sizes, with
# no window manager and under one (when openbox is installed), on the OpenGL display device
# and on the software display, the probe (full_screen_probe.cpp) starts in full screen; the
# captured screen must hold its picture scaled by the largest factor that fits, centred, with
# black bars beside it, each corner square where it should be. Holding W then switches the
# probe to window mode: its window must be 800 x 600 again and show the picture unscaled.
#
# usage: full_screen_test.sh <full_screen_probe executable> <work directory>
set -euo pipefail

exe=$1
work=$2
sizes=(1024x768 1280x1024 1920x1080)
displays=(gl software)
managers=(none)
if command -v openbox >/dev/null; then
  managers+=(openbox)
else
  echo "openbox is not installed: full screen is tried without a window manager only"
fi

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

rm -rf "$work"
mkdir -p "$work"

xvfb_pid=
wm_pid=
probe_pid=
probe_out_fd=
stop_all() {
  [ -n "$probe_pid" ] && kill "$probe_pid" 2>/dev/null || true
  [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  probe_pid= wm_pid= xvfb_pid=
}
trap stop_all EXIT

# shellcheck source=../../support/xvfb.sh
source "$(dirname "$0")/../../support/xvfb.sh"

export SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# Colours as "r,g,b" at the given points of a picture, one a line.
colours_at() {
  local picture=$1 format='' x y
  shift
  while [ $# -gt 0 ]; do
    x=$1 y=$2
    shift 2
    format+="%[fx:round(255*p{$x,$y}.r)],%[fx:round(255*p{$x,$y}.g)],%[fx:round(255*p{$x,$y}.b)]\n"
  done
  convert "$picture" -format "$format" info:
}

# close_to <"r,g,b"> <"r,g,b">: each channel within 24.
close_to() {
  local a b
  IFS=, read -r -a a <<<"$1"
  IFS=, read -r -a b <<<"$2"
  for i in 0 1 2; do
    [ $((a[i] - b[i])) -le 24 ] && [ $((b[i] - a[i])) -le 24 ] || return 1
  done
}

red=255,0,0 green=0,255,0 blue=0,0,255 yellow=255,255,0 white=255,255,255 grey=128,128,128 black=0,0,0

# holds_picture <png> <left> <top> <width> <height>: the picture fills that rectangle of the
# capture: its corner squares reach the rectangle's corners, its middle is where it should be,
# and what lies beside the rectangle is black. Writes what was found to $work/last_check.
holds_picture() {
  local png=$1 left=$2 top=$3 w=$4 h=$5 size width height
  size=$(convert "$png" -format '%w %h' info:)
  read -r width height <<<"$size"
  local right=$((left + w - 1)) bottom=$((top + h - 1))
  # Points inside the picture: its four corner pixels, the corner squares' middles (50 of the
  # picture's pixels in), the middle and a grey point.
  local points=("$left" "$top" "$right" "$top" "$left" "$bottom" "$right" "$bottom"
    $((left + w * 50 / 800)) $((top + h * 50 / 600)) $((left + w * 750 / 800)) $((top + h * 50 / 600))
    $((left + w * 50 / 800)) $((top + h * 550 / 600)) $((left + w * 750 / 800)) $((top + h * 550 / 600))
    $((left + w / 2)) $((top + h / 2)) $((left + w / 2)) $((top + h * 100 / 600)))
  local expected=("$red" "$green" "$blue" "$yellow" "$red" "$green" "$blue" "$yellow" "$white" "$grey")
  # Beside the picture: the bars, where there are any.
  if [ "$left" -gt 0 ]; then
    points+=($((left - 1)) $((top + h / 2)) $((right + 1)) $((top + h / 2)) 0 $((height / 2)) $((width - 1)) $((height / 2)))
    expected+=("$black" "$black" "$black" "$black")
  fi
  if [ "$top" -gt 0 ]; then
    points+=($((left + w / 2)) $((top - 1)) $((left + w / 2)) $((bottom + 1)) $((width / 2)) 0 $((width / 2)) $((height - 1)))
    expected+=("$black" "$black" "$black" "$black")
  fi
  local found
  mapfile -t found < <(colours_at "$png" "${points[@]}")
  local i ok=0
  : >"$work/last_check"
  for i in "${!expected[@]}"; do
    if ! close_to "${found[i]:-none}" "${expected[i]}"; then
      echo "at (${points[2 * i]}, ${points[2 * i + 1]}): ${found[i]:-none}, wanted ${expected[i]}" >>"$work/last_check"
      ok=1
    fi
  done
  return $ok
}

# Waits for the probe's next report line and checks it.
expect_report() {
  local line
  read -r -u "$probe_out_fd" line || fail "the probe ended before it reported \"$1\": $(cat "$case_dir/probe.err")"
  [ "$line" = "$1" ] || fail "the probe reported \"$line\", not \"$1\""
}

# Takes screenshots until one passes the check, for as long as the probe runs (ctest's timeout
# bounds a wait that never ends). The last one is kept as <name>.png.
wait_for_picture() {
  local name=$1 target=$2
  shift 2
  echo "  waiting for the $name"
  local said=
  until import -window "$target" "$case_dir/$name.png" 2>/dev/null && holds_picture "$case_dir/$name.png" "$@"; do
    kill -0 "$probe_pid" 2>/dev/null ||
      fail "the probe ended while waiting for the $name: $(cat "$work/last_check" "$case_dir/probe.err")"
    # What is wrong with the picture, each time it changes (the shots go on until it is right).
    if [ "$(cat "$work/last_check")" != "$said" ]; then
      said=$(cat "$work/last_check")
      sed 's/^/    not yet: /' "$work/last_check"
    fi
    sleep 0.5
  done
}

run_case() {
  local size=$1 manager=$2 display=$3
  local width=${size%x*} height=${size#*x}
  case_dir=$work/$size-$manager-$display
  mkdir -p "$case_dir/run"
  chmod 700 "$case_dir/run"
  export XDG_RUNTIME_DIR="$case_dir/run"
  echo "screen $size, window manager: $manager, display: $display"
  local options=()
  [ "$display" = software ] && options=(--software-display)
  exec {probe_out_fd}< <(cd "$case_dir" && exec "$exe" "${options[@]}" 2>"$case_dir/probe.err")
  probe_pid=$!
  expect_report "full screen"

  # The largest scale that fits, the picture centred.
  local w=$width h=$((width * 600 / 800))
  if [ $((width * 600)) -gt $((height * 800)) ]; then
    w=$((height * 800 / 600)) h=$height
  fi
  wait_for_picture "full screen" root $(((width - w) / 2)) $(((height - h) / 2)) "$w" "$h"

  local window
  window=$(xdotool search --name 'full screen probe' | head -n1)
  [ -n "$window" ] || fail "no probe window"
  xdotool mousemove --window "$window" 10 10 windowfocus --sync "$window" 2>/dev/null || true
  xdotool keydown w
  expect_report window
  xdotool keyup w
  wait_for_picture "window" "$window" 0 0 800 600
  local geometry
  geometry=$(xwininfo -id "$window")
  grep -q 'Width: 800$' <<<"$geometry" && grep -q 'Height: 600$' <<<"$geometry" ||
    fail "the window is not 800 x 600 after the switch: $geometry"

  xdotool keydown Escape
  local status=0
  wait "$probe_pid" || status=$?
  xdotool keyup Escape 2>/dev/null || true
  probe_pid=
  exec {probe_out_fd}<&-
  [ "$status" -eq 0 ] || fail "the probe ended with exit code $status: $(cat "$case_dir/probe.err")"
}

start_openbox() {
  local dir=$1
  openbox --sm-disable >"$dir/openbox.log" 2>&1 &
  wm_pid=$!
  # The manager is up once it has marked the root window as managed.
  until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
    kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended at start: $(cat "$dir/openbox.log")"
    sleep 0.1
  done
}

# One X server a screen size, which costs more to start than a case costs to run: the cases
# without a window manager run on it first, each probe ending before the next starts, then
# openbox starts on it for the cases under one.
for size in "${sizes[@]}"; do
  screen_dir=$work/$size
  mkdir -p "$screen_dir"
  start_xvfb "$screen_dir" "$size" || fail "no X server"
  for manager in "${managers[@]}"; do
    [ "$manager" = openbox ] && start_openbox "$screen_dir"
    for display in "${displays[@]}"; do
      run_case "$size" "$manager" "$display"
    done
  done
  stop_all
done
echo "full screen showed the whole picture in every case"
