#!/usr/bin/env bash
# The whole-process speed of a full scan, side by side in one run on the same
# page-cached logs: the program against `grep -c -F -f bench/classifier-texts.txt`
# and `wc -l`, the scan that fills the history against one where it is not kept,
# the program on a terminal against the same run piped, the scan on one thread
# and on several, and the peak memory of the scan.
#
#   bench/scan_speed.sh [BUILD_DIR] [LOG_MB] [NODES] [NODE_LOG_MB]
#
# BUILD_DIR holds a Release build with -DTALLIX_BENCHMARKS=ON (tallix and
# tallix_make_log); LOG_MB is the size of the generated log (500). With NODES
# (0: skipped; 255 for the figures of docs/performance.md) two boards of that
# many nodes are timed: one whose logs of NEW_LOG_MB each are all new, scanned
# on CORES threads against one, and a run with nothing new over logs of
# NODE_LOG_MB (100) each against the same run over empty logs. A board's logs
# are hard links to one file, but a scan reads every one.
#
# Set in the environment:
#   ROUNDS (7)            how many rounds of three runs each a part is timed in
#   CORES (8)             the cores of the parallel figures: `taskset` to the
#                         first CORES processors the script may use, --jobs CORES
#   SCALING (1 2 4 8 14)  the thread counts of the scaling table, each under
#                         `taskset` to as many cores (more than there are: skipped)
#   SMALL_LOG_MB (5)      the short log whose peak memory the long one's is held to
#   NEW_LOG_MB (20)       each node's log on the board whose logs are all new
# A short form that runs in a few seconds:
#   ROUNDS=1 CORES=2 SCALING="1 2" SMALL_LOG_MB=1 NEW_LOG_MB=1 \
#     bench/scan_speed.sh BUILD_DIR 20 4 2
# A tallix that takes no --jobs (an older build) is timed as a single thread
# and the figures on several threads are skipped; a tallix_make_log without
# --random-stamps skips the log of stamps at random.
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build-release}" && pwd)
log_mb=${2:-500}
nodes=${3:-0}
node_log_mb=${4:-100}
rounds=${ROUNDS:-7}
cores=${CORES:-8}
scaling=${SCALING:-1 2 4 8 14}
small_log_mb=${SMALL_LOG_MB:-5}
new_log_mb=${NEW_LOG_MB:-20}
tallix=$build/tallix
make_log=$build/tallix_make_log
texts=$repo/bench/classifier-texts.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The processors this process may run on, one a line, and `taskset` to the
# first $1 of them: the parallel figures need that many to themselves.
mapfile -t usable < <(sed -n 's/^Cpus_allowed_list:[[:space:]]*//p' /proc/self/status |
  tr ',' '\n' | awk -F- '{ last = NF > 1 ? $2 : $1; for (cpu = $1; cpu <= last; ++cpu) print cpu }')
on() { echo "taskset -c $(printf '%s\n' "${usable[@]:0:$1}" | paste -sd, -)"; }
if [ "$cores" -gt "${#usable[@]}" ]; then
  echo "only ${#usable[@]} processors to run on: CORES=${#usable[@]}, not $cores"
  cores=${#usable[@]}
fi
# An older build takes no --jobs: its one thread is the --jobs 1 of a new one.
if "$tallix" --jobs 1 --version >/dev/null 2>&1; then
  one_thread=" --jobs 1"
  threads() { echo " --jobs $1"; }
else
  echo "this tallix takes no --jobs: the figures on several threads are skipped"
  one_thread=""
  threads() { return 1; }
fi

# A BBS folder with $2 nodes: the configuration and, after bbs_state, a state
# file that its first run made, kept aside so that every timed run scans its
# logs whole. fresh_in gives the command that puts it back before a run.
bbs() {
  mkdir -p "$1"
  printf 'Bench BBS\r\nSysop\r\n\r\nSTATS.BBS\r\n%s\r\nCNP1\r\n\r\n' "$2" >"$1/TALLIX.CFG"
}
bbs_state() { (cd "$1" && "$tallix" >/dev/null && cp TALLIX.DAT TALLIX.DAT.fresh); }
fresh_in() { echo "sh -c 'cd $1 && cp TALLIX.DAT.fresh TALLIX.DAT; rm -rf TALLIX.DB TALLIX.DB.behind'"; }

bbs "$work/one" 1
"$make_log" $((log_mb * 1000 * 1000)) >"$work/one/ACTIVITY.1"
bbs_state "$work/one"
log=$work/one/ACTIVITY.1
printf 'log: %s bytes, %s lines\n' "$(stat -c %s "$log")" "$(wc -l <"$log")"

# A scan with the history on fills it anew each time, from the log's first byte.
# Without it, TALLIX.DB is a folder: "History not kept", and the log is read
# for TALLIX.DAT alone.
fresh="sh -c 'cp TALLIX.DAT.fresh TALLIX.DAT; rm -rf TALLIX.DB TALLIX.DB.behind'"
no_history="sh -c 'cp TALLIX.DAT.fresh TALLIX.DAT; rm -rf TALLIX.DB TALLIX.DB.behind; mkdir TALLIX.DB'"
cd "$work/one"
# Every command's output goes to a pipe that hyperfine reads (grep stops at
# the first match when it writes to /dev/null). The commands of a part are
# timed side by side in short rounds, each round giving its own ratios, so that
# other work that comes and goes on the machine weighs on both sides of a
# ratio alike. `time_part PART ARGS...` runs the rounds of hyperfine ARGS.
time_part() {
  local part=$1
  shift
  for round in $(seq 1 "$rounds"); do
    hyperfine --style none -N --output pipe --warmup 1 --runs 3 \
      --export-csv "$work/$part.$round.csv" "$@"
  done
}
# A command's median time in round $3 of part $1.
median() { awk -F, -v name="$2" '$1 == name { print $4 }' "$work/$1.$3.csv"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.3f", a / b }'; }
# The median over the rounds of part $1 of the ratio of $2 to $3, and their range.
ratios() {
  for round in $(seq 1 "$rounds"); do
    ratio "$(median "$1" "$2" "$round")" "$(median "$1" "$3" "$round")"
    echo
  done | sort -n |
    awk '{ r[NR] = $1 } END { printf "%.3f  (rounds %.3f to %.3f)", r[int((NR + 1) / 2)], r[1], r[NR] }'
}
# The median over the rounds of part $1 of command $2's time, in seconds.
seconds() {
  for round in $(seq 1 "$rounds"); do median "$1" "$2" "$round"; done | sort -n |
    awk '{ s[NR] = $1 } END { print s[int((NR + 1) / 2)] }'
}

# The full scan: today's figures, and beside them the scan on one thread and
# on CORES threads, each against grep on the same cores.
parallel=()
if jobs=$(threads "$cores"); then
  parallel=(-n tallix-cores --prepare "$fresh" "$(on "$cores") $tallix$jobs"
    -n grep-cores --prepare true "$(on "$cores") grep -c -F -f $texts $log")
fi
time_part scan \
  -n tallix --prepare "$fresh" "$tallix" \
  -n tallix-no-history --prepare "$no_history" "$tallix" \
  -n grep --prepare true "grep -c -F -f $texts $log" \
  -n wc --prepare true "wc -l $log" \
  -n tallix-terminal --prepare "$fresh" "env TERM=xterm script -qec $tallix /dev/null" \
  -n tallix-piped-in-script --prepare "$fresh" "env TERM=xterm script -qec '$tallix | cat' /dev/null" \
  -n tallix-one-thread --prepare "$fresh" "$tallix$one_thread" \
  "${parallel[@]}"

echo "$rounds rounds of 3 runs each"
printf 'scan / grep -c -F -f:  %s  (goal: at most 0.40)\n' "$(ratios scan tallix grep)"
printf 'scan / wc -l:          %s\n' "$(ratios scan tallix wc)"
printf 'history / no history:  %s\n' "$(ratios scan tallix tallix-no-history)"
# The terminal run goes through script and its pseudo-terminal; the fair
# baseline is the same run under script with its output piped.
printf 'terminal / piped:      %s  (goal: at most 1.05; both under script)\n' \
  "$(ratios scan tallix-terminal tallix-piped-in-script)"
printf 'scan speed:            %s MB/s\n' \
  "$(awk -v s="$(seconds scan tallix)" -v mb="$log_mb" 'BEGIN { printf "%.0f", mb / s }')"
printf 'one thread / grep:     %s  (goal: no slower than before, 0.44 to 0.53)\n' \
  "$(ratios scan tallix-one-thread grep)"
if [ ${#parallel[@]} -gt 0 ]; then
  printf '%s threads / grep, both on %s cores: %s  (goal: at most 0.12)\n' "$cores" "$cores" \
    "$(ratios scan tallix-cores grep-cores)"
fi

# The same scan on 1 to 14 threads, each on as many cores.
scaled=()
for count in 1 $scaling; do
  case " ${scaled[*]} " in *" $count "*) continue ;; esac
  [ "$count" -le "${#usable[@]}" ] && jobs=$(threads "$count") && scaled+=("$count")
done
if [ ${#scaled[@]} -gt 1 ]; then
  scale_commands=()
  for count in "${scaled[@]}"; do
    scale_commands+=(-n "threads-$count" --prepare "$fresh" "$(on "$count") $tallix$(threads "$count")")
  done
  time_part scaling "${scale_commands[@]}"
  echo "scaling, $log_mb MB with the history, each on as many cores as threads:"
  echo "  threads  seconds  speedup over 1"
  for count in "${scaled[@]}"; do
    printf '  %7s  %7.3f  %s\n' "$count" "$(seconds scaling "threads-$count")" \
      "$(ratios scaling threads-1 "threads-$count")"
  done
fi

# A log of the same lines whose stamps jump at random: a new day at almost
# every line, the day rule's worst case, against the ordered log.
if "$make_log" --random-stamps 1 >/dev/null 2>&1; then
  bbs "$work/random" 1
  "$make_log" --random-stamps $((log_mb * 1000 * 1000)) >"$work/random/ACTIVITY.1"
  bbs_state "$work/random"
  random_commands=(
    -n ordered-one --prepare "$(fresh_in "$work/one")" "$tallix -C $work/one$one_thread"
    -n random-one --prepare "$(fresh_in "$work/random")" "$tallix -C $work/random$one_thread")
  if jobs=$(threads "$cores"); then
    random_commands+=(
      -n ordered-cores --prepare "$(fresh_in "$work/one")" "$(on "$cores") $tallix -C $work/one$jobs"
      -n random-cores --prepare "$(fresh_in "$work/random")"
      "$(on "$cores") $tallix -C $work/random$jobs")
  fi
  time_part random "${random_commands[@]}"
  printf 'stamps at random / in order, one thread: %s  (goal: at most 2)\n' \
    "$(ratios random random-one ordered-one)"
  if jobs=$(threads "$cores"); then
    printf 'stamps at random / in order, %s threads on %s cores: %s  (goal: at most 2)\n' \
      "$cores" "$cores" "$(ratios random random-cores ordered-cores)"
  fi
else
  echo "this tallix_make_log takes no --random-stamps: the log of stamps at random is skipped"
fi

# Peak resident memory (KiB) of a full scan and of a run with nothing new,
# each run by `peak DIR COMMAND...` after the state file is put back (the
# median of three runs).
peak() {
  local dir=$1
  shift
  for _ in 1 2 3; do
    # The command runs in DIR, on the state file just put back.
    (cd "$dir" && cp TALLIX.DAT.fresh TALLIX.DAT && rm -rf TALLIX.DB TALLIX.DB.behind &&
      /usr/bin/time -o "$work/peak" -f %M "$@" >/dev/null)
    cat "$work/peak"
  done | sort -n | sed -n 2p
}
cp TALLIX.DAT.fresh TALLIX.DAT && rm -rf TALLIX.DB TALLIX.DB.behind
scan_kib=$(/usr/bin/time -o "$work/peak" -f %M "$tallix" >/dev/null && cat "$work/peak")
idle_kib=$(/usr/bin/time -o "$work/peak" -f %M "$tallix" >/dev/null && cat "$work/peak")
printf 'peak memory: scan %s KiB, nothing new %s KiB, ratio %s  (goal: at most 1.15)\n' \
  "$scan_kib" "$idle_kib" "$(ratio "$scan_kib" "$idle_kib")"
# The same scan's against a short log's: flat in the log's length and days.
bbs "$work/small" 1
"$make_log" $((small_log_mb * 1000 * 1000)) >"$work/small/ACTIVITY.1"
bbs_state "$work/small"
# shellcheck disable=SC2086 # $one_thread is one option or none
long_kib=$(peak "$work/one" "$tallix" $one_thread)
# shellcheck disable=SC2086
short_kib=$(peak "$work/small" "$tallix" $one_thread)
printf 'peak memory, one thread: %s MB log %s KiB, %s MB log %s KiB, ratio %s  (goal: at most 1.15)\n' \
  "$log_mb" "$long_kib" "$small_log_mb" "$short_kib" "$(ratio "$long_kib" "$short_kib")"
if jobs=$(threads "$cores"); then
  # shellcheck disable=SC2046,SC2086 # taskset and its list, --jobs and its count
  many_kib=$(peak "$work/one" $(on "$cores") "$tallix" $jobs)
  printf 'peak memory, %s MB log: %s threads %s KiB, one %s KiB, %s KiB more a thread  (goal: at most 1024)\n' \
    "$log_mb" "$cores" "$many_kib" "$long_kib" \
    "$(awk -v a="$many_kib" -v b="$long_kib" -v n="$cores" 'BEGIN { printf "%.0f", (a - b) / n }')"
fi

if [ "$nodes" -gt 0 ]; then
  # Every node's log all new, with the history: CORES threads against one,
  # both on the same CORES cores.
  bbs "$work/new" "$nodes"
  "$make_log" $((new_log_mb * 1000 * 1000)) >"$work/new/log"
  for node in $(seq 1 "$nodes"); do ln "$work/new/log" "$work/new/ACTIVITY.$node"; done
  bbs_state "$work/new"
  if jobs=$(threads "$cores"); then
    time_part new \
      -n new-one --prepare "$(fresh_in "$work/new")" "$(on "$cores") $tallix -C $work/new --jobs 1" \
      -n new-cores --prepare "$(fresh_in "$work/new")" "$(on "$cores") $tallix -C $work/new$jobs"
    printf 'all new, %s nodes of %s MB: one thread %.3f s, %s threads %.3f s, speedup %s  (goal: at least 6)\n' \
      "$nodes" "$new_log_mb" "$(seconds new new-one)" "$cores" "$(seconds new new-cores)" \
      "$(ratios new new-one new-cores)"
  else
    time_part new -n new-one --prepare "$(fresh_in "$work/new")" "$tallix -C $work/new"
    printf 'all new, %s nodes of %s MB: one thread %.3f s\n' "$nodes" "$new_log_mb" \
      "$(seconds new new-one)"
  fi
  rm -rf "$work/new"

  # Nothing new over many large logs against the same over empty logs.
  bbs "$work/large" "$nodes"
  bbs "$work/empty" "$nodes"
  "$make_log" $((node_log_mb * 1000 * 1000)) >"$work/large/log"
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
  printf 'nothing new, %s nodes of %s MB / of empty logs: %s  (goal: at most 1.05)\n' \
    "$nodes" "$node_log_mb" "$(ratio "$(idle large)" "$(idle empty)")"
fi
