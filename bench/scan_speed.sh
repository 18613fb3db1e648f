#!/usr/bin/env bash
# The whole-process speed of a full scan, side by side in one run on the same
# page-cached log: the program against `grep -c -F -f bench/classifier-texts.txt`
# and `wc -l`, the scan that fills the history against one where it is not kept,
# the program on a terminal against the same run piped, and the peak memory of
# the scan against a run with nothing new.
#
#   bench/scan_speed.sh [BUILD_DIR] [LOG_MB] [NODES] [NODE_LOG_MB]
#
# BUILD_DIR holds a Release build with -DTALLIX_BENCHMARKS=ON (tallix and
# tallix_make_log); LOG_MB is the size of the generated log (500). With NODES
# (0: skipped) a run with nothing new over that many nodes' logs of
# NODE_LOG_MB (100) each is timed against the same run over empty logs; the
# logs are hard links to one file, but their first scan reads every one.
# ROUNDS (7) sets how many rounds of three runs each the scan is timed in.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build-release}" && pwd)
log_mb=${2:-500}
nodes=${3:-0}
node_log_mb=${4:-100}
tallix=$build/tallix
texts=$repo/bench/classifier-texts.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A BBS folder with one node: the configuration, the log, and a state file
# that its first run made, kept aside so that every timed run scans it whole.
bbs() {
  mkdir -p "$1"
  printf 'Bench BBS\r\nSysop\r\n\r\nSTATS.BBS\r\n%s\r\nCNP1\r\n\r\n' "$2" >"$1/TALLIX.CFG"
}
bbs "$work/one" 1
"$build/tallix_make_log" $((log_mb * 1000 * 1000)) >"$work/one/ACTIVITY.1"
(cd "$work/one" && "$tallix" >/dev/null && cp TALLIX.DAT TALLIX.DAT.fresh)
log=$work/one/ACTIVITY.1
printf 'log: %s bytes, %s lines\n' "$(stat -c %s "$log")" "$(wc -l <"$log")"

# A scan with the history on fills it anew each time, from the log's first byte.
# Without it, TALLIX.DB is a folder: "History not kept", and the log is read
# for TALLIX.DAT alone.
fresh="sh -c 'cp TALLIX.DAT.fresh TALLIX.DAT; rm -rf TALLIX.DB TALLIX.DB.behind'"
no_history="sh -c 'cp TALLIX.DAT.fresh TALLIX.DAT; rm -rf TALLIX.DB TALLIX.DB.behind; mkdir TALLIX.DB'"
cd "$work/one"
# Every command's output goes to a pipe that hyperfine reads (grep stops at
# the first match when it writes to /dev/null). The commands are timed side by
# side in short rounds, each round giving its own ratios, so that other work
# that comes and goes on the machine weighs on both sides of a ratio alike.
rounds=${ROUNDS:-7}
for round in $(seq 1 "$rounds"); do
  hyperfine --style none -N --output pipe --warmup 1 --runs 3 --export-csv "$work/scan.$round.csv" \
    -n tallix --prepare "$fresh" "$tallix" \
    -n tallix-no-history --prepare "$no_history" "$tallix" \
    -n grep --prepare true "grep -c -F -f $texts $log" \
    -n wc --prepare true "wc -l $log" \
    -n tallix-terminal --prepare "$fresh" "env TERM=xterm script -qec $tallix /dev/null" \
    -n tallix-piped-in-script --prepare "$fresh" "env TERM=xterm script -qec '$tallix | cat' /dev/null"
done

# A command's median time in round $2.
median() { awk -F, -v name="$1" '$1 == name { print $4 }' "$work/scan.$2.csv"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# The median over the rounds of the ratio of $1 to $2, and their range.
ratios() {
  for round in $(seq 1 "$rounds"); do ratio "$(median "$1" "$round")" "$(median "$2" "$round")"; echo; done |
    sort -n | awk '{ r[NR] = $1 } END { printf "%.3f  (rounds %.3f to %.3f)", r[int((NR + 1) / 2)], r[1], r[NR] }'
}
echo "$rounds rounds of 3 runs each"
printf 'scan / grep -c -F -f:  %s  (goal: at most 0.40)\n' "$(ratios tallix grep)"
printf 'scan / wc -l:          %s\n' "$(ratios tallix wc)"
printf 'history / no history:  %s\n' "$(ratios tallix tallix-no-history)"
# The terminal run goes through script and its pseudo-terminal; the fair
# baseline is the same run under script with its output piped.
printf 'terminal / piped:      %s  (goal: at most 1.05; both under script)\n' \
  "$(ratios tallix-terminal tallix-piped-in-script)"
scan_seconds=$(for round in $(seq 1 "$rounds"); do median tallix "$round"; done | sort -n |
  awk '{ s[NR] = $1 } END { print s[int((NR + 1) / 2)] }')
printf 'scan speed:            %s MB/s\n' "$(awk -v s="$scan_seconds" -v mb="$log_mb" 'BEGIN { printf "%.0f", mb / s }')"

# Peak resident memory (KiB) of a full scan and of a run with nothing new.
cp TALLIX.DAT.fresh TALLIX.DAT && rm -rf TALLIX.DB TALLIX.DB.behind
scan_kib=$( { /usr/bin/time -f %M "$tallix" >/dev/null; } 2>&1 )
idle_kib=$( { /usr/bin/time -f %M "$tallix" >/dev/null; } 2>&1 )
printf 'peak memory: scan %s KiB, nothing new %s KiB, ratio %s  (goal: at most 1.15)\n' \
  "$scan_kib" "$idle_kib" "$(ratio "$scan_kib" "$idle_kib")"

if [ "$nodes" -gt 0 ]; then
  # Nothing new over many large logs against the same over empty logs.
  bbs "$work/large" "$nodes"
  bbs "$work/empty" "$nodes"
  "$build/tallix_make_log" $((node_log_mb * 1000 * 1000)) >"$work/large/log"
  for node in $(seq 1 "$nodes"); do
    ln "$work/large/log" "$work/large/ACTIVITY.$node"
    : >"$work/empty/ACTIVITY.$node"
  done
  for folder in large empty; do
    (cd "$work/$folder" && "$tallix" >/dev/null && "$tallix" >/dev/null)
  done
  hyperfine --style basic --output pipe --warmup 2 --runs 20 --export-csv "$work/idle.csv" \
    -n large "cd $work/large && $tallix" \
    -n empty "cd $work/empty && $tallix"
  idle() { awk -F, -v name="$1" '$1 == name { print $4 }' "$work/idle.csv"; }
  printf 'nothing new, %s nodes of %s MB / of empty logs: %s  (goal: at most 1.2)\n' \
    "$nodes" "$node_log_mb" "$(ratio "$(idle large)" "$(idle empty)")"
fi
