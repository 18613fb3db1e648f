#!/usr/bin/env bash
# A log with one very long line and a log with a large region of NUL bytes
# (what a crash can leave behind) are read in about the time of any log of
# their size and in bounded memory, and count exactly what the same logs count
# without the padding. Prints each scan's time and peak memory; fails when a
# result differs or the peak memory reaches 256 MiB (time is only printed).
#
#   tests/reliability/long_lines.sh TALLIX_BINARY [LINE_MB] [NUL_MB]
#
# The long form is 100 and 1024 (the defaults); CI runs a short one.
set -euo pipefail
tallix=$(realpath "$1")
line_mb=${2:-100}
nul_mb=${3:-1024}
limit_kib=$((256 * 1024))
export TZ=UTC ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -z "${KEEP:-}" ] || trap 'echo "kept: $work"' EXIT

# The clock stands still, so the display files of two folders compare whole.
libfaketime=$(dpkg -L libfaketime 2>/dev/null | grep '/libfaketime.so.1$' | head -n 1)
[ -n "$libfaketime" ] || { echo "libfaketime not found" >&2; exit 1; }
export FAKETIME="2026-12-22 09:00:00" NO_FAKE_STAT=1
run() { (cd "$1" && LD_PRELOAD=$libfaketime "$tallix"); }

# A BBS folder of one node whose log the first run has not read yet.
bbs() {
  mkdir -p "$1"
  printf 'Long Lines BBS\r\nSysop\r\n\r\nSTATS.BBS\r\n1\r\nCN1\r\n\r\n' >"$1/TALLIX.CFG"
  : >"$1/ACTIVITY.1"
  run "$1" >/dev/null
}

ordinary_lines() {
  for i in 1 2 3; do
    printf '1%d:05 Caller %d connected at 2400 bps on Sun, 01-0%d-95\r\n' "$i" "$i" "$i"
    printf '1%d:30 Signed off. Time Logged: %d with 1 calls today\r\n' "$i" "$i"
  done
}

# $1 repeated to $2 bytes.
bytes_of() { head -c "$2" < <(yes "$1" | tr -d '\n'); }

failed=0
# Scans folder $1, prints its time and peak memory as case $2, and checks the
# memory and that the whole log was read.
scan() {
  local folder=$1 name=$2 report elapsed kib size position
  # The fake clock is the run's alone: the timing takes the real one.
  report=$(cd "$folder" && { /usr/bin/time -f '%e %M' env LD_PRELOAD="$libfaketime" "$tallix" \
                               >/dev/null; } 2>&1 | tail -n 1)
  read -r elapsed kib <<<"$report"
  printf '%-30s %7s s %8s KiB peak\n' "$name" "$elapsed" "$kib"
  if [ "$kib" -ge "$limit_kib" ]; then
    echo "$name: peak memory $kib KiB, not below $limit_kib KiB" >&2
    failed=$((failed + 1))
  fi
  # Node 1's record (the second of 132 bytes): its log length, then the
  # 1-based position of the first byte not yet read.
  size=$(stat -c %s "$folder/ACTIVITY.1")
  position=$(od -An -tu4 -j136 -N4 "$folder/TALLIX.DAT" | tr -d ' ')
  if [ "$position" != $((size + 1)) ]; then
    echo "$name: read up to position $position of a log of $size bytes" >&2
    failed=$((failed + 1))
  fi
}

# Folder $1 counts what folder $2 counts: the display file, and the state file
# but for node 1's log length and position.
same_counts() {
  local without_position
  without_position() { head -c 132 "$1"; tail -c +141 "$1"; }
  if ! cmp -s "$1/STATS.BBS" "$2/STATS.BBS" ||
     ! cmp -s <(without_position "$1/TALLIX.DAT") <(without_position "$2/TALLIX.DAT"); then
    echo "$3: the counts differ from the same log without the padding" >&2
    failed=$((failed + 1))
  fi
  if ! run "$1" | grep -q 'No new Activity in Log #  1'; then
    echo "$3: a run after the scan found more to read" >&2
    failed=$((failed + 1))
  fi
}

# One line of LINE_MB: a connect line whose texts stand at its beginning, in
# its middle and at its end.
long_line() {
  ordinary_lines
  printf '14:05 Caller connected at 14400 bps on Mon, 01-02-95 '
  bytes_of "pad * DOOR LORD opened " "$1"
  printf ' message left for Sysop at 28800 bps on Tue, 01-03-95 Time Logged: 17 with 2\r\n'
  ordinary_lines
}
bbs "$work/long"
bbs "$work/long-reference"
long_line $((line_mb * 1024 * 1024)) >>"$work/long/ACTIVITY.1"
long_line 100 >>"$work/long-reference/ACTIVITY.1"
scan "$work/long" "one line of $line_mb MiB"
scan "$work/long-reference" "the same line of 100 bytes"
same_counts "$work/long" "$work/long-reference" "one line of $line_mb MiB"
rm -rf "$work/long"

# NUL_MB of NUL bytes inside a connect text, and as many before a line.
nul_region() {
  ordinary_lines
  printf '15:05 Caller connected at 9600 b'
  head -c "$1" /dev/zero
  printf 'ps on Wed, 01-04-95\r\n'
  head -c "$1" /dev/zero
  printf '15:06 * New user added\r\n'
  ordinary_lines
}
bbs "$work/nul"
bbs "$work/nul-reference"
nul_region $((nul_mb * 1024 * 1024 / 2)) >>"$work/nul/ACTIVITY.1"
nul_region 0 >>"$work/nul-reference/ACTIVITY.1"
scan "$work/nul" "$nul_mb MiB of NUL bytes"
scan "$work/nul-reference" "the same without them"
same_counts "$work/nul" "$work/nul-reference" "$nul_mb MiB of NUL bytes"

if [ "$failed" != 0 ]; then
  echo "long lines: $failed checks failed" >&2
  exit 1
fi
echo "long lines: counted as without the padding, peak memory below $limit_kib KiB"
