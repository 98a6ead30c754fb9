#!/usr/bin/env bash
# A random-kill run. Several weighing stations (weigh-driver --loop: weigh-ins, weigh-outs
# and one-step weighings, one after another) work on one new site while one of them, chosen
# at random, is killed (SIGKILL) every 0.05 to 0.6 seconds and started again. Afterwards the
# site is opened as the next station opens it and checked: every weighing whole (in process:
# truck, in-ticket, date and weight in, nothing of a weigh-out; completed: both tickets, both
# dates, both weights), no truck in process twice, every ticket number on one weighing only,
# both indexes sound (tsdb check). Prints the figures and exits 1 when a fault was found.
#
#   scripts/random-kill.sh [-s STATIONS] [-t SECONDS] [-b BUILD] [-d DIR]
#
# Defaults: 3 stations, 90 seconds, the build in build/, a new folder under /tmp (kept, with
# each station's output, for a look afterwards).
set -euo pipefail
cd "$(dirname "$0")/.."
stations=3 seconds=90 build=build dir=""
while getopts s:t:b:d: o; do
  case $o in
    s) stations=$OPTARG ;;
    t) seconds=$OPTARG ;;
    b) build=$OPTARG ;;
    d) dir=$OPTARG ;;
    *) echo "usage: $0 [-s STATIONS] [-t SECONDS] [-b BUILD] [-d DIR]" >&2; exit 2 ;;
  esac
done
. scripts/station-tools.sh
[ -n "$dir" ] || dir=$(mktemp -d /tmp/random-kill-XXXXXX)
site=$dir/site
logs=$dir/logs
mkdir -p "$logs"
QT_QPA_PLATFORM=offscreen "$maker" --new-site "$site" >/dev/null

declare -a pid runs
start() {  # a station, under a new tag each time so that its trucks are its own
  local i=$1
  runs[$i]=$(( ${runs[$i]:-0} + 1 ))
  "$driver" "$site/TRUCK.INI" "S$i.${runs[$i]}" --loop >>"$logs/station$i.out" 2>>"$logs/station$i.err" &
  pid[$i]=$!
}
for i in $(seq 1 "$stations"); do start "$i"; done

kills=0 gone=0
end=$((SECONDS + seconds))
while [ $SECONDS -lt "$end" ]; do
  sleep "$(awk -v r=$RANDOM 'BEGIN { printf "%.3f", 0.05 + r / 32767 * 0.55 }')"
  i=$(( RANDOM % stations + 1 ))
  if kill -KILL "${pid[$i]}" 2>/dev/null; then
    kills=$((kills + 1))
  else
    gone=$((gone + 1))  # it had ended by itself (an error: see its .err file)
  fi
  wait "${pid[$i]}" 2>/dev/null || true
  start "$i"
done
for i in $(seq 1 "$stations"); do
  kill -KILL "${pid[$i]}" 2>/dev/null && kills=$((kills + 1))
  wait "${pid[$i]}" 2>/dev/null || true
done

# The next station: tsdb check opens the table for writing, as a station does, so a save
# the last kills cut short is undone first; then both indexes are checked.
check=0
"$tsdb" check "$site/WData.dbf" "$site/wdata.ntx" "$site/wdata2.ntx" >"$dir/check.txt" 2>&1 || check=1
"$tsdb" dump "$site/WData.dbf" >"$dir/wdata.txt"

saves=$(cat "$logs"/*.out | grep -c '^saved ' || true)
errors=$(cat "$logs"/*.err | grep -c . || true)
# dump columns: 1 recno, 2 deletion mark, 3 STAT, 4 TRUCK, 17 TICKET1, 18 DAYIN, 20 W1,
# 21 TICKET2, 22 DAYOUT, 24 W2
read -r records faulty twice doubled < <(awk -F'\t' '
  function blank(s) { gsub(/ /, "", s); return s == "" }
  function nonzero(s) { gsub(/ /, "", s); return s != "" && s + 0 > 0 }
  {
    n++; bad = 0
    if ($3 != "1" && $3 != "2") bad = 1
    if (blank($4) || !nonzero($17) || length($17) != 10 || blank($18) || !nonzero($20)) bad = 1
    if ($3 == "1" && (!(blank($21) || $21 == "0000000000") || nonzero($24))) bad = 1
    if ($3 == "2" && (!nonzero($21) || blank($22) || !nonzero($24))) bad = 1
    if (bad) { f++; print "fault: record " $1 ": STAT \"" $3 "\" truck \"" $4 "\" tickets \"" $17 "\" \"" $21 "\" weights \"" $20 "\" \"" $24 "\"" > "/dev/stderr" }
    if ($3 == "1" && !blank($4) && inproc[$4]++) { t++; print "fault: " $4 " in process twice" > "/dev/stderr" }
    if (nonzero($17) && in1[$17]++) { d++; print "fault: in-ticket " $17 " twice" > "/dev/stderr" }
    if ($3 == "2" && nonzero($21) && out2[$21]++) { d++; print "fault: out-ticket " $21 " twice" > "/dev/stderr" }
  }
  END { print n + 0, f + 0, t + 0, d + 0 }' "$dir/wdata.txt" 2>"$dir/faults.txt")
indexFaults=$(grep -c '^error' "$dir/check.txt" || true)
[ "$check" = 0 ] || [ "$indexFaults" -gt 0 ] || indexFaults=1
faults=$((faulty + twice + doubled + indexFaults))

echo "random-kill run: $stations stations, $seconds s, $saves saves, $kills kills ($errors station errors, $gone stations ended by themselves)"
echo "records: $records; incomplete weighings: $faulty; trucks in process twice: $twice; ticket numbers twice: $doubled; index faults: $indexFaults"
echo "faults found: $faults  (folder: $dir)"
[ "$faults" = 0 ]
