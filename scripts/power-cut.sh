#!/usr/bin/env bash
# A power-cut run with real processes. A new site lives on a file system that loses what
# was not flushed (scripts/cutfs.py, a FUSE layer over a folder: writes are held in its
# memory until the file is flushed). Weighing stations (weigh-driver --loop:
# weigh-ins, weigh-outs and one-step weighings) work on it; after 0.5 to 3 seconds the
# power fails: the FUSE layer is killed (everything not flushed is gone), then the
# stations. Then the next station opens the site as it is on the folder beneath and it is
# checked: every save a station printed as done is there (a truck printed "saved in" is
# weighed in or out, one printed "saved out" or "saved one" is weighed out), every
# weighing whole, both indexes sound (tsdb check). The site carries on into the next cut.
#
#   scripts/power-cut.sh [-c CUTS] [-s STATIONS] [-b BUILD] [-d DIR]
#
# Defaults: 10 cuts, 1 station, the build in build/, a new folder under /var/tmp (on the
# disk; kept, with each station's output, for a look afterwards). Needs FUSE (/dev/fuse)
# and python3-fusepy (installed with apt-get when missing, as root). Device-mapper
# (dm-flakey, dm-log-writes) would cut a block device instead; kernels without it, such as
# this machine's, have FUSE.
set -euo pipefail
cd "$(dirname "$0")/.."
cuts=10 stations=1 build=build dir=""
while getopts c:s:b:d: o; do
  case $o in
    c) cuts=$OPTARG ;;
    s) stations=$OPTARG ;;
    b) build=$OPTARG ;;
    d) dir=$OPTARG ;;
    *) echo "usage: $0 [-c CUTS] [-s STATIONS] [-b BUILD] [-d DIR]" >&2; exit 2 ;;
  esac
done
. scripts/station-tools.sh
[ -e /dev/fuse ] || { echo "no /dev/fuse: this run needs FUSE" >&2; exit 2; }
if ! /usr/bin/python3 -c 'import fusepy' 2>/dev/null; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends python3-fusepy fuse3 >/dev/null
fi
[ -n "$dir" ] || dir=$(mktemp -d /var/tmp/power-cut-XXXXXX)
driverPath=$(realpath "$driver")
disk=$dir/disk   # what the disk holds
mnt=$dir/mnt     # the site as the stations see it
logs=$dir/logs
mkdir -p "$disk" "$mnt" "$logs"

fs=0
mountCut() {
  /usr/bin/python3 scripts/cutfs.py "$disk" "$mnt" 2>>"$logs/cutfs.err" &
  fs=$!
  for _ in $(seq 1 100); do mountpoint -q "$mnt" && return 0; sleep 0.05; done
  echo "cutfs did not mount" >&2
  exit 2
}
unmountCut() {
  for _ in $(seq 1 50); do fusermount3 -u -z "$mnt" 2>/dev/null || fusermount -u -z "$mnt" 2>/dev/null || true
    mountpoint -q "$mnt" || return 0; sleep 0.05; done
}

# The site is made on the disk itself, whole, before the first cut.
QT_QPA_PLATFORM=offscreen "$maker" --new-site "$disk/site" >/dev/null
sync

total=0 missing=0 faults=0 indexFaults=0 checks=""
for c in $(seq 1 "$cuts"); do
  mountCut
  declare -a pid=()
  for i in $(seq 1 "$stations"); do
    # In the site's folder, as a station runs: the site's paths (".\") are relative to it.
    (cd "$mnt/site" && exec "$driverPath" TRUCK.INI "C$c.S$i" --loop) >"$logs/cut$c.station$i.out" \
      2>"$logs/cut$c.station$i.err" &
    pid[$i]=$!
  done
  sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.3f", 0.5 + r / 32767 * 2.5 }')"
  # The power fails: what the layer holds is gone, then the stations stop where they are.
  kill -KILL "$fs" 2>/dev/null || true
  for i in $(seq 1 "$stations"); do kill -KILL "${pid[$i]}" 2>/dev/null || true; done
  for i in $(seq 1 "$stations"); do wait "${pid[$i]}" 2>/dev/null || true; done
  wait "$fs" 2>/dev/null || true
  unmountCut

  # The next station, on what the disk holds.
  site=$disk/site
  ok=0
  "$tsdb" check "$site/WData.dbf" "$site/wdata.ntx" "$site/wdata2.ntx" >"$dir/check$c.txt" 2>&1 || ok=1
  "$tsdb" dump "$site/WData.dbf" >"$dir/wdata$c.txt" 2>>"$dir/check$c.txt" || ok=1
  n=$(grep -c . "$dir/check$c.txt" || true)
  checks="$checks$(head -c 300 "$dir/check$c.txt" | tr '\n' ' ')"$'\n'
  bad=$(grep -c '^error' "$dir/check$c.txt" || true)
  [ "$ok" = 0 ] || [ "$bad" -gt 0 ] || bad=1
  indexFaults=$((indexFaults + bad))

  # Every save printed as done is there. dump columns: 3 STAT, 4 TRUCK, 21 TICKET2, 24 W2.
  saved=$(cat "$logs"/cut$c.station*.out | grep -c '^saved ' || true)
  total=$((total + saved))
  read -r lost broken < <(cat "$logs"/cut$c.station*.out | awk -F'\t' '
    function blank(s) { gsub(/ /, "", s); return s == "" }
    function nonzero(s) { gsub(/ /, "", s); return s != "" && s + 0 > 0 }
    FNR == NR { if ($0 ~ /^saved /) { split($0, w, " "); want[w[3]] = (w[2] == "in" && want[w[3]] != "done") ? "in" : "done" } next }
    {
      t = $4; gsub(/ /, "", t)
      if ($3 == "1") state[t] = state[t] == "" ? "in" : state[t]
      if ($3 == "2") state[t] = "done"
      if ($3 == "2" && (!nonzero($21) || !nonzero($24))) b++
      if ($3 != "1" && $3 != "2") b++
    }
    END {
      for (t in want) if (state[t] == "" || (want[t] == "done" && state[t] != "done")) {
        m++; print "lost: " t " (printed " want[t] ", found " (state[t] == "" ? "nothing" : state[t]) ")" > "/dev/stderr" }
      print m + 0, b + 0
    }' /dev/stdin "$dir/wdata$c.txt" 2>"$dir/lost$c.txt")
  missing=$((missing + lost))
  faults=$((faults + broken))
  records=$(grep -c . "$dir/wdata$c.txt" || true)
  echo "cut $c: $saved saves printed done, $records records on disk, $lost lost, $broken incomplete, tsdb check $([ "$bad" = 0 ] && echo passed || echo FAILED)"
done

echo "power-cut run: $cuts cuts, $stations stations, $total saves printed done"
echo "lost saves: $missing; incomplete weighings: $faults; tsdb check failures: $indexFaults  (folder: $dir)"
echo "last tsdb check: $(tail -c 400 "$dir/check$cuts.txt" | tr '\n' ' ')"
[ $((missing + faults + indexFaults)) = 0 ]
