#!/usr/bin/env bash
# Starts a virtual indicator (scale-sim) for a site's COM1 and points the site's TRUCK.INI
# at it ([Ports] COM1=<pseudo-terminal>). Prints the simulator's process id.
#   tools/scale-sim/demo-indicator.sh SITE_DIR [scale-sim options, e.g. --weight 12340]
# The simulator's output goes to SITE_DIR/scale-sim.log; commands reach it through the
# FIFO SITE_DIR/scale-sim.in, for example:  echo "w 15200" > SITE_DIR/scale-sim.in
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
sim=${SCALE_SIM:-$root/build/tools/scale-sim/scale-sim}
site=${1:?usage: demo-indicator.sh SITE_DIR [scale-sim options]}
shift
mkdir -p "$site"
fifo="$site/scale-sim.in"
log="$site/scale-sim.log"
[ -p "$fifo" ] || { rm -f "$fifo"; mkfifo "$fifo"; }
# Opened read-write, the FIFO never reports end of input to the simulator.
"$sim" "$@" <>"$fifo" >"$log" 2>&1 &
pid=$!
for _ in $(seq 100); do
  [ -s "$log" ] && break
  sleep 0.05
done
dev=$(head -n 1 "$log")
case "$dev" in
  /dev/*|tcp://*) ;;
  *) echo "scale-sim did not start: $dev" >&2; kill "$pid" 2>/dev/null; exit 1 ;;
esac
ini="$site/TRUCK.INI"
touch "$ini"
awk -v dev="$dev" '
  BEGIN { insec = 0; done = 0 }
  /^[ \t]*\[/ {
    if (insec && !done) { print "COM1=" dev; done = 1 }
    insec = (tolower($0) ~ /^[ \t]*\[ports\][ \t\r]*$/)
  }
  insec && tolower($0) ~ /^[ \t]*com1[ \t]*=/ { if (!done) { print "COM1=" dev; done = 1 }; next }
  { print }
  END { if (!done) { if (!insec) print "[Ports]"; print "COM1=" dev } }
' "$ini" > "$ini.tmp" && mv "$ini.tmp" "$ini"
echo "$pid"
