#!/usr/bin/env bash
# A run with nothing new in any log looks at each log once and opens none:
# over boards of 1 and of NODES nodes (255) whose logs an earlier run read to
# their ends, the second run makes at most one call of the stat family more
# for each node the larger board has, opens no log, and says "No new
# Activity" for every node. Prints the system calls per node.
#
#   tests/reliability/nothing_new_syscalls.sh TALLIX_BINARY [NODES]
set -euo pipefail
tallix=$(realpath "$1")
nodes=${2:-255}
export TZ=UTC ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0
command -v strace >/dev/null || { echo "strace not found" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

. "$(dirname "$0")/fake_clock.sh"
export FAKETIME="2026-12-22 09:00:00"

# A board of $2 nodes in folder $1, each log read to its end by the run
# after the first (which makes TALLIX.DAT and reads nothing).
board() {
  mkdir -p "$1"
  printf 'Quiet BBS\r\nSysop\r\n\r\nSTATS.BBS\r\n%d\r\nCN1\r\n\r\n' "$2" >"$1/TALLIX.CFG"
  local node
  for node in $(seq 1 "$2"); do
    printf '10:%02d Caller connected at 14400 bps on Mon, 12-21-26\r\n10:%02d * DOOR LORD opened\r\n' \
      $((node % 60)) $((node % 60)) >"$1/ACTIVITY.$node"
  done
  (cd "$1" && LD_PRELOAD=$libfaketime "$tallix" >/dev/null && LD_PRELOAD=$libfaketime "$tallix" >/dev/null)
}

# The second run over the board in $1, traced to $1.trace, its console to $1.out.
traced() {
  (cd "$1" && strace -f -qq -o "$1.trace" -E LD_PRELOAD="$libfaketime" "$tallix" >"$1.out")
}
calls() { grep -cE "^[0-9]+ +($1)\(" "$2.trace" || true; }
stats='newfstatat|fstatat|fstatat64|statx|stat|stat64|lstat|lstat64|fstat|fstat64'

board "$work/one" 1
board "$work/many" "$nodes"
traced "$work/one"
traced "$work/many"

failed=0
quiet=$(grep -c 'No new Activity in Log #' "$work/many.out" || true)
if [ "$quiet" -ne "$nodes" ]; then
  echo "FAIL: \"No new Activity\" for $quiet of $nodes nodes" >&2
  failed=1
fi
opened=$(grep -cE '^[0-9]+ +(open|openat|openat2)\(.*"[^"]*ACTIVITY\.[0-9]+"' "$work/many.trace" || true)
if [ "$opened" -ne 0 ]; then
  echo "FAIL: $opened opens of a log" >&2
  grep -m 3 -E '^[0-9]+ +(open|openat|openat2)\(.*"[^"]*ACTIVITY\.[0-9]+"' "$work/many.trace" >&2
  failed=1
fi
one_stats=$(calls "$stats" "$work/one")
many_stats=$(calls "$stats" "$work/many")
if [ "$many_stats" -gt $((one_stats + nodes - 1)) ]; then
  echo "FAIL: $many_stats calls of the stat family over $nodes nodes, $one_stats over one" >&2
  failed=1
fi
one_all=$(grep -cE '^[0-9]+ +[a-z0-9_]+\(' "$work/one.trace")
many_all=$(grep -cE '^[0-9]+ +[a-z0-9_]+\(' "$work/many.trace")
printf 'nothing new: %s calls over %s nodes, %s over one: %s a node more, %s of them the stat family\n' \
  "$many_all" "$nodes" "$one_all" \
  "$(awk -v a="$many_all" -v b="$one_all" -v n="$nodes" 'BEGIN { printf "%.2f", (a - b) / (n - 1) }')" \
  "$(awk -v a="$many_stats" -v b="$one_stats" -v n="$nodes" 'BEGIN { printf "%.2f", (a - b) / (n - 1) }')"
exit "$failed"
