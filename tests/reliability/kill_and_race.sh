#!/usr/bin/env bash
# Proves that runs killed at random instants, and runs started together, never
# lose or double a count: after one complete run, TALLIX.DAT holds byte for
# byte what one undisturbed run leaves. The clock stands still (faketime), so
# the two files can be compared whole.
#
#   tests/reliability/kill_and_race.sh TALLIX_BINARY [KILL_TRIALS] [RACE_ROUNDS]
#
# CI runs a few of each; run it with more for a longer proof, e.g. 200 50.
set -euo pipefail
tallix=$(realpath "$1")
trials=${2:-12}
rounds=${3:-3}
when="2026-12-22 09:00:00"
export TZ=UTC ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fake clock's library itself, not the faketime command: the command
# forks, and a kill must reach the run, not the wrapper around it.
libfaketime=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime.so.1$' | head -n 1)
[ -n "$libfaketime" ] || { echo "libfaketime not found" >&2; exit 1; }
export FAKETIME="$when"

# Becomes TALLIX, run in a folder: started with &, $! is TALLIX itself.
start() { cd "$1" && LD_PRELOAD=$libfaketime exec "$tallix" >/dev/null 2>&1; }
run() { (start "$1") || true; }

# A BBS of three nodes whose logs take the program about a second.
template=$work/template
mkdir -p "$template"
printf 'Race Board\r\nsysop\r\n\r\nSTATS.BBS\r\n3\r\nCN1\r\n\r\n' >"$template/TALLIX.CFG"
for node in 1 2 3; do
  awk -v node="$node" 'BEGIN {
    split("300 1200 2400 9600 14400 28800 33600 57600", speeds, " ");
    split("Sun Mon Tue Wed Thu Fri Sat", days, " ");
    for (i = 0; i < 60000; i++) {
      h = sprintf("%02d", (i + node) % 24);
      printf "%s:05 Caller %d connected at %s bps on %s, 01-%02d-95\r\n", h, i, speeds[i % 8 + 1], days[i % 7 + 1], i % 28 + 1;
      printf "%s:06 Caller %d message left for Sysop\r\n", h, i;
      if (i % 3 == 0) printf "%s:07 * DOOR LORD opened\r\n", h;
      if (i % 5 == 0) printf "%s:08 FILE.ZIP UPLOADED in 120 seconds\r\n", h;
      printf "%s:30 Signed off. Time Logged: %d with 1 calls today\r\n", h, i % 7;
    }
  }' >"$template/ACTIVITY.$node"
done
run "$template"  # the first run prepares TALLIX.DAT

reference=$work/reference
cp -r "$template" "$reference"
started=$(date +%s%N)
run "$reference"
took_ms=$(( ($(date +%s%N) - started) / 1000000 + 1 ))
expected=$(sha256sum <"$reference/TALLIX.DAT")

# What the host appends between a killed run and the next one, and what one
# undisturbed run makes of the logs with it.
appended=$'23:59 Late Caller connected at 2400 bps on Sat, 01-28-95\r\n23:59 * New user added\r\n'
reference_appended=$work/reference-appended
cp -r "$template" "$reference_appended"
for node in 1 2 3; do printf '%s' "$appended" >>"$reference_appended/ACTIVITY.$node"; done
run "$reference_appended"
expected_appended=$(sha256sum <"$reference_appended/TALLIX.DAT")

lost=0
for trial in $(seq 1 "$trials"); do
  folder=$work/kill-$trial
  cp -r "$template" "$folder"
  # Every other trial, the host appends to the logs before the next run.
  appending=$((trial % 2))
  start "$folder" &
  victim=$!
  # A random instant of the run, from the start to a little past its end.
  at_ms=$((RANDOM % (took_ms + took_ms / 10 + 1)))
  sleep "$((at_ms / 1000)).$(printf '%03d' $((at_ms % 1000)))"
  kill -9 "$victim" 2>/dev/null || true
  wait "$victim" 2>/dev/null || true
  want=$expected
  if [ "$appending" = 1 ]; then
    for node in 1 2 3; do printf '%s' "$appended" >>"$folder/ACTIVITY.$node"; done
    want=$expected_appended
  fi
  run "$folder"
  if [ "$(sha256sum <"$folder/TALLIX.DAT")" != "$want" ]; then
    echo "kill trial $trial: TALLIX.DAT differs from one undisturbed run" >&2
    lost=$((lost + 1))
  fi
  leftovers=$(find "$folder" -name '*.tallix-new' | wc -l)
  if [ "$leftovers" != 0 ]; then
    echo "kill trial $trial: a temporary file outlived the next run" >&2
    lost=$((lost + 1))
  fi
  rm -rf "$folder"
done

doubled=0
for round in $(seq 1 "$rounds"); do
  folder=$work/race-$round
  cp -r "$template" "$folder"
  pids=()
  for _ in 1 2 3 4 5 6 7 8; do
    start "$folder" &
    pids+=($!)
  done
  wait "${pids[@]}" || true
  run "$folder"
  if [ "$(sha256sum <"$folder/TALLIX.DAT")" != "$expected" ]; then
    echo "race round $round: eight runs together did not count as one" >&2
    doubled=$((doubled + 1))
  fi
  rm -rf "$folder"
done

echo "$trials kill trials: $lost differ; $rounds rounds of eight runs: $doubled differ"
[ "$lost" = 0 ] && [ "$doubled" = 0 ]
