#!/usr/bin/env bash
# Proves that tallix-view's memory stays within a small multiple of its input,
# whatever the shape of the input: many short lines, one long line, lone
# carriage returns, a colour change at every character, each of them as large
# as a display file may be (16 MiB); and that a larger file is refused after
# reading no more than that. Peak memory is measured with /usr/bin/time -v;
# nothing is timed.
#
#   tests/reliability/view_memory.sh TALLIX_VIEW_BINARY [FACTOR]
#
# FACTOR (default 12) is the most peak memory may be, as a multiple of the
# input's bytes, above what the program takes for a one-line file.
set -euo pipefail
view=$(realpath "$1")
factor=${2:-12}
[ -x /usr/bin/time ] || { echo "SKIP: /usr/bin/time is not installed"; exit 77; }
# A sanitized build keeps freed memory aside for its checks; the program's own
# use is what is measured here.
export ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0:quarantine_size_mb=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

limit=$((16 * 1024 * 1024))
make_input() {  # name, then the command that writes it, cut to the limit
  local name=$1
  shift
  "$@" | head -c "$limit" >"$work/$name" || true
}
make_input lines.bbs yes $'@0E@x\r'                            # "@0E@x" CR LF
make_input long-line.bbs sh -c "yes '@0E@x' | tr -d '\n'"     # no line end at all
make_input carriage-returns.bbs sh -c "head -c $((limit - 1)) /dev/zero | tr '\0' '\r'; echo x"
make_input colours.bbs sh -c "yes '@0E@x@0F@y' | tr -d '\n'"   # a colour change at every cell
yes $'@0E@x\r' | head -c $((70 * 1024 * 1024)) >"$work/too-large.bbs" || true

# Runs tallix-view with these arguments: its peak resident memory in KiB is
# left in $peak, its exit status in $status, its output's size in
# $output_bytes.
measure() {
  status=0
  /usr/bin/time -v -o "$work/time.txt" "$view" "$@" >"$work/out" 2>"$work/err" || status=$?
  output_bytes=$(stat -c %s "$work/out")
  peak=$(awk '/Maximum resident set size/ { print $NF }' "$work/time.txt")
}

failed=0
printf 'x\r\n' >"$work/one-line.bbs"
measure --html "$work/one-line.bbs"
base=$peak
echo "one line: ${base} KiB"

for name in lines.bbs long-line.bbs carriage-returns.bbs colours.bbs; do
  input_bytes=$(stat -c %s "$work/$name")
  for form in --html --plain; do
    measure "$form" "$work/$name"
    allowed=$((base + factor * input_bytes / 1024))
    echo "$name $form: input $((input_bytes / 1024)) KiB, output $((output_bytes / 1024)) KiB," \
         "peak ${peak} KiB (allowed ${allowed})"
    if [ "$status" != 0 ]; then
      echo "FAIL: $name $form ended with status $status: $(cat "$work/err")"; failed=1
    fi
    if [ "$peak" -gt "$allowed" ]; then echo "FAIL: $name $form took too much memory"; failed=1; fi
    # The output is linear in the input: at most some bytes for each input byte.
    if [ "$output_bytes" -gt $((8 * input_bytes)) ]; then
      echo "FAIL: $name $form wrote $output_bytes bytes"; failed=1
    fi
  done
done

measure --html "$work/too-large.bbs"
allowed=$((base + 4 * limit / 1024))
echo "too-large.bbs --html: input $(($(stat -c %s "$work/too-large.bbs") / 1024)) KiB," \
     "peak ${peak} KiB (allowed ${allowed}): $(cat "$work/err")"
if [ "$status" != 1 ] || [ "$output_bytes" != 0 ] || [ "$(wc -l <"$work/err")" != 1 ]; then
  echo "FAIL: a file over 16 MiB is not refused with one line and status 1"; failed=1
fi
if [ "$peak" -gt "$allowed" ]; then echo "FAIL: the refusal took too much memory"; failed=1; fi
exit "$failed"
