#!/usr/bin/env bash
# tallix-stats' own bounds on a history of many events: the peak memory and
# the time of --events in each form (table, --json, --csv) over EVENTS
# events, and of the web page and the table of days over the widest range
# (--begin 0001-01-01 --end 9999-12-31) against the history's own range. The
# goals: the events' memory flat in their number (but for those recorded
# after their moment, few), the widest range costing what the history's own
# days cost.
#
#   bench/stats_bounds.sh [BUILD_DIR] [EVENTS]
#
# BUILD_DIR holds a Release build (tallix and tallix-stats; build-release);
# EVENTS is 500000 unless given. The history is filled with the sqlite3 shell.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build-release}" && pwd)
events=${2:-500000}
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
sqlite3 TALLIX.DB "
  WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < $events)
  INSERT INTO events (kind, started, ended, detail)
    SELECT 'run', datetime('2027-01-01', '+' || (i * 300) || ' seconds'),
           datetime('2027-01-01', '+' || (i * 300 + 1) || ' seconds'), 'scan' FROM n;
  INSERT OR IGNORE INTO run_logs (event, node, bytes_read, lines_read)
    SELECT id, 1, id * 100, id FROM events WHERE kind = 'run';"

# The peak memory (kB) and the seconds of one run, and the lines it wrote.
measure() {
  local label=$1
  shift
  /usr/bin/time -f '%M %e' -o time.txt \
    env LD_PRELOAD="$fake_clock" FAKETIME="@2026-12-23 09:00:00" "$build/tallix-stats" "$@" >out.txt
  read -r peak seconds <time.txt
  printf '%-34s %8s kB peak %6s s %9s lines\n' "$label" "$peak" "$seconds" "$(wc -l <out.txt)"
}

echo "$events events in the history"
measure "--events (table)" --events
measure "--events --json" --events --json
measure "--events --csv" --events --csv
# One event recorded after its moment, as a run's event follows the replaced
# logs it met: it is held and merged into its place.
sqlite3 TALLIX.DB "INSERT INTO events (kind, started, detail) VALUES ('reset', '2027-01-01 00:00:00', '/RE')"
measure "--events --json, one recorded late" --events --json
first=$(sqlite3 TALLIX.DB "SELECT min(day) FROM days")
last=$(sqlite3 TALLIX.DB "SELECT max(day) FROM days")
measure "--html, the history's own range" --html --begin "$first" --end "$last"
cp out.txt own.html
measure "--html, the widest range" --html --begin 0001-01-01 --end 9999-12-31
cmp -s out.txt own.html && echo "the widest range's page is the history's own range's" ||
  echo "the widest range's page differs from the history's own range's"
measure "--days, the widest range" --days --begin 0001-01-01 --end 9999-12-31
