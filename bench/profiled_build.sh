#!/usr/bin/env bash
# The fastest build of the program: built once to record where a full scan's
# time goes, the scan run on a generated log, then built again laid out by
# that record (the compiler's profile-guided optimisation). Gives the same
# program as the ordinary Release build, a few per cent faster at a scan.
#
#   bench/profiled_build.sh [BUILD_DIR] [TRAINING_MB] [TARGET...]
#
# BUILD_DIR (build-profiled) ends up with a Release build of the TARGETs
# (everything that -DTALLIX_BENCHMARKS=ON builds when none is named);
# TRAINING_MB (100) is the size of the log the recording scan reads.
# CMAKE_BUILD_PARALLEL_LEVEL, when set, caps the build's jobs (all cores
# otherwise).
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-$repo/build-profiled}")
training_mb=${2:-100}
shift $(($# < 2 ? $# : 2))
targets=()
for target in "$@"; do targets+=(--target "$target"); done
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

configure() {
  cmake -S "$repo" -B "$build" -DCMAKE_BUILD_TYPE=Release -DTALLIX_BENCHMARKS=ON \
    -DTALLIX_PROFILE="$1" >/dev/null
}

# The recording build; an older record would be mixed into the new one.
rm -rf "$build/profile"
configure generate
cmake --build "$build" -j "$jobs" --target tallix tallix_make_log >/dev/null

# A BBS folder with one node whose log is scanned whole, for TALLIX.DAT and
# the history at once; scanned again from a TALLIX.DAT as its first run left
# it (one restored from a backup), which reads the log for TALLIX.DAT alone,
# as a scan does wherever the history is not kept; then once more with
# nothing new. A way of scanning that the record never saw is laid out as
# code seldom run, and is slower.
printf 'Profile BBS\r\nSysop\r\n\r\nSTATS.BBS\r\n1\r\nCNP1\r\n\r\n' >"$work/TALLIX.CFG"
"$build/tallix_make_log" $((training_mb * 1000 * 1000)) >"$work/ACTIVITY.1"
# Each scan is made on one thread and again on four, with the history begun
# anew between them: the one pass and the pieces both have their record.
(cd "$work" && "$build/tallix" >/dev/null && cp TALLIX.DAT TALLIX.DAT.first &&
  "$build/tallix" --jobs 1 >/dev/null && cp TALLIX.DAT.first TALLIX.DAT && rm -f TALLIX.DB &&
  "$build/tallix" --jobs 4 >/dev/null && cp TALLIX.DAT.first TALLIX.DAT &&
  "$build/tallix" --jobs 1 >/dev/null && cp TALLIX.DAT.first TALLIX.DAT &&
  "$build/tallix" --jobs 4 >/dev/null && "$build/tallix" >/dev/null)
# And a log whose stamps jump at random, a new day at every other line: the
# day rule's worst case is laid out as code run, too.
mkdir -p "$work/jumps"
cp "$work/TALLIX.CFG" "$work/jumps/"
"$build/tallix_make_log" --random-stamps $((training_mb * 1000 * 1000 / 5)) >"$work/jumps/ACTIVITY.1"
(cd "$work/jumps" && "$build/tallix" >/dev/null && cp TALLIX.DAT TALLIX.DAT.first &&
  "$build/tallix" --jobs 1 >/dev/null && cp TALLIX.DAT.first TALLIX.DAT && rm -f TALLIX.DB &&
  "$build/tallix" --jobs 4 >/dev/null)

configure use
# Everything is built anew with the record.
cmake --build "$build" -j "$jobs" --clean-first "${targets[@]}" >/dev/null
echo "profiled build in $build"
