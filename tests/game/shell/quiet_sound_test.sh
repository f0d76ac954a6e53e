#!/usr/bin/env bash
# A machine without a sound device: the real executable started in a window of a virtual X
# server with the sound library pointed at a card that is not there, left to reach the title
# and ended with Escape. It plays on silently and says so in one plain line at most on its
# standard error (not the sound library's own complaints from probing the device).
#
# usage: quiet_sound_test.sh <game executable> <data set directory> <work directory>
set -euo pipefail

exe=$1
data=$2
work=$3
options=()
# The game as a user starts it, without a key log (it presses no keys but Escape).
keys_logged=0

# shellcheck source=../../support/game_window.sh
source "$(dirname "$0")/../../support/game_window.sh"
# The system's own sound driver, with no card to find, whatever this machine has.
unset SDL_AUDIODRIVER
export ALSA_CARD=NoSuchCard
export PULSE_SERVER=unix:$work/run/no-sound-server
start_game
wait_for title is_title
quit_game

lines=$(wc -l <"$work/game.log")
[ "$lines" -le 1 ] || fail "$lines lines on the standard error without a sound device: $(cat "$work/game.log")"
if [ "$lines" -eq 1 ]; then
  grep -q '^sound: ' "$work/game.log" || fail "the one line is not the sound's: $(cat "$work/game.log")"
fi
echo "standard error without a sound device: $(cat "$work/game.log")"
