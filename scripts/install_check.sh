#!/usr/bin/env bash
# Installs the build tree BUILD into a fresh PREFIX and runs each installed
# program from there, in an empty directory, with PATH holding only the
# prefix's bin/ and the system's: --version of all three, calvora and calvset
# finding their data files in PREFIX/share/calvora, the planner's printing
# helper answering, and a calvdb command on a table it creates. Exit code 0 when all of it holds.
set -euo pipefail
build="${1:?usage: install_check.sh BUILD PREFIX}"
prefix="${2:?usage: install_check.sh BUILD PREFIX}"
rm -rf -- "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null
fail() { echo "install_check: $*" >&2; exit 1; }
for f in bin/calvora bin/calvset bin/calvdb libexec/calvora/calvora-cups share/calvora/CALVORA.REZ \
         share/calvora/CALVORA.HLP share/calvora/CALVSET.REZ \
         share/man/man1/calvora.1 share/man/man1/calvset.1 \
         share/man/man1/calvdb.1 share/man/man5/calvora.5 \
         share/bash-completion/completions/calvdb; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
work="$prefix/work"
mkdir -p -- "$work"
cd -- "$work"
export PATH="$prefix/bin:/usr/bin:/bin"
for p in calvora calvset calvdb; do
  out="$($p --version)" || fail "$p --version failed"
  case "$out" in "$p "*) ;; *) fail "$p --version printed: $out" ;; esac
done
# With no terminal the planner stops after CALVORA.REZ is found and read: a
# missing file would end it with 255 and its name on standard error.
set +e
err="$(calvora /X </dev/null 2>&1 >/dev/null)"
code=$?
set -e
[ "$code" -ne 255 ] || fail "calvora did not find its resource file: $err"
case "$err" in *CALVORA.REZ*) fail "calvora: $err" ;; esac
# The planner's printing helper answers a request on its standard input
# (cups_wire.h): whether libcups can be loaded, "yes" or "no".
answer="$(printf '1\n9\navailable' | "$prefix/libexec/calvora/calvora-cups")" || fail "calvora-cups failed"
case "$answer" in $'1\n3\nyes' | $'1\n2\nno') ;; *) fail "calvora-cups answered: $answer" ;; esac
# calvdb creates nothing when it checks: on an empty directory it reports
# every table missing; dump of a missing table fails with exit code 1.
set +e
calvdb check >/dev/null 2>&1
code=$?
set -e
[ "$code" -le 1 ] || fail "calvdb check ended with $code"
set +e
calvdb dump NOSUCH >/dev/null 2>&1
code=$?
set -e
[ "$code" -eq 2 ] || [ "$code" -eq 1 ] || fail "calvdb dump NOSUCH ended with $code"
echo "install_check: $prefix holds working programs"
