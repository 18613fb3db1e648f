#!/usr/bin/env bash
# tallix-stats' queries of the whole board over years of history: the time
# of --days, --months, --years, --top 10 and --html over YEARS years of NODES
# nodes (10 and 255 unless given: about 930,000 rows of days), and of --days
# and --top 10 of one node beside them. The goal: each of the whole board's
# under 0.1 s. Each is timed as the best of three runs; the first characters
# of its output's SHA-256 tell whether two builds answer alike.
#
#   bench/history_queries.sh [BUILD_DIR] [YEARS] [NODES]
#
# BUILD_DIR holds a Release build with the benchmarks (tallix, tallix-stats
# and tallix_make_history; build-release). The history is written by
# tallix_make_history through the history's own store, as a run writes it.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build-release}" && pwd)
years=${2:-10}
nodes=${3:-255}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fake_clock=$(ls /usr/lib/*/faketime/libfaketime.so.1 | head -1)
at() {
  LD_PRELOAD=$fake_clock FAKETIME=$1 "${@:2}"
}
cd "$work"
mkdir BACKUP
printf 'Bench BBS\r\nSysop\r\n\r\nSTATS.BBS\r\n1\r\n\r\nBACKUP/\r\n' >TALLIX.CFG
printf '09:00 Cy connected at 28800 bps on Tue, 12-22-26\r\n' >ACTIVITY.1
printf '09:20 Cy Signed off. Time Logged: 20 with 1 calls today\r\n' >>ACTIVITY.1
# The first run prepares TALLIX.DAT, the second scans the log into both stores.
at "@2026-12-22 08:00:00" "$build/tallix" >/dev/null
at "@2026-12-22 10:00:00" "$build/tallix" >/dev/null
started=$(date +%s%N)
"$build/tallix_make_history" TALLIX.DB "$years" "$nodes" 2026-12-21
made=$(($(date +%s%N) - started))
printf '%s years of %s nodes: %s rows of days, made in %.1f s, %s MB\n' "$years" "$nodes" \
  "$(sqlite3 -readonly TALLIX.DB 'SELECT count(*) FROM days')" \
  "$(awk -v ns="$made" 'BEGIN { print ns / 1e9 }')" "$(($(stat -c %s TALLIX.DB) / 1000000))"

# The best time of three runs, the lines written and the output's digest
# (but the page's line of when it was made). tallix-stats runs on the real
# clock: under libfaketime the page alone costs a tenth of a second more,
# whatever the history holds. The page ends its charts at the history's
# last day, so that it is the same page on any day.
measure() {
  local label=$1 best='' ns start
  shift
  for _ in 1 2 3; do
    start=$(date +%s%N)
    "$build/tallix-stats" "$@" >out.txt
    ns=$(($(date +%s%N) - start))
    if [[ -z $best || $ns -lt $best ]]; then best=$ns; fi
  done
  printf '%-22s %7.3f s %7s lines  %s\n' "$label" "$(awk -v ns="$best" 'BEGIN { print ns / 1e9 }')" \
    "$(wc -l <out.txt)" "$(grep -v 'Made on' out.txt | sha256sum | cut -c1-16)"
}

measure "--days" --days
measure "--months" --months
measure "--years" --years
measure "--top 10" --top 10
measure "--html" --html --end 2026-12-22
measure "--days --node 7" --days --node 7
measure "--top 10 --node 7" --top 10 --node 7
