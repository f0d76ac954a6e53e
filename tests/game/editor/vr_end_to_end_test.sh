#!/usr/bin/env bash
# VR training in a real window: the game starts with a "time.dat" whose two copies disagree,
# the title's "VR MISSION" opens the VR menu and leaves the file as it is, a category opens its
# mission list, and the first mission starts with the VR clock running at the top right. Then
# Escape ends the game with exit code 0, the file still as it was.
#
# usage: vr_end_to_end_test.sh <game executable> <data set directory> <work directory> [game options...]
set -euo pipefail

exe=$1
data=$2
work=$3
shift 3
options=("$@")

# shellcheck source=../../support/game_window.sh
source "$(dirname "$0")/../../support/game_window.sh"
# Every byte of the first copy 7 (01:01.01 everywhere), every byte of the second 10
# (02:02.02): the copies disagree, which is the player's cannot be told, and the file is held.
# It lies in the game's folder, where earlier versions kept it: the game moves it into the
# user's data folder before it reads it.
{ head -c 1024 /dev/zero | tr '\0' '\007'; head -c 1024 /dev/zero | tr '\0' '\012'; } >"$work/held_time.dat"
cp "$work/held_time.dat" "$work/game/time.dat"
start_game

# Bright pixels (the clock's white digits) within the rectangle.
count_bright() {
  convert "$1" -crop "$2" +repage -colorspace Gray -threshold 70% -format '%[fx:round(mean*w*h)]' info:
}

# The six category labels at (110, 100 + 40 i).
is_vr_menu() {
  [ "$(count_colour "$1" 200x230+105+96 "$menu_text")" -gt 200 ]
}

# Mission labels at (480, 100 + 40 i) beside the categories, which are dimmed while the
# mission list has the keys.
is_mission_list() {
  [ "$(count_colour "$1" 200x390+475+96 "$menu_text")" -gt 300 ] &&
    [ "$(count_colour "$1" 200x230+105+96 "$menu_text")" -lt 20 ]
}

# No menu labels, and the clock's digits at the top right.
is_vr_mission() {
  [ "$(count_colour "$1" 200x230+105+96 "$menu_text")" -lt 20 ] &&
    [ "$(count_bright "$1" 75x14+724+9)" -gt 20 ]
}

wait_for title is_title
# The title's third entry is "VR MISSION"; the cursor starts on the first.
press Down Down z
wait_for vr-menu is_vr_menu
[ ! -e "$work/game/time.dat" ] || fail "time.dat was not moved out of the game's folder"
cmp -s "$work/held_time.dat" "$user_dir/time.dat" || fail "the menu's entry wrote over time.dat"
grep -q "time.dat: its two copies disagree; it is left as it is" "$work/game.log" ||
  fail "the held file was not told: $(cat "$work/game.log")"
press z
wait_for mission-list is_mission_list
press z
wait_for vr-mission is_vr_mission

quit_game
cmp -s "$work/held_time.dat" "$user_dir/time.dat" || fail "the game wrote over time.dat"
echo "VR end-to-end run passed; screenshots in $work/shots"
