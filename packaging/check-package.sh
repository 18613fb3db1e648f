#!/bin/sh
# The Debian package, built and checked as a release would be: a Release build
# with Debian's hardening flags in its own folder, `cpack -G DEB`, lintian (its
# errors fail the check, its warnings are shown), then the package unpacked into
# a scratch root and the program run from there.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build-package}

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)" \
LDFLAGS=$(dpkg-buildflags --get LDFLAGS) \
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" >/dev/null
rm -f "$build"/tallix_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
deb=$(echo "$build"/tallix_*.deb)
echo "===== $deb"
dpkg-deb --info "$deb"
dpkg -c "$deb"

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
