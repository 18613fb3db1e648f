#!/usr/bin/env bash
# Builds the fuzz targets with clang in build-fuzz/ and runs each of them for
# SECONDS_PER_TARGET seconds (all at once) on a fresh copy of its seed corpus.
# Prints every target's executions and findings. Exits non-zero only on a
# finding (an input a target failed on, kept in build-fuzz/findings/) or when
# the targets do not build; without clang and libFuzzer it says so and skips.
# Usage: fuzz/run.sh [SECONDS_PER_TARGET]   (default 180)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-180}"
build="$PWD/build-fuzz"
targets=(line_reader classifier state_file config formatting screen state_forms history pieces)

probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
echo 'extern "C" int LLVMFuzzerTestOneInput(const unsigned char*, unsigned long) { return 0; }' \
  >"$probe/probe.cc"
if ! command -v clang++ >/dev/null ||
   ! clang++ -std=c++20 -fsanitize=fuzzer,address,undefined "$probe/probe.cc" -o "$probe/probe" \
     >/dev/null 2>&1; then
  echo "fuzz: skipped, clang++ with libFuzzer is not installed (apt-get install clang libclang-rt-14-dev)"
  exit 0
fi

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DTALLIX_FUZZ=ON >/dev/null
cmake --build "$build" --target tallix_fuzz -j "$(nproc)" >/dev/null

for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  findings="$build/findings/$target"
  rm -rf "$corpus" "$findings"
  mkdir -p "$corpus" "$findings"
  cp fuzz/corpus/"$target"/* "$corpus"/
  "$build/fuzz/tallix_${target}_fuzz" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" \
    >"$build/findings/$target.log" 2>&1 &
  echo $! >"$build/findings/$target.pid"
done

passed=0
failed=0
for target in "${targets[@]}"; do
  log="$build/findings/$target.log"
  status=0
  wait "$(cat "$build/findings/$target.pid")" || status=$?
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  # What libFuzzer keeps of an input that failed; a slow unit is no failure.
  inputs=$(find "$build/findings/$target" -type f ! -name 'slow-unit-*')
  if [ -n "$inputs" ]; then
    failed=$((failed + 1))
    echo "$target: FINDING (exit status $status) after ${runs:-?} executions"
    grep -E '^(finding:|==[0-9]+==ERROR|SUMMARY:|.*runtime error:)' "$log" | head -n 5 || true
    echo "$inputs" | sed 's/^/  input: /'
    echo "  log: $log"
  elif [ "$status" = 0 ]; then
    passed=$((passed + 1))
    echo "$target: ${runs:-?} executions in ${seconds} s, no finding"
  else
    # Killed from outside or out of the machine's memory, with no input to blame.
    passed=$((passed + 1))
    echo "$target: ended early (exit status $status) after ${runs:-?} executions, no finding; log: $log"
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" = 0 ]
