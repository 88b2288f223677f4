#!/usr/bin/env bash
# Checks that a man page describes everything its program's --help offers:
# every long option (--name) of `PROGRAM --help` and, for a program with a
# "Commands:" list, every sub-command (as the tag of a paragraph: at the
# start of a line of the rendered page) and every long option of
# `PROGRAM COMMAND --help`. Names each one missing and exits 1.
# Usage: check_help.sh GROFF PAGE PROGRAM
set -uo pipefail
groff="$1" page="$2" program="$3"
name="$(basename "$page")"

# The page as plain text: no hyphenation, long lines, no overstriking.
text="$("$groff" -man -Tutf8 -rHY=0 -rLL=400n -P-cbou "$page" 2>/dev/null)" ||
  { echo "$name: groff failed"; exit 1; }
help="$("$program" --help 2>&1)" || { echo "$program --help failed"; exit 1; }

# The sub-commands: the first word of each line indented by two spaces in
# the block after "Commands:" (options and continuation lines left out).
commands="$(printf '%s\n' "$help" | awk '
  /^Commands:/ { on = 1; next }
  on && /^$/ { on = 0 }
  on && /^  [a-z][a-z0-9-]*([ ]|$)/ { print $1 }')"

options="$(printf '%s\n' "$help" | grep -oE -- '--[a-z][a-z0-9-]*' | sort -u)"
for c in $commands; do
  sub="$("$program" "$c" --help 2>&1)" || { echo "$program $c --help failed"; exit 1; }
  options+=$'\n'"$(printf '%s\n' "$sub" | grep -oE -- '--[a-z][a-z0-9-]*')"
done
options="$(printf '%s\n' "$options" | sed '/^$/d' | sort -u)"

# Searches read the page from a here-string: with pipefail, `printf | grep -q`
# fails at random when grep stops reading before printf has written all.
missing=0
for c in $commands; do
  if ! grep -qE "^ *$c( |$)" <<<"$text"; then
    echo "$name: the sub-command \"$c\" of $(basename "$program") --help has no paragraph"
    missing=1
  fi
done
for o in $options; do
  if ! grep -qE -- "(^|[^a-z0-9-])$o([^a-z0-9-]|$)" <<<"$text"; then
    echo "$name: the option \"$o\" of $(basename "$program") --help is not described"
    missing=1
  fi
done
exit $missing
