#!/usr/bin/env bash
# Damages a TALLIX.DB of two years of three nodes at random places (bits
# flipped, bytes overwritten, pages zeroed, the file cut short) and in crafted
# ways (layout versions, a trigger and a view that loop, tables dropped, a
# database of someone else's, a mark's fingerprint or read position changed),
# then runs tallix-stats and tallix on it. For each trial:
#   - no crash and no hang: every run ends within 10 seconds;
#   - TALLIX.DAT and STATS.BBS byte for byte what an undisturbed run leaves;
#   - damage found is kept as TALLIX.DB.invalid and the history filled again
#     from the logs to the undisturbed run's days; damage not found left the
#     days as they were (else it is counted "silently wrong");
#   - tallix-stats either reads the undisturbed days or says the history is
#     damaged, never fails otherwise.
#
#   tests/reliability/corruption_suite.sh TALLIX TALLIX_STATS [RANDOM_TRIALS] [SEED]
#
# CI runs a few dozen trials; run it with more for the figures, e.g. 2000.
set -euo pipefail
tallix=$(realpath "$1")
stats=$(realpath "$2")
trials=${3:-40}
seed=${4:-1}
export TZ=UTC ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
RANDOM=$seed

libfaketime=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime.so.1$' | head -n 1)
[ -n "$libfaketime" ] || { echo "libfaketime not found" >&2; exit 1; }
# File times as the system keeps them: the history tells a file another
# program wrote by its change time.
export NO_FAKE_STAT=1

run_at() { (cd "$1" && LD_PRELOAD=$libfaketime FAKETIME="$2" timeout 10 "$tallix" >"$1.out" 2>"$1.err"); }
stats_days() {
  (cd "$1" && LD_PRELOAD=$libfaketime FAKETIME="$2" timeout 10 "$stats" --days --csv >"$1.stats" 2>"$1.stats-err")
}
days_of() { sqlite3 -readonly "$1/TALLIX.DB" 'select * from days order by node, day' | sha256sum; }

# Two years of three nodes, then a day's more calls for the run under test.
template=$work/template
mkdir -p "$template"
printf 'Corruption Board\r\nsysop\r\n\r\nSTATS.BBS\r\n3\r\nCN1\r\n\r\n' >"$template/TALLIX.CFG"
(cd "$template" && LD_PRELOAD=$libfaketime FAKETIME="2024-12-31 23:00:00" "$tallix" >/dev/null 2>&1)
for node in 1 2 3; do
  awk -v node="$node" 'BEGIN {
    split("2400 9600 14400 28800 33600", speeds, " ");
    split("31 28 31 30 31 30 31 31 30 31 30 31", length_of, " ");
    split("Sun Mon Tue Wed Thu Fri Sat", names, " ");
    weekday = 3;  # 2025-01-01 was a Wednesday
    for (year = 25; year <= 26; year++) for (month = 1; month <= 12; month++) {
      for (day = 1; day <= length_of[month]; day++) {
        for (call = 0; call < 2 + (day + node) % 3; call++) {
          h = (call * 7 + node) % 24;
          printf "%02d:%02d Caller %d connected at %s bps on %s, %02d-%02d-%02d\r\n", h, call, call, speeds[(day + call) % 5 + 1], names[weekday % 7 + 1], month, day, year;
          if (call % 2) printf "%02d:%02d Caller message left for Sysop\r\n", h, call + 1;
          printf "%02d:%02d Signed off. Time Logged: %d with 1 calls today\r\n", h, call + 9, (day * call) % 40;
        }
        weekday++;
      }
    }
  }' >"$template/ACTIVITY.$node"
done
run_at "$template" "2026-12-31 23:30:00"
for node in 1 2 3; do
  printf '23:40 Late Caller connected at 28800 bps on Thu, 12-31-26\r\n23:50 Signed off. Time Logged: 10 with 1 calls today\r\n' >>"$template/ACTIVITY.$node"
done
now="2026-12-31 23:55:00"

reference=$work/reference
cp -a "$template" "$reference"
stats_days "$reference" "$now"
run_at "$reference" "$now"
expected_dat=$(sha256sum <"$reference/TALLIX.DAT")
expected_display=$(sha256sum <"$reference/STATS.BBS")
expected_days=$(days_of "$reference")
expected_stats=$(sha256sum <"$reference.stats")
size=$(stat -c %s "$template/TALLIX.DB")
pages=$((size / 4096))

damaged_at=
crashes=0 hangs=0 wrong_dat=0 detected=0 silent=0 harmless=0 not_refilled=0 stats_failed=0 stats_damaged=0
total=0

# Applies damage `kind` to the history in `folder`.
damage() {
  local folder=$1 kind=$2 db=$1/TALLIX.DB
  local offset=$(( (RANDOM * 32768 + RANDOM) % size ))
  damaged_at=$offset
  case $kind in
    flip)
      local byte
      byte=$(od -An -tu1 -j "$offset" -N1 "$db" | tr -d ' ')
      printf "$(printf '\\%03o' $((byte ^ (1 << (RANDOM % 8)))))" |
        dd of="$db" bs=1 seek="$offset" conv=notrunc status=none ;;
    overwrite) head -c $((1 + RANDOM % 16)) /dev/urandom |
        dd of="$db" bs=1 seek="$offset" conv=notrunc status=none ;;
    zero) dd if=/dev/zero of="$db" bs=4096 seek=$((RANDOM % pages)) count=1 conv=notrunc status=none ;;
    truncate) truncate -s "$offset" "$db" ;;
    *) sqlite3 "$db" "$kind" >/dev/null 2>&1 || true ;;
  esac
}

trial() {
  local kind=$1
  total=$((total + 1))
  local folder=$work/trial-$total
  cp -a "$template" "$folder"
  damage "$folder" "$kind"
  local status=0
  stats_days "$folder" "$now" || status=$?
  if [ "$status" -ge 124 ]; then
    crashes=$((crashes + 1)); echo "tallix-stats crashed or hung ($status) after $kind" >&2
  elif [ "$status" = 0 ]; then
    if [ "$(sha256sum <"$folder.stats")" != "$expected_stats" ]; then
      stats_failed=$((stats_failed + 1)); echo "tallix-stats read other days after $kind ($damaged_at)" >&2
      cp "$folder/TALLIX.DB" "$work/../stats-failed-$total.db" 2>/dev/null || true
    fi
  elif grep -q "TALLIX.DB is damaged; the next run of tallix keeps it aside and begins it anew" "$folder.stats-err"; then
    stats_damaged=$((stats_damaged + 1))
  else
    stats_failed=$((stats_failed + 1)); echo "tallix-stats after $kind: $(cat "$folder.stats-err")" >&2
  fi
  status=0
  run_at "$folder" "$now" || status=$?
  if [ "$status" = 124 ]; then
    hangs=$((hangs + 1)); echo "tallix hung after $kind" >&2; return
  elif [ "$status" != 0 ]; then
    crashes=$((crashes + 1)); echo "tallix ended $status after $kind: $(tail -3 "$folder.err")" >&2; return
  fi
  if [ "$(sha256sum <"$folder/TALLIX.DAT")" != "$expected_dat" ] ||
     [ "$(sha256sum <"$folder/STATS.BBS")" != "$expected_display" ]; then
    wrong_dat=$((wrong_dat + 1)); echo "TALLIX.DAT or STATS.BBS differs after $kind" >&2
  fi
  if grep -aq "TALLIX.DB was not valid; kept as" "$folder.out"; then
    detected=$((detected + 1))
    [ "$(days_of "$folder")" = "$expected_days" ] || {
      not_refilled=$((not_refilled + 1)); echo "history not filled again after $kind" >&2; }
  elif [ "$(days_of "$folder")" = "$expected_days" ]; then
    harmless=$((harmless + 1))
  else
    silent=$((silent + 1)); echo "days silently wrong after $kind" >&2
  fi
}

for _ in $(seq 1 "$trials"); do
  for kind in flip overwrite zero truncate; do trial "$kind"; done
done
for crafted in \
  "PRAGMA user_version = -1" "PRAGMA user_version = 2000000000" "PRAGMA user_version = 0" \
  "CREATE TRIGGER spin AFTER UPDATE ON days BEGIN WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT count(*) FROM r; END" \
  "DROP TABLE days; CREATE VIEW days AS WITH RECURSIVE r(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM r) SELECT x AS node FROM r" \
  "DROP TABLE logs; DROP TABLE run_logs" \
  "UPDATE logs SET fingerprint = x'00' || substr(fingerprint, 2) WHERE node = 2" \
  "UPDATE logs SET read_position = 3000000000 WHERE node = 3" \
  "PRAGMA journal_mode = WAL"; do
  trial "$crafted"
done
# A database of someone else's in its place.
total=$((total + 1))
foreign=$work/trial-foreign
cp -a "$template" "$foreign"
rm "$foreign/TALLIX.DB"
sqlite3 "$foreign/TALLIX.DB" "CREATE TABLE notes (t); INSERT INTO notes VALUES ('theirs')"
run_at "$foreign" "$now"
if grep -aq "kept as" "$foreign.out" && [ "$(sha256sum <"$foreign/TALLIX.DAT")" = "$expected_dat" ] &&
   [ "$(days_of "$foreign")" = "$expected_days" ]; then
  detected=$((detected + 1))
else
  not_refilled=$((not_refilled + 1)); echo "a foreign database was not kept aside" >&2
fi

echo "trials $total; detected $detected; harmless $harmless; silently wrong $silent;" \
  "crashes $crashes; hangs $hangs; TALLIX.DAT wrong $wrong_dat; not filled again $not_refilled;" \
  "tallix-stats: said damaged $stats_damaged, failed otherwise $stats_failed"
[ $((silent + crashes + hangs + wrong_dat + not_refilled + stats_failed)) = 0 ]
