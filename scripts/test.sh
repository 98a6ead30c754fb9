#!/usr/bin/env bash
# Sets up and runs every test: installs what is missing, builds the release and the
# sanitizer flavours, and runs the whole suite on the first and the unit and view (Qt on
# the offscreen platform) tests on the second. The release build is also packaged, and
# the package installed, used and removed in a clean Debian root.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"

scripts/format.sh --check
scripts/include-graph.py > /dev/null
scripts/build.sh release
ctest --test-dir build --output-on-failure -j "$(nproc)" --timeout 600

# The Debian package: made and checked, then installed into a clean Debian 12 root, used
# and removed (about a minute and a half; one more the first time the clean root is made).
scripts/package.sh
scripts/package-test.sh build/package-out/truckscale_*_amd64.deb

scripts/build.sh asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  LSAN_OPTIONS="suppressions=$PWD/scripts/lsan-suppressions.txt:print_suppressions=0" \
  ctest --test-dir build-asan --output-on-failure -j "$(nproc)" -L 'unit|gui' --timeout 900
echo "All tests passed."
