#!/bin/sh
# The README's package lists are the ones CI installs: the packages named by
# every `apt-get install` of the README, taken together, are exactly those
# that .ci/run installs, so a package the build or the tests need cannot be
# missing from the README without CI failing.
#
#   package_lists_test.sh README.md .ci/run
set -eu
readme=$1
ci=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The words after "apt-get install" up to the end of the command (a line end,
# a backtick, a parenthesis, &&, ; or a comment), less options, redirections
# and package files given by their path.
packages() {
  sed -n 's/.*apt-get install\([^`)#;&]*\).*/\1/p' | tr -s ' \t' '\n\n' |
    grep -v -e '^$' -e '^-' -e '>' -e '^\.*/' | LC_ALL=C sort -u
}

packages <"$readme" >"$scratch/readme"
# .ci/run's command goes on over lines ending in a backslash.
sed -e ':join' -e '/\\$/{N;s/\\\n//;b join' -e '}' "$ci" | packages >"$scratch/ci"

[ -s "$scratch/ci" ] || { echo "$ci installs no package"; exit 1; }
if ! diff -u "$scratch/readme" "$scratch/ci" >"$scratch/diff"; then
  echo "the packages of the README's apt-get lines (-) differ from those $ci installs (+):"
  tail -n +3 "$scratch/diff" | grep '^[-+]'
  exit 1
fi
