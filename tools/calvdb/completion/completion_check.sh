#!/usr/bin/env bash
# Checks the bash completion of calvdb against the program: every
# sub-command of `calvdb --help` is offered as the first word, every long
# option of `calvdb COMMAND --help` after that command (and the global ones
# before any), and a table of
# cases (tables, reports, formats, option values). Usage:
# completion_check.sh COMPLETION CALVDB
set -uo pipefail
completion="$1" calvdb="$2"
# shellcheck source=/dev/null
source "$completion"
bad=0

# The words offered for the command line $1 (the last word completed; a
# line ending in a blank completes an empty word).
offered() {
  local line="$1"
  read -ra COMP_WORDS <<<"$line"
  [[ "$line" == *" " ]] && COMP_WORDS+=("")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMPREPLY=()
  _calvdb
  printf '%s\n' "${COMPREPLY[@]}" | sort
}

expect() {
  local line="$1" want got
  want="$(printf '%s\n' $2 | sort)"
  got="$(offered "$line")"
  if [ "$got" != "$want" ]; then
    echo "\"$line\": offered [$(echo $got)], expected [$(echo $want)]"
    bad=1
  fi
}

includes() {
  local line="$1" word="$2"
  if ! offered "$line" | grep -qxF -- "$word"; then
    echo "\"$line\": \"$word\" is not offered"
    bad=1
  fi
}

help="$("$calvdb" --help)"
commands="$(printf '%s\n' "$help" | awk '/^Commands:/ {on = 1; next} on && /^$/ {on = 0}
  on && /^  [a-z][a-z0-9-]*([ ]|$)/ {print $1}' | sort -u)"
[ -n "$commands" ] || { echo "no commands in calvdb --help"; exit 1; }
for c in $commands; do
  includes "calvdb " "$c"
  # The options of its usage lines and of its option lines (not those a
  # sentence names, such as "--option=DIR").
  for o in $("$calvdb" "$c" --help | grep -E '^(Usage:| +calvdb | +-)' |
             grep -oE -- '--[a-z][a-z0-9-]*' | sort -u); do
    includes "calvdb $c -" "$o"
  done
done
for o in $(printf '%s\n' "$help" | grep -oE -- '^  --[a-z][a-z0-9-]*'); do
  includes "calvdb -" "$o"
done

expect "calvdb re" "recover rebuild report remind"
expect "calvdb dump N" "NAMES"
expect "calvdb dump NAMES " ""
expect "calvdb check APPTS D" "DONE DAILYLOG"
expect "calvdb --data /tmp st" "stats"
expect "calvdb report w" "weekly work"
expect "calvdb report daily --text " ""
expect "calvdb export " "ical vcard csv hledger"
expect "calvdb export csv E" "EXPENSE"
expect "calvdb export vcard --vcard-version " "3.0 4.0"
expect "calvdb import --format " "ical vcard csv"
expect "calvdb agenda --format " "text json"
expect "calvdb import --charset l" "latin1"
expect "calvdb dump NAMES --key " "1 2 3"
expect "calvdb sync --d" "--dry-run"
includes "calvdb report daily -o " "PRN"
exit $bad
