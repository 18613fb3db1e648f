#!/usr/bin/env bash
# The bash completions: each file, sourced in a plain bash, registers its
# program and completes what the program takes (a table of command lines and
# the words offered), and every long option that the program's --help names
# is offered after "--".
#
#   completion_test.sh COMPLETIONS_DIR TALLIX TALLIX_VIEW TALLIX_STATS
set -u
completions=$(cd "$1" && pwd)
declare -A binary=([tallix]=$2 [tallix-view]=$3 [tallix-stats]=$4)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
# A folder to complete in: one folder and one file.
mkdir "$scratch/bbs"
: >"$scratch/STATS.BBS"
failed=0

# The words offered for a command line whose last word is the one being
# completed, sorted, on one line; bash's own split at "=" is written out.
offered() {
  local program=$1
  (
    cd "$scratch" || exit 1
    # shellcheck disable=SC1090
    source "$completions/$program" || exit 1
    function=$(complete -p "$program" 2>/dev/null | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
    [ -n "$function" ] || { echo "(not registered)"; exit 0; }
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" "$program" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf '%s\n' "${COMPREPLY[@]}" | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//'
  )
}

# The command line (words separated by "|", the last one being completed) and
# the words it must offer.
cases=(
  'tallix|--f                  => --fail-on-error'
  'tallix|--                   => --directory --fail-on-error --help --jobs --version'
  'tallix|-                    => --directory --fail-on-error --help --jobs --version -C -h -j'
  'tallix|--j                  => --jobs'
  'tallix|/r                   => /RB /RD /RE'
  'tallix|3|/RB|/?             => /?'
  'tallix|-C|                  => bbs'
  'tallix|--directory|b        => bbs'
  'tallix|--directory|=|       => bbs'
  'tallix|-Cb                  => -Cbbs'
  'tallix|-C|bbs|3             => '
  'tallix|--jobs|              => '
  'tallix-view|--c             => --color='
  'tallix-view|--color|=|      => always auto never'
  'tallix-view|--color|=|a     => always auto'
  'tallix-view|--o             => --output'
  'tallix-view|-o|             => STATS.BBS bbs'
  'tallix-view|--html|S        => STATS.BBS'
  'tallix-view|--plain|-       => - --ansi --color= --directory --help --html --output --plain --png --version -C -h -o'
  'tallix-view|-C|             => bbs'
  'tallix-view|--directory|=|  => bbs'
  'tallix-stats|--j            => --json'
  'tallix-stats|--             => --begin --csv --day --days --directory --end --events --help --hours --html --json --months --node --output --png --summary --top --version --years'
  'tallix-stats|--summary|--day| => today yesterday'
  'tallix-stats|--end|y        => yesterday'
  'tallix-stats|--top|         => '
  'tallix-stats|--png|S        => STATS.BBS'
  'tallix-stats|--html|-o|S    => STATS.BBS'
  'tallix-stats|-C|            => bbs'
  'tallix-stats|--directory|=| => bbs'
  'tallix-stats|--csv|S        => STATS.BBS'
)
for case in "${cases[@]}"; do
  line=${case%%=>*}
  line=${line%"${line##*[! ]}"}
  expected=${case#*=> }
  IFS='|' read -r -a words <<<"$line|"
  # read drops an empty last field; the trailing "|" keeps every field.
  got=$(offered "${words[@]}")
  if [ "$got" != "$expected" ]; then
    echo "completing \"${words[*]}\": offered \"$got\", expected \"$expected\""
    failed=1
  fi
done

# Every long option of a program's --help is offered.
for program in tallix tallix-view tallix-stats; do
  bash -n "$completions/$program" || { echo "$program: not a bash script"; failed=1; }
  offers=" $(offered "$program" "$program" --) "
  for option in $("${binary[$program]}" --help | grep -oE -- '(^|[^a-zA-Z0-9-])--[a-z][a-z-]*' |
                  sed 's/^[^-]*//' | sort -u); do
    case $offers in
      *" $option "* | *" $option= "*) ;;
      *) echo "$program: --help names $option, the completion does not offer it"; failed=1 ;;
    esac
  done
done
exit $failed
