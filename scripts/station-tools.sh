# Sourced by the random-kill and full-disk runs: the programs they drive, from the build
# folder in $build (the program that makes a site from build/ when that build has none).
driver=$build/tools/weigh-driver/weigh-driver
tsdb=$build/tools/tsdb/tsdb
maker=$build/app/truckscale
[ -x "$maker" ] || maker=build/app/truckscale
for p in "$driver" "$tsdb" "$maker"; do
  [ -x "$p" ] || { echo "missing $p: build it first (ninja -C $build)" >&2; exit 2; }
done
