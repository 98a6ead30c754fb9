#!/usr/bin/env bash
# Builds the Debian package truckscale_<version>_amd64.deb from the release build in
# build/ (configured for the prefix /usr; nothing is compiled again when scripts/build.sh
# built it), then checks what it ships: lintian (no errors; its warnings are printed),
# desktop-file-validate on the menu entry, systemd-analyze verify on each service unit.
# The package's path is the last line printed.
#   scripts/package.sh              build, package and check
#   scripts/package.sh --no-check   build and package only
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${JOBS:-$(nproc)}
check=1
if [ "${1:-}" = "--no-check" ]; then check=0; fi

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=/usr >/dev/null
cmake --build build -j "$jobs"
rm -rf build/package-out
(cd build && cpack -G DEB -B "$PWD/package-out" >/dev/null)
deb=$(ls build/package-out/truckscale_*_amd64.deb)

if [ "$check" = 1 ]; then
  tmp=$(mktemp -d)
  trap 'rm -rf "$tmp"' EXIT
  dpkg-deb -x "$deb" "$tmp/root"
  echo "lintian:"
  # Errors fail the check; warnings are shown.
  lintian --fail-on error --display-level ">=warning" "$deb" 2>&1 | { grep -v "^running with root privileges" || true; } | sed "s/^/  /"
  echo "desktop-file-validate:"
  for f in "$tmp"/root/usr/share/applications/*.desktop; do
    desktop-file-validate "$f"
    echo "  $(basename "$f") valid"
  done
  echo "systemd-analyze verify:"
  # Each unit in the package's own files (ExecStart's program and the manual page of
  # Documentation are the package's) beside this machine's standard units (the targets a
  # service is ordered after); a template as one of its instances, a site in /srv/north.
  mkdir -p "$tmp/root/usr/lib/systemd"
  cp -r /lib/systemd/system "$tmp/root/usr/lib/systemd/"
  for unit in "$tmp"/root/lib/systemd/system/*.service; do
    name=$(basename "$unit")
    case "$name" in
      *@.service)
        instance="$tmp/root/lib/systemd/system/${name%@.service}@srv-north.service"
        cp "$unit" "$instance" ;;
      *) instance=$unit ;;
    esac
    if ! out=$(MANPATH="$tmp/root/usr/share/man" systemd-analyze verify --root="$tmp/root" "$instance" 2>&1) ||
      [ -n "$out" ]; then
      echo "$out" >&2
      exit 1
    fi
    echo "  $name valid"
  done
fi
echo "$deb"
