#!/bin/sh
# A manual page passes when the formatter's lint finds nothing to say about it:
# any message at all, warning or style, fails the test.
set -u
tool=$1
page=$2
case $tool in
  *groff) messages=$("$tool" -man -ww -z "$page" 2>&1) ;;
  *mandoc) messages=$("$tool" -T lint "$page" 2>&1) ;;
  *) echo "man_lint_test: unknown tool $tool" >&2; exit 2 ;;
esac
status=$?
if [ -n "$messages" ] || [ $status -ne 0 ]; then
  printf '%s\n' "$messages"
  echo "$tool found fault with $page (status $status)"
  exit 1
fi
