#!/usr/bin/env bash
# Sets up and starts the program on the demo site: installs what is missing, builds,
# creates the demo site on first use and starts the program on it.
#   DEMO_DIR   where the demo site lives (default: ~/truckscale-demo)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh
scripts/build.sh release
demo=${DEMO_DIR:-$HOME/truckscale-demo}
mkdir -p "$demo"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
cd "$demo"
exec "$root/build/app/truckscale" "$@"
