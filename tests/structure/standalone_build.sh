#!/bin/sh
# tallix alone: configured where neither libansilove nor nlohmann-json can be
# found, it must configure, build and run with the compiler, CMake and SQLite
# only, leaving out tallix-view and tallix-stats and saying so; and where SQLite
# cannot be found either (every library, header and package looked for under
# an empty root), the configuration must stop and name the package to install.
# Usage: tests/structure/standalone_build.sh BUILD_DIR JOBS SQLITE_INCLUDE_DIR SQLITE_LIBRARY
set -eu
source=$(cd "$(dirname "$0")/../.." && pwd)
build=$1
jobs=${2:-4}
sqlite_include=$3
sqlite_library=$4
empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
rm -rf "$build"
if without_sqlite=$(cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_FIND_ROOT_PATH="$empty" -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
  -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY 2>&1); then
  echo "standalone_build: tallix configures without SQLite"
  exit 1
fi
if ! printf '%s\n' "$without_sqlite" | grep -q "libsqlite3-dev"; then
  printf '%s\n' "$without_sqlite"
  echo "standalone_build: the configuration without SQLite does not name libsqlite3-dev"
  exit 1
fi
rm -rf "$build"
# SQLite alone is shown where it is; everything else is looked for in vain.
configured=$(cmake -S "$source" -B "$build" -DCMAKE_BUILD_TYPE=Debug \
  -DCMAKE_FIND_ROOT_PATH="$empty" -DCMAKE_FIND_ROOT_PATH_MODE_LIBRARY=ONLY \
  -DCMAKE_FIND_ROOT_PATH_MODE_INCLUDE=ONLY -DCMAKE_FIND_ROOT_PATH_MODE_PACKAGE=ONLY \
  -DSQLite3_INCLUDE_DIR="$sqlite_include" -DSQLite3_LIBRARY="$sqlite_library" 2>&1) || {
  printf '%s\n' "$configured"
  echo "standalone_build: tallix does not configure without the other programs' libraries"
  exit 1
}
for program in tallix-view tallix-stats; do
  if ! printf '%s\n' "$configured" | grep -q "$program is not built"; then
    printf '%s\n' "$configured"
    echo "standalone_build: the configuration does not say that $program is left out"
    exit 1
  fi
done
cmake --build "$build" --target tallix -j "$jobs" >"$build/build.log" 2>&1 || {
  cat "$build/build.log"
  echo "standalone_build: tallix does not build alone"
  exit 1
}
for program in tallix-view tallix-stats; do
  if [ -e "$build/$program" ]; then
    echo "standalone_build: $program was built without its library"
    exit 1
  fi
done
version=$("$build/tallix" --version)
case $version in
  "tallix "*) ;;
  *) echo "standalone_build: tallix --version printed: $version"; exit 1 ;;
esac
echo "standalone_build: $version builds alone"
