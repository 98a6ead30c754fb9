#!/usr/bin/env bash
# A full-disk run. A new site on a small tmpfs of its own (mounted here: run as root), and
# one weighing station (weigh-driver --loop) weighing trucks in, out and in one step until a
# save fails for want of space. Afterwards: every weighing the station reported saved is in
# the table, whole, and found through both indexes by its keys; the save that failed was
# reported, and is not there (a weigh-out not done: the truck still in process); both
# indexes are sound (tsdb check). Prints the figures and exits 1 when a fault was found.
#
#   scripts/full-disk-run.sh [-m SIZE] [-b BUILD]
#
# Defaults: a 12 MB disk (the new site takes about 9.5 MB of it), the build in build/.
set -euo pipefail
cd "$(dirname "$0")/.."
size=12m build=build
while getopts m:b: o; do
  case $o in
    m) size=$OPTARG ;;
    b) build=$OPTARG ;;
    *) echo "usage: $0 [-m SIZE] [-b BUILD]" >&2; exit 2 ;;
  esac
done
. scripts/station-tools.sh
[ "$(id -u)" = 0 ] || { echo "$0 mounts a tmpfs: run it as root" >&2; exit 2; }
dir=$(mktemp -d /tmp/full-disk-XXXXXX)
mnt=$dir/disk
mkdir -p "$mnt"
mount -t tmpfs -o size="$size" tmpfs "$mnt"
trap 'umount "$mnt" 2>/dev/null || true' EXIT
site=$mnt/site
QT_QPA_PLATFORM=offscreen "$maker" --new-site "$site" >/dev/null

code=0
"$driver" "$site/TRUCK.INI" FULL --loop >"$dir/station.out" 2>"$dir/station.err" || code=$?
free=$(df --output=avail -B1 "$mnt" | tail -1)
failed=$(grep '^failed ' "$dir/station.out" || true)

"$tsdb" check "$site/WData.dbf" "$site/wdata.ntx" "$site/wdata2.ntx" >"$dir/check.txt" 2>&1 || true
"$tsdb" dump "$site/WData.dbf" >"$dir/wdata.txt"
"$tsdb" dump "$site/WData.dbf" --order "$site/wdata.ntx" | cut -f1 | sort -n >"$dir/order1.txt"
"$tsdb" dump "$site/WData.dbf" --order "$site/wdata2.ntx" | cut -f1 | sort -n >"$dir/order2.txt"

# What the table should hold for each truck, from the station's own words: "in" (in
# process), "done" (completed), "" (no record); the failed save leaves it as it was.
faults=0
report() { echo "fault: $*" >&2; faults=$((faults + 1)); }
declare -A want
while read -r what kind truck _; do
  case "$what $kind" in
    "saved in") want[$truck]=in ;;
    "saved out" | "saved one") want[$truck]=done ;;
  esac
done <"$dir/station.out"
# dump columns: 3 STAT, 4 TRUCK, 17 TICKET1, 20 W1, 21 TICKET2, 24 W2
declare -A have
while IFS=$'\t' read -r -a c; do
  truck=${c[3]%% *}
  w1=${c[19]// /} w2=${c[23]// /} t2=${c[20]// /}
  if [ "${c[2]}" = 1 ] && [ -n "$truck" ] && [ "${w1:-0}" -gt 0 ] && [ -z "$t2" ]; then
    have[$truck]=in
  elif [ "${c[2]}" = 2 ] && [ -n "$truck" ] && [ "${w1:-0}" -gt 0 ] && [ "${w2:-0}" -gt 0 ] && [ -n "$t2" ]; then
    have[$truck]=done
  else
    report "record ${c[0]} is not a whole weighing: STAT '${c[2]}' truck '${c[3]}'"
    have[$truck]=broken
  fi
done <"$dir/wdata.txt"
for truck in "${!want[@]}"; do
  [ "${have[$truck]:-}" = "${want[$truck]}" ] || report "$truck saved as '${want[$truck]}', found '${have[$truck]:-nothing}'"
done
for truck in "${!have[@]}"; do
  [ -n "${want[$truck]:-}" ] || report "$truck is in the table but was never reported saved"
done
# Found through both indexes: each index holds every record once.
cut -f1 "$dir/wdata.txt" | sort -n >"$dir/records.txt"
cmp -s "$dir/records.txt" "$dir/order1.txt" || report "wdata.ntx does not lead to every record"
cmp -s "$dir/records.txt" "$dir/order2.txt" || report "wdata2.ntx does not lead to every record"
grep -q '^error' "$dir/check.txt" && report "tsdb check: $(grep '^error' "$dir/check.txt" | head -1)"
[ "$code" = 3 ] && [ -n "$failed" ] || report "the station did not report a failed save (exit code $code)"
case "$failed" in *"DOS Error 39"*) ;; *) report "the failure was not the full disk: $failed" ;; esac

saves=$(grep -c '^saved ' "$dir/station.out" || true)
echo "full-disk run: a $size tmpfs, $saves saves, then: ${failed:-no failure}"
echo "records: $(wc -l <"$dir/wdata.txt"), free bytes left: $free, tsdb check: $(cut -f1 "$dir/check.txt" | sort | uniq -c | tr '\n' ' ')"
echo "faults found: $faults  (folder: $dir)"
[ "$faults" = 0 ]
