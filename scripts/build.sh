#!/usr/bin/env bash
# Configures and builds one flavour of the project.
#   scripts/build.sh            release build in build/ (programs, tests, benchmarks)
#   scripts/build.sh asan       AddressSanitizer + UBSan build of the libraries, the views and the
#                               unit and view tests in build-asan/ (target sanitizer-tests)
#   scripts/build.sh fuzz       libFuzzer targets (clang) in build-fuzz/
set -euo pipefail
cd "$(dirname "$0")/.."
flavour=${1:-release}
jobs=${JOBS:-$(nproc)}
case "$flavour" in
  release)
    cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    cmake --build build -j "$jobs" ;;
  asan)
    # The views too: a screen that reads freed memory only shows it under the sanitizer.
    cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTS_SANITIZE=ON -DTS_GUI=ON -DTS_BENCH=OFF
    cmake --build build-asan -j "$jobs" --target sanitizer-tests ;;
  fuzz)
    CXX=clang++ CC=clang cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DTS_FUZZ=ON -DTS_GUI=OFF -DTS_BENCH=OFF -DTS_TESTS=OFF
    cmake --build build-fuzz -j "$jobs" ;;
  *) echo "usage: $0 [release|asan|fuzz]" >&2; exit 2 ;;
esac
