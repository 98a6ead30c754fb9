#!/usr/bin/env bash
# The head office dashboard in headless Firefox ESR: the browser check of the program
# tests (its own PostgreSQL, truckscale-hq, two demo sites North and South shipped with
# truckscale --ship, a token) run in Firefox instead of Chromium. It logs in with the
# token, waits for both sites' trucks on site and today's tonnage and for the chart's
# 30 days, ships a new weighing with a Thai company name and waits for it to appear
# without a reload, then narrows the page to a phone's 390 px. Firefox is driven by
# WebDriver BiDi on its own remote port (Debian has no geckodriver). Not part of the
# suite: Firefox is too big for the CI's installs.
#
#   scripts/firefox-check.sh [-b BUILD] [-o DIR]
#
# Defaults: the build in build/ (its test and programs are built when missing), the
# screenshots in DIR (default build/firefox-check/): firefox-board.png (desktop, after
# log-in), firefox-new.png (the new weighing), firefox-phone.png (390 px), and
# firefox-failed.png when a step fails. Needs firefox-esr and python3-websocket
# (installed with apt-get when missing, as root).
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
out=
while getopts "b:o:" opt; do
  case $opt in
    b) build=$OPTARG ;;
    o) out=$OPTARG ;;
    *) echo "usage: $0 [-b BUILD] [-o DIR]" >&2; exit 2 ;;
  esac
done
out=${out:-$build/firefox-check}

missing=()
[ -x /usr/bin/firefox-esr ] || missing+=(firefox-esr)
/usr/bin/python3 -c 'import websocket' 2>/dev/null || missing+=(python3-websocket)
if [ ${#missing[@]} -ne 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "missing: ${missing[*]} (apt-get install ${missing[*]}, as root)" >&2
    exit 1
  fi
  apt-get install -y "${missing[@]}"
fi

cmake --build "$build" -j2 --target headoffice_program_test truckscale truckscale-hq weigh-driver ship-driver
mkdir -p "$out"
rm -f "$out"/firefox-*.png
status=0
TS_DASHBOARD_BROWSER=firefox TS_DASHBOARD_SHOTS="$(realpath "$out")/firefox" \
  "$build"/tests/headoffice/headoffice_program_test \
  --gtest_filter='*DashboardInAHeadlessBrowser*' --gtest_color=no | tee "$out/firefox-check.log" || status=$?
if grep -q '\[  SKIPPED \]' "$out/firefox-check.log"; then
  echo "firefox-check: skipped (see above)" >&2
  exit 1
fi
ls -l "$out"/firefox-*.png 2>/dev/null || true
[ $status -eq 0 ] && echo "firefox-check: PASS (screenshots in $out)" || echo "firefox-check: FAIL" >&2
exit $status
