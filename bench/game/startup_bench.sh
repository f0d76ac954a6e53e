#!/usr/bin/env bash
# Start-up of the game on both displays: processor time from exec to the first presented
# frame, and resident memory at that frame and in the first story stage, over several
# starts of startup_probe (the game's own start, measured from inside; see there).
#
#   startup_bench.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR: a build holding bench/game/startup_probe and the data set in run/ (default
# build/opt); RUNS: starts per display (default 9). The starts alternate between the OpenGL
# device and the software display, each in a fresh folder, pinned to one core (BENCH_CPU,
# default the last one). Without DISPLAY a virtual X server of the script's own is started.
# The GL's shader cache is a folder of the run's own, filled by one unmeasured start first;
# COLD=1 gives every start an empty one (a player's very first start). PROBE names another
# build of the probe (an earlier one, to compare). PACE=SECONDS runs each start's frame loop
# that long in the stage and adds its frame rate and the process's share of one core. Prints
# every start, then the median and the least of each figure per display.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "${1:-build/opt}")
runs=${2:-9}
probe=${PROBE:-$build/bench/game/startup_probe}
data=$build/run
[ -x "$probe" ] || { echo "no $probe (build the startup_probe target)" >&2; exit 1; }
ls "$data"/*.akn >/dev/null 2>&1 || { echo "no data set in $data (build the dataset target)" >&2; exit 1; }
cpu=${BENCH_CPU:-$(($(nproc) - 1))}

[ -n "${DISPLAY:-}" ] || exec "$here/../../tests/support/with_xvfb.sh" "$0" "$@"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/run" "$work/cache"
chmod 700 "$work/run"
export XDG_RUNTIME_DIR="$work/run" SDL_AUDIODRIVER=dummy MESA_SHADER_CACHE_DIR="$work/cache"

# One start in a fresh folder holding the data set; prints the probe's line.
start() {
  local dir
  dir=$(mktemp -d "$work/start.XXXXXX")
  ln -s "$data"/*.akn "$dir"/
  if [ "${COLD:-0}" = 1 ]; then
    rm -rf "$work/cache" && mkdir "$work/cache"
  fi
  (cd "$dir" && taskset -c "$cpu" "$probe" --stage ${PACE:+--pace "$PACE"} "$@") ||
    { echo "the start failed: $*" >&2; exit 1; }
  rm -rf "$dir"
}

keys="cpu_s wall_s start_rss_mb stage_rss_mb stage_anon_mb stage_file_mb"
[ -z "${PACE:-}" ] || keys+=" pace_fps pace_cpu_pct"
PACE= start >/dev/null
declare -A lines
for i in $(seq "$runs"); do
  for display in gl software; do
    if [ "$display" = gl ]; then line=$(start); else line=$(start --software-display); fi
    echo "$display: $line"
    lines[$display]+="$line"$'\n'
  done
done
for display in gl software; do
  for key in $keys; do
    printf '%s' "${lines[$display]}" | grep -o "$key=[0-9.]*" | cut -d= -f2 | sort -n |
      awk -v d="$display" -v k="$key" '{ v[NR] = $1 }
        END { printf "%-8s %-13s median %8.3f  least %8.3f  (%d starts)\n", d, k,
              NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2, v[1], NR }'
  done
done
