#!/bin/sh
# Searches the ways' key plans, JOBS at a time: every way plan_search lists, or those named.
# Each way is printed as it starts, and as it ends with the count of ways done; then their
# held-out shares are measured and the table of every plan's share printed (plan_shares). The
# status is 1 when a search failed or the shares fall short.
# usage: search_plans.sh BUILD_DIR JOBS [WAY...]
build=$1
jobs=$2
shift 2
bin=$build/tests/game/mission
ways=${*:-$("$bin/plan_search" --list)}
total=$(echo $ways | wc -w)
log=$build/plans.log
ended=$(mktemp)
shares=$(mktemp)
trap 'rm -f "$ended" "$shares"' EXIT
: >"$log"
export bin total log ended
status=0
echo $ways | tr ' ' '\n' | xargs -P "$jobs" -I WAY sh -c '
  echo "searching WAY"
  line=$("$bin/plan_search" WAY)
  code=$?
  echo WAY >>"$ended"
  echo "[$(wc -l <"$ended")/$total] $line" | tee -a "$log"
  exit $code' || status=1
echo "measuring the held-out shares of $total plans"
echo $ways | tr ' ' '\n' | xargs -P "$jobs" -n 4 "$bin/plan_shares" --measure >"$shares" 2>>"$log"
"$bin/plan_shares" --store "$shares" | tee -a "$log" || status=1
[ $status -eq 0 ] || echo "a search failed or a plan falls short: see $log"
exit $status
