#!/bin/sh
# Searches the ways' key plans, JOBS at a time: every way plan_search lists, or those named.
# Each way is printed as it starts, and as it ends with the count of ways done; then their
# held-out shares are measured and the table of every plan's share printed (plan_shares).
# Last, every plan is played in fresh draws drawn from a seed of this run (PLAN_SEED, the
# time by default; printed first), of every shape, and their table printed by plan and by
# group; a plan found by this run is stored only when it passes them. The status is 1 when a
# search failed, the held-out shares fall short, or a plan falls short on the fresh draws.
# usage: search_plans.sh BUILD_DIR JOBS [WAY...]
build=$1
jobs=$2
shift 2
bin=$build/tests/game/mission
ways=${*:-$("$bin/plan_search" --list)}
total=$(echo $ways | wc -w)
log=$build/plans.log
seed=${PLAN_SEED:-$(date +%s)}
ended=$(mktemp)
shares=$(mktemp)
fresh=$(mktemp)
trap 'rm -f "$ended" "$shares" "$fresh"' EXIT
: >"$log"
echo "fresh draws of seed $seed" | tee -a "$log"
export bin total log ended seed
status=0
echo $ways | tr ' ' '\n' | xargs -P "$jobs" -I WAY sh -c '
  echo "searching WAY"
  line=$("$bin/plan_search" --fresh-seed "$seed" WAY)
  code=$?
  echo WAY >>"$ended"
  echo "[$(wc -l <"$ended")/$total] $line" | tee -a "$log"
  exit $code' || status=1
echo "measuring the held-out shares of $total plans"
echo $ways | tr ' ' '\n' | xargs -P "$jobs" -n 4 "$bin/plan_shares" --measure >"$shares" 2>>"$log"
"$bin/plan_shares" --store "$shares" | tee -a "$log" || status=1
echo "measuring every plan on the fresh draws of seed $seed"
"$bin/plan_search" --list | xargs -P "$jobs" -n 4 "$bin/plan_shares" --fresh "$seed" >"$fresh" 2>>"$log"
"$bin/plan_shares" --fresh-table "$seed" "$fresh" | tee -a "$log" || status=1
[ $status -eq 0 ] || echo "a search failed or a plan falls short: see $log"
exit $status
