#!/usr/bin/env bash
# Proves that a reset with log deletion (/RD) or log backup (/RB) killed at
# any of its system calls never loses or doubles a count: after the kill the
# host appends a line to every log still there and starts a new log on the
# first node whose log is gone, and one complete run of tallix (which
# finishes the reset, then scans) leaves TALLIX.DAT byte for byte, the
# history's days and the backups as an undisturbed reset followed by the same
# host and the same run leave them. A reset cut off before its record was
# whole is no reset: that run's scan is compared with a scan alone.
#
# The kills are strace's: the run is stopped with SIGKILL on entering the n-th
# call of one system call, for every n of every system call that an
# undisturbed reset makes, one run each.
#
#   tests/reliability/reset_kill_enumeration.sh TALLIX_BINARY [STRIDE]
#
# STRIDE 1 kills at every call (the long form, a minute or two); a larger
# STRIDE (CI's) leaves out the calls before the run opens TALLIX.CFG and
# takes every call that changes a file after it, every STRIDE-th of the
# others.
set -euo pipefail
tallix=$(realpath "$1")
stride=${2:-1}
when="2026-12-22 09:00:00"
export TZ=UTC ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=0
command -v strace >/dev/null || { echo "strace not found" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The fake clock's library itself, given to the traced run alone.
. "$(dirname "$0")/fake_clock.sh"
export FAKETIME="$when"

run() { (cd "$1" && shift && LD_PRELOAD=$libfaketime "$tallix" "$@" >/dev/null 2>&1) || true; }
# The reset in folder $1 with switch $2, killed on entering call $4 of system
# call $3 (no kill without them).
traced() {
  local inject=()
  [ $# -gt 2 ] && inject=(-e "inject=$3:signal=KILL:when=$4")
  { (cd "$1" && strace -f -qq -o "${trace:-/dev/null}" -E LD_PRELOAD="$libfaketime" "${inject[@]}" \
    "$tallix" "$2" >/dev/null 2>&1) || true; } 2>/dev/null
}
days_of() { sqlite3 -readonly "$1/TALLIX.DB" 'select * from days order by node, day' 2>&1 | sha256sum; }
calls_of() { sqlite3 -readonly "$1/TALLIX.DB" 'select coalesce(sum(calls), 0) from days' 2>/dev/null || echo 0; }
# The calls TALLIX.DAT holds: each node's calls by weekday (seven 16-bit
# counts, 32 bytes into its record of 132), added up.
dat_calls_of() {
  local node sum=0 count
  for node in $(seq 1 "$nodes"); do
    for count in $(od -An -v -t d2 --endian=little -j $((132 * node + 32)) -N 14 "$1/TALLIX.DAT"); do
      sum=$((sum + count))
    done
  done
  echo "$sum"
}
backups_of() {
  (cd "$1/OLD" && for f in *; do if [ -e "$f" ]; then printf '%s ' "$f" && sha256sum <"$f"; fi; done) |
    sha256sum
}

nodes=3
appended=$'23:59 Late Caller connected at 2400 bps on Sat, 01-28-95\r\n'
new_call=$'11:00 Caller connected at 2400 bps on Tue, 01-03-95\r\n'

# Three nodes with a few calls each, counted, and a call on each since.
template=$work/template
mkdir -p "$template/OLD"
printf 'Kill Board\r\nsysop\r\n\r\nSTATS.BBS\r\n%d\r\nCN1\r\nOLD/\r\n' "$nodes" >"$template/TALLIX.CFG"
for node in $(seq 1 "$nodes"); do
  for call in 1 2 3; do
    printf '10:%02d Caller connected at 14400 bps on Mon, 01-02-95\r\n10:%02d * DOOR LORD opened\r\n' \
      "$((node * 10 + call))" "$((node * 10 + call))"
  done >"$template/ACTIVITY.$node"
done
run "$template"
run "$template"
for node in $(seq 1 "$nodes"); do
  printf '10:5%d Caller connected at 2400 bps on Mon, 01-02-95\r\n' "$node" >>"$template/ACTIVITY.$node"
done

# What the host does after the kill, given which logs stand: a line on each
# one still there, and a new log on the first node whose log is gone.
host_after() {  # folder, standing nodes
  local folder=$1 standing=" $2 " first_gone=
  for node in $(seq 1 "$nodes"); do
    if [[ $standing == *" $node "* ]]; then
      printf '%s' "$appended" >>"$folder/ACTIVITY.$node"
    elif [ -z "$first_gone" ]; then
      first_gone=$node
      printf '%s' "$new_call" >"$folder/ACTIVITY.$node"
    fi
  done
}

# The references, one for each set of logs standing after the kill: the line
# appended to a log the reset has still to take is read for the history
# before it goes, as if the host had written it before the reset began.
declare -A reference_dat reference_days reference_calls reference_dat_calls reference_backups
reference() {  # switch, began, standing nodes
  local key="$1 $2 $3"
  [ -n "${reference_dat[$key]:-}" ] && return
  local folder=$work/reference
  rm -rf "$folder"
  cp -r "$template" "$folder"
  if [ "$2" = 1 ]; then
    for node in $3; do printf '%s' "$appended" >>"$folder/ACTIVITY.$node"; done
    run "$folder" "$1"
    local first_gone=
    for node in $(seq 1 "$nodes"); do
      if [[ " $3 " != *" $node "* ]] && [ -z "$first_gone" ]; then
        first_gone=$node
        printf '%s' "$new_call" >"$folder/ACTIVITY.$node"
      fi
    done
  else
    host_after "$folder" "$3"
  fi
  run "$folder"
  reference_dat[$key]=$(sha256sum <"$folder/TALLIX.DAT")
  reference_days[$key]=$(days_of "$folder")
  reference_calls[$key]=$(calls_of "$folder")
  reference_dat_calls[$key]=$(dat_calls_of "$folder")
  reference_backups[$key]=$(backups_of "$folder")
}

# The system calls an undisturbed reset makes, and how often each; and how
# many of each come before the run opens TALLIX.CFG (the loader's, the
# sanitizers' and the fake clock's), which a short run leaves out.
declare -A counts before_the_run
names_of() { sed -nE 's/^[0-9]+ +([a-z0-9_]+)\(.*/\1/p' | sort | uniq -c | awk '{ print $2, $1 }'; }
for switch in /RD /RB; do
  folder=$work/count
  rm -rf "$folder"
  cp -r "$template" "$folder"
  trace=$work/trace traced "$folder" "$switch"
  while read -r name count; do
    [ "${counts[$name]:-0}" -ge "$count" ] || counts[$name]=$count
  done < <(names_of <"$work/trace")
  while read -r name count; do
    [ "${before_the_run[$name]:-$count}" -lt "$count" ] || before_the_run[$name]=$count
  done < <(sed '/TALLIX\.CFG/,$d' "$work/trace" | names_of)
done
# The calls that change what the files hold: a kill leaves the files as the
# calls before it made them, so a kill before any other call leaves what a
# kill before the next of these leaves. Every one of them, whatever the stride.
changing_calls=" open openat creat write pwrite64 writev pwritev fsync fdatasync rename renameat
  renameat2 unlink unlinkat link linkat ftruncate fallocate mkdir mkdirat fchmod fchown "

kills=0 lost=0 doubled=0 differ=0
for switch in /RD /RB; do
  for name in $(printf '%s\n' "${!counts[@]}" | sort); do
    step=$stride first=1
    [[ $changing_calls == *" $name "* ]] && step=1
    [ "$stride" = 1 ] || first=$((${before_the_run[$name]:-0} + 1))
    for n in $(seq "$first" "$step" "${counts[$name]}"); do
      folder=$work/kill
      rm -rf "$folder"
      cp -r "$template" "$folder"
      traced "$folder" "$switch" "$name" "$n"
      clear_killed_fake_clocks
      kills=$((kills + 1))
      # The reset began once its record was whole, or a log went.
      began=0
      record=$folder/TALLIX.DAT.reset
      [ "$(head -c 21 "$record" 2>/dev/null)" = "TALLIX pending reset " ] &&
        [ "$(tail -c 1 "$record" | od -An -c | tr -d ' ')" = '\n' ] && began=1
      standing=
      for node in $(seq 1 "$nodes"); do
        if [ -e "$folder/ACTIVITY.$node" ]; then standing="$standing $node"; else began=1; fi
      done
      standing=${standing# }
      host_after "$folder" "$standing"
      (cd "$folder" && LD_PRELOAD=$libfaketime "$tallix" >"$work/next.out" 2>&1) || true
      key="$switch $began $standing"
      reference "$switch" "$began" "$standing"
      calls=$(calls_of "$folder")
      dat_calls=$(dat_calls_of "$folder")
      verdict="the history holds $calls calls (not ${reference_calls[$key]}), TALLIX.DAT $dat_calls (not ${reference_dat_calls[$key]})"
      if [ "$calls" -gt "${reference_calls[$key]}" ] || [ "$dat_calls" -gt "${reference_dat_calls[$key]}" ]; then
        doubled=$((doubled + 1))
        echo "$switch killed at $name #$n: $verdict" >&2
      fi
      if [ "$calls" -lt "${reference_calls[$key]}" ] || [ "$dat_calls" -lt "${reference_dat_calls[$key]}" ]; then
        lost=$((lost + 1))
        echo "$switch killed at $name #$n: $verdict" >&2
      fi
      if [ "$(sha256sum <"$folder/TALLIX.DAT")" != "${reference_dat[$key]}" ] ||
         [ "$(days_of "$folder")" != "${reference_days[$key]}" ] ||
         [ "$(backups_of "$folder")" != "${reference_backups[$key]}" ]; then
        differ=$((differ + 1))
        echo "$switch killed at $name #$n: TALLIX.DAT, the days or the backups differ;" \
          "the next run's last lines:" >&2
        tail -n 4 "$work/next.out" >&2
      elif [ -e "$record" ] || [ -n "$(find "$folder" -name '*.tallix-new')" ]; then
        differ=$((differ + 1))
        echo "$switch killed at $name #$n: the reset's files outlived the next run" >&2
      fi
    done
  done
done

echo "reset kill enumeration: $kills kills, $lost lost, $doubled doubled, $differ differ from the reference"
[ "$lost" = 0 ] && [ "$doubled" = 0 ] && [ "$differ" = 0 ]
