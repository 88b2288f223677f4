#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, only those missing
# (with --bench also the benchmarks' peers).
set -euo pipefail
pkgs=(cmake ninja-build g++ clang libclang-rt-dev pkg-config
      libgtest-dev libgmock-dev libbenchmark-dev libvterm-dev libsqlite3-dev libical-dev
      libcups2-dev  # the header of libcups, which the programs load at run time
      calcurse abook hledger  # peers of the interchange tests
      cups printer-driver-cups-pdf poppler-utils  # the printing test's private cupsd
      radicale vdirsyncer khal  # the sync test's private server, its carrier, a reader of the vdir
      dpkg-dev debhelper fakeroot lintian groff-base  # the package test; the man pages' test
      less vim)  # full-screen programs the resident tests host
# With --bench: the peers the benchmarks measure against.
[ "${1:-}" = "--bench" ] && pkgs+=(tmux dtach screen)
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0
echo "Installing: ${missing[*]}"
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
