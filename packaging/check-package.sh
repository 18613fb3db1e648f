#!/bin/sh
# The Debian package, built and checked as a release would be: the profiled
# build (bench/profiled_build.sh: built once to record a scan of a generated
# log, then again laid out by that record) with Debian's hardening flags in its
# own folder, `cpack -G DEB`, lintian (its errors fail the check, its warnings
# are shown), then the package unpacked into a scratch root and the program run
# from there.
#
#   packaging/check-package.sh [BUILD_DIR] [TRAINING_MB]
#
# BUILD_DIR is build-package; TRAINING_MB (100, what a release ships) is the
# size of the log the recording scan reads.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-package}
training_mb=${2:-100}

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
  bench/profiled_build.sh "$build" "$training_mb" >/dev/null
# The package must hold the build laid out by a recorded scan, not a build
# that found no record.
if ! grep -qx 'TALLIX_PROFILE:STRING=use' "$build/CMakeCache.txt" ||
   [ -z "$(find "$build/profile" -name '*.gcda' -print -quit)" ]; then
  echo "check-package: $build is not a build laid out by a recorded scan" >&2
  exit 1
fi
rm -f "$build"/tallix_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(echo "$build"/tallix_*.deb)
echo "===== $deb"
dpkg-deb --info "$deb"
dpkg -c "$deb"
# The completions it ships are read by bash-completion, which it recommends.
[ "$(dpkg-deb --field "$deb" Recommends)" = "bash-completion" ] ||
  { echo "check-package: the package does not recommend bash-completion" >&2; exit 1; }

echo "===== lintian"
lintian --fail-on error "$deb"

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg -x "$deb" "$root"
expected="tallix $(dpkg-deb --field "$deb" Version)"
echo "===== $root/usr/bin/tallix --version (expecting \"$expected\")"
version=$("$root/usr/bin/tallix" --version)
echo "$version"
if [ "$version" != "$expected" ]; then
  echo "check-package: the installed tallix --version printed the lines above, not \"$expected\"" >&2
  exit 1
fi
echo "check-package: $deb is good"
