#!/usr/bin/env bash
# Installs the Debian package into a clean Debian 12 root and uses it as an office would:
# apt brings what the package declares it needs, `truckscale --help` runs, a clerk makes
# the demo site and prints a ticket of it to PDF, and removing the package (and what apt
# brought for it) leaves no file behind but the site. Run as root (chroot, mounts).
#
#   scripts/package-test.sh DEB
#
# The clean root is made once with debootstrap (minbase) from the Debian mirror
# (TS_DEBIAN_MIRROR, default http://deb.debian.org/debian) and kept as a tar file in
# TS_CACHE_DIR (default ~/.cache/truckscale); later runs unpack that copy. A weighing is
# added to the demo site by weigh-driver of the build tree, run inside the root and
# removed again (the package does not ship it).
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(realpath "$1")
mirror=${TS_DEBIAN_MIRROR:-http://deb.debian.org/debian}
security=${TS_DEBIAN_SECURITY_MIRROR:-http://deb.debian.org/debian-security}
cache=${TS_CACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/truckscale}
base=$cache/bookworm-minbase.tar
driver=build/tools/weigh-driver/weigh-driver
[ -x "$driver" ] || { echo "package-test: $driver is not built" >&2; exit 1; }

# The root lives in memory, on a file system mounted in a mount namespace of this script's
# own: it goes away with the script however that ends, and nothing waits on the disk.
if [ -z "${TS_PACKAGE_TEST_NS:-}" ]; then
  exec env TS_PACKAGE_TEST_NS=1 unshare --mount --propagation private "$0" "$@"
fi
work=$(mktemp -d /var/tmp/truckscale-root.XXXXXX)
mount -t tmpfs -o size=4g,mode=700 tmpfs "$work"
trap 'umount -l "$work"; rmdir "$work"' EXIT
root=$work/root
step() { printf '%s  %s\n' "$(date +%T)" "$*"; }

mkdir -p "$cache" "$root"
if [ ! -f "$base" ]; then
  step "making the clean root with debootstrap from $mirror"
  debootstrap --variant=minbase bookworm "$root" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log" >&2; exit 1; }
  tar -C "$root" -cf "$base.part" . && mv "$base.part" "$base"
else
  step "unpacking the clean root $base"
  tar -C "$root" -xf "$base"
fi
cat >"$root/etc/apt/sources.list" <<LIST
deb $mirror bookworm main
deb $mirror bookworm-updates main
deb $security bookworm-security main
LIST
cp /etc/resolv.conf "$root/etc/resolv.conf"
# A root that is thrown away needs no syncing of each file dpkg unpacks.
echo force-unsafe-io >"$root/etc/dpkg/dpkg.cfg.d/unsafe-io"

# Commands in the root, in a mount namespace of their own with /proc mounted: the mount
# ends with the namespace, whatever ends this script.
in_root() { unshare --mount --pid --fork --mount-proc="$root/proc" chroot "$root" "$@"; }
# As the user clerk, in its home folder, with a bare environment.
as_clerk() {
  in_root /usr/bin/env -i HOME=/home/clerk PATH=/usr/bin:/bin LANG=C.UTF-8 \
    setpriv --reuid=clerk --regid=clerk --init-groups /bin/sh -c 'cd && exec "$@"' sh "$@"
}
# Every file and folder of the root but what the system keeps for itself (package
# lists, dpkg's records, logs, caches) and the site.
files() {
  (cd "$root" && find . \( -path ./proc -o -path ./dev -o -path ./sys -o -path ./run -o -path ./tmp \
    -o -path ./var/lib/apt -o -path ./var/lib/dpkg -o -path ./var/cache -o -path ./var/log \
    -o -path ./home/clerk/site \) -prune -o -print | sort)
}

step "apt-get update"
in_root apt-get update -qq
in_root useradd --create-home --shell /bin/sh clerk
files >"$work/before"

step "apt-get install ./$(basename "$deb")"
cp "$deb" "$root/tmp/"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
  "/tmp/$(basename "$deb")" >"$work/install.log" 2>&1 || { tail -30 "$work/install.log" >&2; exit 1; }
echo "  $(grep -c '^Setting up' "$work/install.log") packages set up"

step "truckscale --help"
as_clerk truckscale --help >"$work/help.txt"
head -1 "$work/help.txt" | grep -q '^usage: truckscale' || { cat "$work/help.txt" >&2; exit 1; }

step "a clerk makes the demo site"
as_clerk truckscale --new-site site --demo >"$work/new-site.txt"
grep -q 'password: ADMIN' "$work/new-site.txt" || { cat "$work/new-site.txt" >&2; exit 1; }
for f in ticket1.txt WDAILY.txt sounds/TSound01.wav bitmaps/TLogo.bmp bitmaps/MAIN.BMP; do
  [ -f "$root/home/clerk/site/$f" ] || { echo "the demo site has no $f" >&2; exit 1; }
done

step "a weighing, and its ticket printed to PDF by the clerk"
cp "$driver" "$root/tmp/weigh-driver"
[ "$(as_clerk /tmp/weigh-driver site/TRUCK.INI 70-1234 --save one)" = saved ]
rm "$root/tmp/weigh-driver"
as_clerk env TRUCKSCALE_PASSWORD=ADMIN truckscale site/TRUCK.INI --ticket 0000000001 --pdf site/ticket.pdf \
  --user ADMIN </dev/null
text=$(pdftotext -layout "$root/home/clerk/site/ticket.pdf" -)
for expected in "DEMO WEIGHBRIDGE CO., LTD." "WEIGHING TICKET" "70-1234" "20,000 Kg." "BY ADMIN"; do
  grep -qF "$expected" <<<"$text" || { echo "the ticket lacks \"$expected\":" >&2; echo "$text" >&2; exit 1; }
done

step "apt-get purge --autoremove truckscale"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq --autoremove truckscale >"$work/purge.log" 2>&1 ||
  { tail -30 "$work/purge.log" >&2; exit 1; }
rm -f "$root/tmp/$(basename "$deb")"
files >"$work/after"
if ! diff "$work/before" "$work/after" >"$work/left"; then
  echo "left behind or taken away by the package:" >&2
  cat "$work/left" >&2
  exit 1
fi
[ -f "$root/home/clerk/site/TRUCK.INI" ] || { echo "the site was taken away" >&2; exit 1; }
step "installed, used and removed cleanly"
