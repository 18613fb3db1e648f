#!/bin/sh
# `cmake --install` into a scratch prefix installs exactly the files of the
# list, the program runs from there, and man shows every installed page.
set -eu
build=$1
expected=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
(cd "$prefix" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) > "$prefix.found"
trap 'rm -rf "$prefix" "$prefix.found"' EXIT
if ! LC_ALL=C sort "$expected" | diff -u - "$prefix.found"; then
  echo "the installed files (+) differ from $expected (-)"
  exit 1
fi

# The usage screen needs no configuration file, so it runs anywhere.
usage=$(cd "$prefix" && ./bin/tallix /? | grep -c 'TALLIX \[node\] \[options\]')
if [ "$usage" != 1 ]; then
  echo "the installed bin/tallix did not show its usage screen"
  exit 1
fi

for page in "$prefix"/share/man/man*/*.gz; do
  if ! gzip -t "$page"; then
    echo "$page is not a gzip file"
    exit 1
  fi
  if command -v man >/dev/null; then
    title=$(zcat "$page" | sed -n 's/^\.TH \([^ ]*\) .*/\1/p')
    if ! MANWIDTH=80 man -l "$page" 2>&1 | head -1 | grep -q "^$title"; then
      echo "man -l does not show $page with its title $title"
      exit 1
    fi
  fi
done

# The installed README and its pages link only files installed beside them
# (a link to the web, or to a heading alone, needs no file).
doc="$prefix/share/doc/tallix"
for page in "$doc"/README.md "$doc"/docs/*.md; do
  folder=$(dirname "$page")
  for target in $(grep -o '](\([^)#[:space:]]*\)' "$page" | sed 's/^](//'); do
    case $target in http://* | https://* | mailto:*) continue ;; esac
    if [ ! -e "$folder/$target" ]; then
      echo "the installed ${page#"$doc"/} links $target, which is not installed"
      exit 1
    fi
  done
done
