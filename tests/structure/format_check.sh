#!/bin/sh
# The C++ sources of src/, tests/, fuzz/ and bench/ stand as .clang-format lays
# them out. Names each file that does not (clang-format -i FILE lays it out)
# and fails; skips (77) where clang-format is not installed. Layouts differ a
# little between clang-format's versions: the one CI installs decides.
# Usage: tests/structure/format_check.sh [SOURCE_DIR]   (CLANG_FORMAT=... for another binary)
set -eu
source=${1:-$(cd "$(dirname "$0")/../.." && pwd)}
format=${CLANG_FORMAT:-clang-format}
if ! command -v "$format" >/dev/null 2>&1; then
  echo "format_check: skipped, $format is not installed"
  exit 77
fi
cd "$source"
unformatted=0
for file in $(find src tests fuzz bench -name '*.cc' -o -name '*.h' | sort); do
  if ! "$format" --style=file --dry-run --Werror "$file" >/dev/null 2>&1; then
    echo "$file"
    unformatted=$((unformatted + 1))
  fi
done
if [ "$unformatted" -ne 0 ]; then
  echo "format_check: $unformatted files differ from .clang-format's layout ($("$format" --version))"
  exit 1
fi
echo "format_check: every file as .clang-format lays it out"
