#!/usr/bin/env bash
# VR training in a real window: the game starts with a "time.dat" whose two copies disagree,
# the title's "VR MISSION" shows the reset notice and writes a fresh record file, confirm opens
# the VR menu, a category opens its mission list, and the first mission starts with the VR clock
# running at the top right. Then Escape ends the game with exit code 0.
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
# Every byte 7: the first copy holds times that the second (whose bias is even) cannot, so
# the copies disagree and the records are reset. It lies in the game's folder, where earlier
# versions kept it: the game moves it into the user's data folder before it reads it.
head -c 2048 /dev/zero | tr '\0' '\007' >"$work/game/time.dat"
start_game

# Bright pixels (the clock's white digits) within the rectangle.
count_bright() {
  convert "$1" -crop "$2" +repage -colorspace Gray -threshold 70% -format '%[fx:round(mean*w*h)]' info:
}

# The notice's line at (95, 560) and no category list.
is_notice() {
  [ "$(count_colour "$1" 600x20+90+556 "$menu_text")" -gt 50 ] &&
    [ "$(count_colour "$1" 200x230+105+96 "$menu_text")" -lt 20 ]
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
wait_for notice is_notice
[ ! -e "$work/game/time.dat" ] || fail "time.dat was not moved out of the game's folder"
size=$(stat -c %s "$user_dir/time.dat")
[ "$size" -eq 2048 ] || fail "time.dat is $size bytes"
# The first minute of the fresh file is 59, stored as 2 x 59 + 5.
first=$(od -An -tu1 -N1 "$user_dir/time.dat" | tr -d ' ')
[ "$first" -eq 123 ] || fail "time.dat was not written afresh (first byte $first)"

press z
wait_for vr-menu is_vr_menu
press z
wait_for mission-list is_mission_list
press z
wait_for vr-mission is_vr_mission

quit_game
echo "VR end-to-end run passed; screenshots in $work/shots"
