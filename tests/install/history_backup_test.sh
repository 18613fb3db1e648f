#!/bin/sh
# The README's backup of TALLIX.DB while runs go on: a copy taken under the
# run's lock is a history tallix-stats reads as the original, and restored in
# place it is one a run of tallix goes on with (no "not valid", no
# TALLIX.DB.invalid). The sqlite3 shell's .backup is no such copy: it rewrites
# the header of the first page, whose checksum then fails.
#
#   history_backup_test.sh TALLIX TALLIX_STATS DEMO_BBS_FOLDER
set -eu
tallix=$1
stats=$2
demo=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail() { echo "history_backup_test: $*"; exit 1; }

cp -R "$demo" "$scratch/bbs"
mkdir "$scratch/backup"
cd "$scratch/bbs"
"$tallix" >/dev/null
"$tallix" >/dev/null
[ -f TALLIX.DB ] || fail "the demo's runs made no TALLIX.DB"

# The README's command, as a sysop's crontab would run it.
flock TALLIX.LCK cp TALLIX.DB "$scratch/backup/TALLIX.DB"

"$stats" --days --json >"$scratch/original.json"
"$stats" --days --json "$scratch/backup/TALLIX.DB" >"$scratch/copy.json" ||
  fail "tallix-stats cannot read the copy"
grep -q '"calls"' "$scratch/original.json" || fail "the demo's history has no days"
cmp -s "$scratch/original.json" "$scratch/copy.json" || fail "the copy holds other days"

# A call comes in, the history is lost and the copy is put back: the next run
# takes the copy as its own and adds the call to it.
printf '21:05 Bo Dee connected at 14400 bps on Tue, 12-22-26\r\n' >>ACTIVITY.2
cp "$scratch/backup/TALLIX.DB" TALLIX.DB
"$tallix" >"$scratch/run.txt"
if grep -q 'not valid' "$scratch/run.txt" || ls TALLIX.DB.invalid* >/dev/null 2>&1; then
  cat "$scratch/run.txt"
  fail "the run refused the restored copy"
fi
"$stats" --days --csv >"$scratch/after.csv"
calls=$(awk -F, '$1 == "2026-12-22" { print $2 }' "$scratch/after.csv")
[ "$calls" = 3 ] || fail "2026-12-22 has $calls calls after the restore, not 3"

# Why the README does not say .backup: its copy is damaged for tallix.
if command -v sqlite3 >/dev/null; then
  flock TALLIX.LCK sqlite3 -readonly TALLIX.DB ".backup $scratch/backup/shell.DB"
  if "$stats" --days "$scratch/backup/shell.DB" >/dev/null 2>"$scratch/shell.err"; then
    fail "the sqlite3 shell's .backup now keeps the checksums: the README may name it"
  fi
  grep -q 'damaged' "$scratch/shell.err" || fail "unexpected: $(cat "$scratch/shell.err")"
fi
