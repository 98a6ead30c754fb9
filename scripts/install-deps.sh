#!/usr/bin/env bash
# Installs the Debian packages the build, the program and the tests need; only what is
# missing. Run as root (or with sudo) on Debian 12.
#   scripts/install-deps.sh             what building, running and the tests need
#   scripts/install-deps.sh --desktop   also what a person-like check of the screens needs
#                                       (a virtual display, xdotool, screenshots)
set -euo pipefail

PACKAGES=(
  # the build: compiler, CMake and Ninja, GoogleTest/GoogleMock, Google Benchmark
  g++ cmake ninja-build libgtest-dev libgmock-dev libbenchmark-dev
  # the format check of the sources
  clang-format
  # Qt 6 widgets, printing and Qt Test; its tools (moc) for the build
  qt6-base-dev qt6-base-dev-tools
  # the reports' spreadsheet copies (xlsx workbooks)
  libxlsxwriter-dev
  # the print preview's pages kept compressed in memory
  zlib1g-dev
  # Thai fonts for screen and paper; ALSA for sound playback
  fonts-thai-tlwg libasound2-dev
  # PDF read-backs of tickets and reports (pdftotext, pdfinfo, pdftoppm, pdffonts)
  poppler-utils
  # independent DBF readers and writers for the interoperability tests (Debian's python)
  python3 python3-dbfread python3-dbf
  # a private print server for the named-printer tests (skipped when absent)
  cups-daemon cups-client
  # the head office: the PostgreSQL client library, and a server the tests start themselves
  libpq-dev postgresql
  # the head office web server (Qt HTTP Server) and its browser test (headless Chromium
  # driven by Selenium)
  qt6-httpserver-dev qt6-websockets-dev chromium chromium-driver python3-selenium
  # the Debian package (scripts/package.sh): its dependencies (dpkg-shlibdeps), its checks,
  # and the clean Debian root it is installed into by scripts/package-test.sh
  dpkg-dev lintian desktop-file-utils systemd debootstrap
)
if [ "${1:-}" = "--desktop" ]; then
  PACKAGES+=(xvfb xauth xdotool imagemagick)
fi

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
