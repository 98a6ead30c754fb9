#!/usr/bin/env bash
# Sets up and starts the program on the demo site: installs what is missing, builds,
# creates the demo site on first use (user ADMIN, password ADMIN), starts a virtual scale
# indicator for the site's COM1 and starts the program on the site's TRUCK.INI. The
# indicator stops when the program ends.
#   DEMO_DIR   where the demo site lives (default: ~/truckscale-demo)
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
scripts/install-deps.sh
scripts/build.sh release
demo=${DEMO_DIR:-$HOME/truckscale-demo}
prog="$root/build/app/truckscale"
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"

if [ ! -e "$demo/TRUCK.INI" ]; then
  "$prog" --new-site "$demo" --demo
fi

sim_pid=$(SCALE_SIM="$root/build/tools/scale-sim/scale-sim" tools/scale-sim/demo-indicator.sh "$demo" --weight 12340)
trap 'kill "$sim_pid" 2>/dev/null || true' EXIT

cd "$demo"
status=0
"$prog" "$demo/TRUCK.INI" || status=$?
exit "$status"
