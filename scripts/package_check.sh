#!/usr/bin/env bash
# Builds the Debian package into OUT (scripts/package.sh) and checks it:
# the package and its -dbgsym package are there, the version is the
# build's, the programs (and the planner's printing helper) are stripped,
# the man pages compressed, the copyright, changelog and bash completion in
# place, the static planner linked without a warning that it needs the
# shared C library; the package stays unpacked in OUT/root (the printing test of the
# installed planner runs it from there); then lintian (when
# installed) reports no error and no warning that is not overridden with
# its reason in debian/calvora.lintian-overrides. Exit code 0 when all of
# it holds. Usage: package_check.sh OUT VERSION
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
out="${1:?usage: package_check.sh OUT VERSION}"
want="${2:?usage: package_check.sh OUT VERSION}"
fail() { echo "package_check: $*" >&2; exit 1; }

version="$(dpkg-parsechangelog -l "$here/debian/changelog" -S Version)"
[ "$version" = "$want" ] || fail "debian/changelog is at $version, the build at $want"
mkdir -p -- "$out"
log="$out/build.log"
set +e
deb="$(bash "$here/scripts/package.sh" "$out" 2>"$log" | tail -1)"
set -e
cat -- "$log" >&2
[ -f "$deb" ] || fail "no package built"
# The statically linked planner must not call what needs the running
# system's shared C library (dlopen, the name service): the linker warns.
if grep -n 'in statically linked applications requires' "$log" >&2; then
  fail "the statically linked planner needs the system's shared C library at run time"
fi
arch="$(dpkg-deb -f "$deb" Architecture)"
[ -f "$out/calvora-dbgsym_${version}_$arch.deb" ] || fail "no -dbgsym package"

contents="$(dpkg-deb -c "$deb" | awk '{print $6}')"
for f in ./usr/bin/calvora ./usr/bin/calvset ./usr/bin/calvdb ./usr/libexec/calvora/calvora-cups \
         ./usr/share/calvora/CALVORA.REZ ./usr/share/calvora/CALVORA.HLP ./usr/share/calvora/CALVSET.REZ \
         ./usr/share/man/man1/calvora.1.gz ./usr/share/man/man1/calvset.1.gz \
         ./usr/share/man/man1/calvdb.1.gz ./usr/share/man/man5/calvora.5.gz \
         ./usr/share/doc/calvora/copyright ./usr/share/doc/calvora/changelog.gz \
         ./usr/share/bash-completion/completions/calvdb; do
  grep -qxF -- "$f" <<<"$contents" || fail "$f is not in the package"
done
unpacked="$out/root"
rm -rf -- "$unpacked"
dpkg-deb -x "$deb" "$unpacked"
for p in bin/calvora bin/calvset bin/calvdb libexec/calvora/calvora-cups; do
  readelf -S "$unpacked/usr/$p" | grep -q '\.debug_info' && fail "$p is not stripped"
  readelf -d "$unpacked/usr/$p" | grep -q 'BIND_NOW' || fail "$p is not linked with -z now"
done

if ! command -v lintian >/dev/null; then
  echo "package_check: lintian is not installed; the package was not checked by it"
  exit 0
fi
# Errors and warnings fail; an override that no longer matches is reported.
lintian --fail-on error,warning --display-info "$out/calvora_${version}_$arch.changes"
