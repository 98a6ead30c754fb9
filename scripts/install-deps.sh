#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; only what is missing.
# Run as root (or with sudo) on Debian 12.
set -euo pipefail

PACKAGES=(
  # build
  g++ cmake ninja-build pkg-config libgtest-dev libgmock-dev libbenchmark-dev
  # Qt 6 widgets, printing, Qt Test
  qt6-base-dev qt6-base-dev-tools
  # Thai fonts for screen and paper; sound
  fonts-thai-tlwg libasound2-dev
  # test tools: PDF checks, pty pairs, independent DBF readers, virtual display
  poppler-utils socat python3 python3-dbfread python3-dbf xvfb xauth xdotool imagemagick
  # a private print server for the named-printer tests
  cups-daemon cups-client
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "Installing: ${missing[*]}"
SUDO=
if [ "$(id -u)" -ne 0 ]; then SUDO=sudo; fi
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
