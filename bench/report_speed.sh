#!/usr/bin/env bash
# The time and the size of tallix-stats' web page for a board with two years
# of history: a generated board of NODES nodes whose logs hold CALLS calls a
# day on each node from 2025-01-01 to 2026-12-31, scanned by TALLIX (which
# fills TALLIX.DB), then the page made ROUNDS times; the best time, the peak
# memory and the page's size are printed (the goals: within a second, under
# 1 MB).
#
#   bench/report_speed.sh [BUILD_DIR] [NODES] [CALLS] [ROUNDS]
#
# BUILD_DIR holds a Release build (tallix and tallix-stats; build-release).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build-release}" && pwd)
nodes=${2:-8}
calls=${3:-40}
rounds=${4:-5}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The clock stands at the end of the two years: faketime's library preloaded
# straight away, as the tests do (its wrapper would share a semaphore between
# runs). Only the program's clock is faked: bash's own times the runs, and
# GNU time gives the peak memory.
fake_clock=$(ls /usr/lib/*/faketime/libfaketime.so.1 | head -1)
at() {
  LD_PRELOAD=$fake_clock FAKETIME=$1 "${@:2}"
}
TIMEFORMAT=%R
cd "$work"
mkdir BACKUP
printf 'Bench BBS\r\nSysop\r\n\r\nSTATS.BBS\r\n%s\r\nCN1\r\nBACKUP/\r\n' "$nodes" >TALLIX.CFG

# One node's log (lines end in CR LF, as the host writes them): each day of the two years, CALLS calls spread over the day
# at speeds and with activity that vary by node, day and call.
for node in $(seq 1 "$nodes"); do
  awk -v node="$node" -v calls="$calls" 'BEGIN {
    split("31 28 31 30 31 30 31 31 30 31 30 31", length_of)
    split("Sun Mon Tue Wed Thu Fri Sat", weekday)
    split("2400 9600 14400 19200 28800 33600", speed)
    weekday_index = 3  # 2025-01-01 was a Wednesday
    for (year = 25; year <= 26; ++year) for (month = 1; month <= 12; ++month)
      for (day = 1; day <= length_of[month]; ++day) {
        date = sprintf("%s, %02d-%02d-%02d", weekday[weekday_index + 1], month, day, year)
        for (call = 0; call < calls; ++call) {
          minute = int(call * 1380 / calls)
          name = "Caller " (node * 7 + call) % 97
          printf "%02d:%02d %s connected at %s bps on %s\r\n", int(minute / 60), minute % 60, name,
                 speed[(node + day + call) % 6 + 1], date
          if (call % 5 == 0) printf "%02d:%02d %s message left for Sysop\r\n", int(minute / 60), minute % 60, name
          if (call % 7 == 0) printf "%02d:%02d * DOOR LORD opened\r\n", int(minute / 60), minute % 60
          if (call % 3 == 0) printf "%02d:%02d %s FILE.ZIP downloaded from area 2\r\n", int(minute / 60), minute % 60, name
          printf "%02d:%02d %s Signed off. Time Logged: %d with 1 calls today\r\n", int((minute + 20) / 60),
                 (minute + 20) % 60, name, 5 + call % 30
        }
        weekday_index = (weekday_index + 1) % 7
      }
  }' >"ACTIVITY.$node"
done

# The first run prepares TALLIX.DAT, the second scans the logs into both stores.
at '2026-12-31 23:50:00' "$build/tallix" >/dev/null
at '2026-12-31 23:50:00' "$build/tallix" >/dev/null
days=$(sqlite3 TALLIX.DB 'SELECT count(DISTINCT day) FROM days' 2>/dev/null || echo '?')
echo "board: $nodes nodes, $calls calls a day each, $(du -sh --apparent-size ACTIVITY.* | tail -1 |
  cut -f1) a log, $days days in TALLIX.DB ($(du -h --apparent-size TALLIX.DB | cut -f1))"

best=
for _ in $(seq 1 "$rounds"); do
  seconds=$({ time at '2026-12-31 23:55:00' /usr/bin/time -f %M -o memory.txt \
    "$build/tallix-stats" --html -o report.html; } 2>&1)
  if [ -z "$best" ] || awk -v a="$seconds" -v b="$best" 'BEGIN { exit !(a < b) }'; then
    best=$seconds
    peak=$(cat memory.txt)
  fi
done
echo "tallix-stats --html: best of $rounds ${best} s, peak memory ${peak} KB, page $(wc -c <report.html) bytes"
seconds=$({ time at '2026-12-31 23:55:00' "$build/tallix-stats" --png days.png --days; } 2>&1)
echo "tallix-stats --png days.png --days: $seconds s, picture $(wc -c <days.png) bytes"
