#!/bin/sh
# The examples are used as they stand: the crontab entries keep standard error
# for cron's mail, systemd accepts the service and timer pair and rates the
# service's exposure at most 4.0, and every command
# of the examples is one the program accepts (it exits with 0 and says nothing
# on standard error when the folder it names is a BBS folder).
set -eu
set -f  # the crontab's * are not file names
tallix=$1
examples=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failed=0
fail() { echo "$*"; failed=1; }

# A BBS folder for the commands to name in place of /bbs, a web folder in
# place of /var/www/bbs, and another folder to start them in.
mkdir "$scratch/bbs" "$scratch/www" "$scratch/elsewhere"
printf 'Example BBS\r\n\r\n\r\nSTATS.BBS\r\n1\r\n\r\nold/\r\n' > "$scratch/bbs/TALLIX.CFG"
mkdir "$scratch/bbs/old"
: > "$scratch/bbs/ACTIVITY.1"
# A board in service: its first run, which prepares the state file, is behind
# it, so that each run writes the display file the web page shows.
"$tallix" -C "$scratch/bbs" >/dev/null

# Runs one command line of an example with the program under test and the
# scratch BBS folder.
run_example() {
  command=$(printf '%s' "$1" | sed -e "s|/usr/bin/tallix|$tallix|g" -e "s|^tallix |$tallix |" \
    -e "s| /bbs| $scratch/bbs|g" -e "s| /var/www/bbs/| $scratch/www/|g" -e 's|%WCNODEID%|1|g')
  if ! (cd "$scratch/elsewhere" && sh -c "$command" >"$scratch/out" 2>"$scratch/err"); then
    fail "$2: the command failed: $1"
  fi
  if [ -s "$scratch/err" ]; then
    fail "$2: the command wrote on standard error: $1"
    cat "$scratch/err"
  fi
}

entries=0
while IFS= read -r line; do
  case $line in '#'* | '') continue ;; esac
  entries=$((entries + 1))
  # shellcheck disable=SC2086
  set -- $line
  if [ $# -lt 6 ]; then fail "tallix.crontab: not five times and a command: $line"; continue; fi
  for field in "$1" "$2" "$3" "$4" "$5"; do
    case $field in *[!0-9*/,-]*) fail "tallix.crontab: not a time field: $field" ;; esac
  done
  shift 5
  case "$*" in *'2>'* | *'&>'* | *'>&'*) fail "tallix.crontab: standard error not kept: $line" ;; esac
  run_example "$*" tallix.crontab
done < "$examples/tallix.crontab"
[ $entries -gt 0 ] || fail "tallix.crontab: no entry"

exec_start=$(sed -n 's/^ExecStart=//p' "$examples/tallix.service")
[ -n "$exec_start" ] || fail "tallix.service: no ExecStart"
run_example "$exec_start" tallix.service
# The web page after the run, as systemd runs it: the "-" only says that its
# failure does not fail the unit.
exec_start_post=$(sed -n 's/^ExecStartPost=-//p' "$examples/tallix.service")
[ -n "$exec_start_post" ] || fail "tallix.service: no ExecStartPost=- for the web page"
run_example "$exec_start_post" tallix.service
[ -s "$scratch/www/stats.html" ] || fail "tallix.service: no web page written"
# The unit starts while the web folder is still to be made: systemd passes
# over a "-" path that is missing instead of failing with 226/NAMESPACE.
grep -q '^ReadWritePaths=/bbs -/var/www/bbs$' "$examples/tallix.service" ||
  fail "tallix.service: the web folder is not optional in ReadWritePaths"
grep -q '^CacheDirectory=' "$examples/tallix.service" ||
  fail "tallix.service: no CacheDirectory= for fontconfig's cache"
if command -v systemd-analyze >/dev/null; then
  # Checked against the program under test, as systemd would find it installed.
  sed -e "s|^ExecStart=/usr/bin/tallix|ExecStart=$tallix|" \
    -e "s|^ExecStartPost=-/usr/bin/tallix|ExecStartPost=-$tallix|" "$examples/tallix.service" \
    > "$scratch/tallix.service"
  cp "$examples/tallix.timer" "$scratch/tallix.timer"
  if ! messages=$(systemd-analyze verify "$scratch/tallix.service" "$scratch/tallix.timer" 2>&1) ||
     [ -n "$messages" ]; then
    fail "systemd-analyze verify: $messages"
  fi
  # The service's sandbox: systemd rates its exposure at most 4.0 (of 10).
  if ! messages=$(systemd-analyze security --offline=true --threshold=40 "$scratch/tallix.service" 2>&1); then
    fail "systemd-analyze security: tallix.service $(printf '%s\n' "$messages" | tail -1 | sed 's/^→ //')"
  fi
fi

grep -v -i -e '^REM' -e '^[[:space:]]*$' "$examples/bbs-event.bat" | tr -d '\r' > "$scratch/batch"
[ -s "$scratch/batch" ] || fail "bbs-event.bat: no command"
while IFS= read -r line; do run_example "$line" bbs-event.bat; done < "$scratch/batch"

exit $failed
