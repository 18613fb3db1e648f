#!/usr/bin/env bash
# Proves that runs killed at random instants, and runs started together, never
# lose or double a count: after one complete run, TALLIX.DAT holds byte for
# byte what one undisturbed run leaves, and TALLIX.DB the same days. The clock stands still (faketime), so
# the two files can be compared whole.
#
# A reset with log backup killed at random instants, then one complete run,
# likewise leaves what an undisturbed reset and a run after it leave, the
# calls written since the last scan in the history included.
#
# Whatever the machine, half the runs scan with one thread and half with
# four (each log long enough to be read in pieces), and a run finishing what
# a killed one began uses the other count: what one thread leaves, four do.
#
#   tests/reliability/kill_and_race.sh TALLIX_BINARY [KILL_TRIALS] [RACE_ROUNDS] [RESET_TRIALS]
#
# CI runs a few of each; run it with more for a longer proof, e.g. 200 50 100.
set -euo pipefail
tallix=$(realpath "$1")
trials=${2:-12}
rounds=${3:-3}
reset_trials=${4:-$((trials / 3))}
when="2026-12-22 09:00:00"
export TZ=UTC ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fake clock's library itself, not the faketime command: the command
# forks, and a kill must reach the run, not the wrapper around it.
. "$(dirname "$0")/fake_clock.sh"
export FAKETIME="$when"

# Becomes TALLIX, run in a folder: started with &, $! is TALLIX itself.
start() { cd "$1" && shift && LD_PRELOAD=$libfaketime exec "$tallix" "$@" >/dev/null 2>&1; }
run() { (start "$@") || true; }
# The history's days, as one text.
days_of() { sqlite3 -readonly "$1/TALLIX.DB" 'select * from days order by node, day' | sha256sum; }
# Where the history has read each log to, and the day rule's state there.
marks_of() { sqlite3 -readonly "$1/TALLIX.DB" 'select * from logs order by node' | sha256sum; }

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

# How long an undisturbed run takes with one thread and with four, which
# leave the same.
declare -A took_ms
for jobs in 1 4; do
  reference=$work/reference-$jobs
  cp -r "$template" "$reference"
  started=$(date +%s%N)
  run "$reference" --jobs "$jobs"
  took_ms[$jobs]=$(( ($(date +%s%N) - started) / 1000000 + 1 ))
done
reference=$work/reference-1
expected=$(sha256sum <"$reference/TALLIX.DAT")
expected_days=$(days_of "$reference")
differ=0
if [ "$(sha256sum <"$work/reference-4/TALLIX.DAT")" != "$expected" ] ||
   [ "$(days_of "$work/reference-4")" != "$expected_days" ]; then
  echo "a run with four threads did not leave what a run with one leaves" >&2
  differ=1
fi

# What the host appends between a killed run and the next one, and what one
# undisturbed run makes of the logs with it.
appended=$'23:59 Late Caller connected at 2400 bps on Sat, 01-28-95\r\n23:59 * New user added\r\n'
reference_appended=$work/reference-appended
cp -r "$template" "$reference_appended"
for node in 1 2 3; do printf '%s' "$appended" >>"$reference_appended/ACTIVITY.$node"; done
run "$reference_appended" --jobs 1
expected_appended=$(sha256sum <"$reference_appended/TALLIX.DAT")
expected_appended_days=$(days_of "$reference_appended")

lost=0
lost_days=0
for trial in $(seq 1 "$trials"); do
  folder=$work/kill-$trial
  cp -r "$template" "$folder"
  # Every other trial, the host appends to the logs before the next run;
  # every other pair of trials, the killed run has four threads and the next
  # one, one (else the other way round).
  appending=$((trial % 2))
  jobs=$(( (trial + 1) / 2 % 2 == 1 ? 4 : 1 ))
  start "$folder" --jobs "$jobs" &
  victim=$!
  # A random instant of the run, from the start to a little past its end.
  at_ms=$((RANDOM % (took_ms[$jobs] + took_ms[$jobs] / 10 + 1)))
  sleep "$((at_ms / 1000)).$(printf '%03d' $((at_ms % 1000)))"
  kill -9 "$victim" 2>/dev/null || true
  wait "$victim" 2>/dev/null || true
  clear_killed_fake_clocks
  want=$expected
  want_days=$expected_days
  if [ "$appending" = 1 ]; then
    for node in 1 2 3; do printf '%s' "$appended" >>"$folder/ACTIVITY.$node"; done
    want=$expected_appended
    want_days=$expected_appended_days
  fi
  run "$folder" --jobs $((5 - jobs))
  if [ "$(sha256sum <"$folder/TALLIX.DAT")" != "$want" ]; then
    echo "kill trial $trial (--jobs $jobs killed at $at_ms ms): TALLIX.DAT differs from one undisturbed run" >&2
    lost=$((lost + 1))
  fi
  if [ "$(days_of "$folder")" != "$want_days" ]; then
    echo "kill trial $trial (--jobs $jobs killed at $at_ms ms): TALLIX.DB's days differ from one undisturbed run's" >&2
    lost_days=$((lost_days + 1))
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
  # Odd rounds race runs of four threads, even ones runs of one.
  jobs=$(( round % 2 == 1 ? 4 : 1 ))
  pids=()
  for _ in 1 2 3 4 5 6 7 8; do
    start "$folder" --jobs "$jobs" &
    pids+=($!)
  done
  wait "${pids[@]}" || true
  run "$folder" --jobs $((5 - jobs))
  if [ "$(sha256sum <"$folder/TALLIX.DAT")" != "$expected" ]; then
    echo "race round $round (--jobs $jobs): eight runs together did not count as one" >&2
    doubled=$((doubled + 1))
  fi
  if [ "$(days_of "$folder")" != "$expected_days" ]; then
    echo "race round $round (--jobs $jobs): eight runs together did not fill TALLIX.DB's days as one" >&2
    doubled=$((doubled + 1))
  fi
  rm -rf "$folder"
done

# Resets with log backup: 255 nodes, so that the renames take a while.
reset_template=$work/reset-template
mkdir -p "$reset_template/OLD"
printf 'Race Board\r\nsysop\r\n\r\nSTATS.BBS\r\n255\r\nCN1\r\nOLD/\r\n' >"$reset_template/TALLIX.CFG"
for node in $(seq 1 255); do
  printf '10:%02d Caller connected at 14400 bps on Mon, 01-02-95\r\n10:%02d * DOOR LORD opened\r\n' \
    "$((node % 60))" "$((node % 60))" >"$reset_template/ACTIVITY.$node"
done
run "$reset_template"
run "$reset_template"  # statistics counted, so that the old positions and totals show
# A call on every node since that scan, which the reset reads for the history
# before the log goes.
for node in $(seq 1 255); do
  printf '10:%02d Caller connected at 2400 bps on Mon, 01-02-95\r\n' "$((node % 60))" \
    >>"$reset_template/ACTIVITY.$node"
done

# The host's first call on a node whose log the reset took.
new_call=$'11:00 Caller connected at 2400 bps on Tue, 01-03-95\r\n'
reset_done=$work/reset-done
cp -r "$reset_template" "$reset_done"
started=$(date +%s%N)
run "$reset_done" /RB
reset_ms=$(( ($(date +%s%N) - started) / 1000000 + 1 ))
not_reset=$work/not-reset
cp -r "$reset_template" "$not_reset"
run "$not_reset" --jobs 1
expected_not_reset=$(sha256sum <"$not_reset/TALLIX.DAT")

unfinished=0
# Two calls on each of the 255 nodes: one scanned, one written since.
if [ "$(sqlite3 -readonly "$reset_done/TALLIX.DB" 'select sum(calls) from days')" != 510 ]; then
  echo "the undisturbed reset did not keep in TALLIX.DB every call its logs held" >&2
  unfinished=$((unfinished + 1))
fi
for trial in $(seq 1 "$reset_trials"); do
  folder=$work/reset-$trial
  cp -r "$reset_template" "$folder"
  start "$folder" /RB &
  victim=$!
  at_ms=$((RANDOM % (reset_ms + reset_ms / 10 + 1)))
  sleep "$((at_ms / 1000)).$(printf '%03d' $((at_ms % 1000)))"
  kill -9 "$victim" 2>/dev/null || true
  wait "$victim" 2>/dev/null || true
  clear_killed_fake_clocks
  # The reset began once its record was whole or a log was taken; the host
  # then begins a new log on every node whose log is gone.
  began=0
  [ "$(head -c 21 "$folder/TALLIX.DAT.reset" 2>/dev/null)" = "TALLIX pending reset " ] &&
    [ "$(tail -c 1 "$folder/TALLIX.DAT.reset" | od -An -c | tr -d ' ')" = '\n' ] && began=1
  reference=$work/reset-reference-$trial
  cp -r "$reset_done" "$reference"
  for node in $(seq 1 255); do
    if [ ! -e "$folder/ACTIVITY.$node" ]; then
      began=1
      printf '%s' "$new_call" >"$folder/ACTIVITY.$node"
      printf '%s' "$new_call" >"$reference/ACTIVITY.$node"
    fi
  done
  run "$folder" --jobs 4
  if [ "$began" = 1 ]; then
    run "$reference" --jobs 1
    if [ "$(sha256sum <"$folder/TALLIX.DAT")" != "$(sha256sum <"$reference/TALLIX.DAT")" ] ||
       ! diff -r -q "$folder/OLD" "$reference/OLD" >/dev/null ||
       [ "$(days_of "$folder")" != "$(days_of "$reference")" ] ||
       [ "$(marks_of "$folder")" != "$(marks_of "$reference")" ] ||
       [ "$(sqlite3 -readonly "$folder/TALLIX.DB" \
             "select count(*) from events where kind = 'replaced log'")" != 0 ]; then
      # (a log the reset took is no replaced log: the history starts it over)
      echo "reset trial $trial (killed at $at_ms ms): not what an undisturbed reset and a run leave" >&2
      unfinished=$((unfinished + 1))
    fi
  elif [ "$(sha256sum <"$folder/TALLIX.DAT")" != "$expected_not_reset" ]; then
    echo "reset trial $trial (killed at $at_ms ms, before it began): TALLIX.DAT changed" >&2
    unfinished=$((unfinished + 1))
  fi
  if [ -e "$folder/TALLIX.DAT.reset" ] || [ -n "$(find "$folder" -name '*.tallix-new')" ]; then
    echo "reset trial $trial: the reset's files outlived the next run" >&2
    unfinished=$((unfinished + 1))
  fi
  rm -rf "$folder" "$reference"
done

echo "$trials kill trials: $lost differ in TALLIX.DAT, $lost_days in TALLIX.DB's days; $rounds rounds of eight runs: $doubled differ;" \
  "$reset_trials killed resets: $unfinished differ"
[ "$differ" = 0 ] && [ "$lost" = 0 ] && [ "$lost_days" = 0 ] && [ "$doubled" = 0 ] &&
  [ "$unfinished" = 0 ]
