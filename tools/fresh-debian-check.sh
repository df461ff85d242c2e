#!/usr/bin/env bash
# fresh-debian-check.sh: proves the README's two set-up commands on a really fresh system. It
# bootstraps a minimal Debian 12 root (debootstrap --variant=minbase bookworm), copies a clone
# of this repository's committed HEAD into it and runs, with chroot, first the command that
# builds and starts the game, then, in a second clean clone, the command that builds
# everything and runs every test (as CI does: CI=true, no standard input). It prints how long
# each took. Nothing installed on this machine can leak in: the root starts with Debian's
# minimal package set and gets everything else from tools/install-deps.sh.
#
#   tools/fresh-debian-check.sh [--keep] [DIR]
#   tools/fresh-debian-check.sh --packages [--debs PKGDIR] [--keep] [DIR]
#
# DIR (default /var/tmp/gorbulin-fresh) is made anew; --keep leaves it for inspection.
# Without a display in the root, the game ends at once with "glfwInit failed": reaching that
# line shows that it was built with its data and started. Needs root and Debian's archive.
#
# --packages checks the Debian packages instead of the README's commands: it makes them from
# the committed HEAD in a Release build on this machine (or takes gorbulin_*.deb,
# gorbulin-scores_*.deb and any gorbulin-web_*.deb from PKGDIR), installs them with `apt-get
# install ./….deb` into the fresh root (the web game served at /play/ when it is among them),
# checks the server's user, folder and enabled unit, runs the server with its unit's
# command and settings as its user and sends it a score, starts the installed game as a player
# (without a display, then on Xvfb installed for that), removes, reinstalls and purges the
# server package and checks what stays (settings and scores after removal, the user always)
# and what goes.
set -euo pipefail

keep=0
packages=0
debs=
dir=/var/tmp/gorbulin-fresh
usage() { echo "usage: $0 [--packages [--debs PKGDIR]] [--keep] [DIR]" >&2; exit 2; }
while [ $# -gt 0 ]; do
  case "$1" in
    --keep) keep=1 ;;
    --packages) packages=1 ;;
    --debs) [ $# -ge 2 ] || usage; debs=$(cd "$2" && pwd); shift ;;
    -h|--help) sed -n '2,25p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) usage ;;
    *) dir=$1 ;;
  esac
  shift
done
[ "$(id -u)" -eq 0 ] || { echo "$0: needs root (debootstrap and chroot)" >&2; exit 1; }
root=$(cd "$(dirname "$0")/.." && pwd)

# The mirror this machine uses for Debian itself.
mirror=$(grep -hs '^URIs:' /etc/apt/sources.list.d/*.sources | awk '{print $2}' | grep -m1 '/debian/*$' || true)
[ -n "$mirror" ] || mirror=$(grep -hs '^deb ' /etc/apt/sources.list | awk '{print $2}' | head -1)
[ -n "$mirror" ] || mirror=http://deb.debian.org/debian

if ! command -v debootstrap >/dev/null; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap >/dev/null
fi

unmount() {
  for m in dev proc sys; do
    if mountpoint -q "$dir/$m"; then umount -R -l "$dir/$m" || true; fi
  done
}
cleanup() {
  unmount
  [ "$keep" -eq 1 ] || rm -rf "$dir" "$dir.packages"
}
unmount
rm -rf "$dir"
mkdir -p "$dir"
trap cleanup EXIT

if [ "$packages" -eq 1 ]; then
  # The packages, and a score request for the server built by the shared protocol module
  # exactly as the game builds it (the root has no compiler).
  src=$dir.packages/src
  rm -rf "$dir.packages"
  mkdir -p "$dir.packages"
  git clone -q --no-hardlinks "$root" "$src"
  if [ -z "$debs" ]; then
    echo "== making the packages from HEAD in a Release build"
    start=$SECONDS
    (cmake -S "$src" -B "$dir.packages/build" -DCMAKE_BUILD_TYPE=Release -DGORBULIN_TESTS=OFF \
       -DGORBULIN_BENCH=OFF && cmake --build "$dir.packages/build" -j2 --target package) \
      >"$dir.packages.log" 2>&1 || { tail -20 "$dir.packages.log"; exit 1; }
    debs=$dir.packages/build/packages
    echo "   took $((SECONDS - start)) s"
  fi
  game_deb=$(ls "$debs"/gorbulin_*.deb 2>/dev/null | head -1)
  scores_deb=$(ls "$debs"/gorbulin-scores_*.deb 2>/dev/null | head -1)
  # The web game's package, when the build made one (GORBULIN_WEB).
  web_deb=$(ls "$debs"/gorbulin-web_*.deb 2>/dev/null | head -1 || true)
  [ -n "$game_deb" ] && [ -n "$scores_deb" ] || { echo "$0: no packages in $debs" >&2; exit 1; }
  g++ -std=c++20 -O1 -I"$src" "$src/bench/score_requests.cpp" "$src/net/score_protocol.cpp" \
    -o "$dir.packages/score_requests"
  request=$("$dir.packages/score_requests" raise 1)
fi

echo "== debootstrap --variant=minbase bookworm $dir $mirror"
start=$SECONDS
debootstrap --variant=minbase bookworm "$dir" "$mirror" >"$dir.debootstrap.log" 2>&1 ||
  { tail -20 "$dir.debootstrap.log"; exit 1; }
echo "   took $((SECONDS - start)) s"

# The same Debian sources as this machine (updates and security included), a resolver, and
# what the tests need of the kernel's file systems.
rm -f "$dir/etc/apt/sources.list"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.sources /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  grep -qs -e 'debian' "$f" || continue
  mkdir -p "$dir$(dirname "$f")" && cp "$f" "$dir$f"
done
cp /etc/resolv.conf "$dir/etc/resolv.conf"
# A network whose TLS goes through a proxy with a certificate authority of its own (this machine
# tells Node.js so in NODE_EXTRA_CA_CERTS) lends the root that trust too, or npm could not reach
# its registry there; only the network's settings come in, never a package.
node_ca=()
if [ -n "${NODE_EXTRA_CA_CERTS:-}" ] && [ -f "$NODE_EXTRA_CA_CERTS" ]; then
  cp "$NODE_EXTRA_CA_CERTS" "$dir/etc/fresh-check-network-ca.crt"
  node_ca=(NODE_EXTRA_CA_CERTS=/etc/fresh-check-network-ca.crt)
fi
mount -t proc proc "$dir/proc"
mount -t sysfs sys "$dir/sys"
mount --rbind /dev "$dir/dev"

if [ "$packages" -eq 1 ]; then
  mkdir -p "$dir/root/debs"
  cp "$game_deb" "$scores_deb" ${web_deb:+"$web_deb"} "$dir/root/debs/"
  cp "$root/tools/fresh-package-check.sh" "$dir/root/"
  echo "== installing $(basename "$game_deb") and $(basename "$scores_deb") in the fresh root"
  start=$SECONDS
  set +e
  chroot "$dir" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "${node_ca[@]}" \
    /bin/bash /root/fresh-package-check.sh "/root/debs/$(basename "$game_deb")" \
    "/root/debs/$(basename "$scores_deb")" "$request" ${web_deb:+"/root/debs/$(basename "$web_deb")"} </dev/null 2>&1 |
    tee "$dir.packages.check.log"
  status=${PIPESTATUS[0]}
  set -e
  if [ "$status" -ne 0 ]; then
    echo "FAILED: the package check exited with $status after $((SECONDS - start)) s; see $dir.packages.check.log"
    exit 1
  fi
  echo "== the packages install, run, remove and purge on a fresh Debian 12 root ($((SECONDS - start)) s)"
  exit 0
fi

# The README's two commands, exactly as written there.
run_cmd=$(grep -A2 '^Build the game and start it:' "$root/README.md" | grep '^    ' | sed 's/^    //')
test_cmd=$(grep -A2 '^Build everything and run every test:' "$root/README.md" | grep '^    ' | sed 's/^    //')
[ -n "$run_cmd" ] && [ -n "$test_cmd" ] || { echo "$0: README commands not found" >&2; exit 1; }

in_root() {  # in_root CLONE COMMAND: runs COMMAND in a fresh clone inside the root
  rm -rf "$dir/root/$1"
  git clone -q --no-hardlinks "$root" "$dir/root/$1"
  chroot "$dir" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 CI=true "${node_ca[@]}" \
    /bin/bash -c "cd /root/$1 && $2" </dev/null
}

echo "== run command: $run_cmd"
start=$SECONDS
set +e
in_root gorbulin-run "$run_cmd" >"$dir.run.log" 2>&1
status=$?
set -e
run_time=$((SECONDS - start))
tail -3 "$dir.run.log"
if ! grep -q '^glfwInit failed' "$dir.run.log"; then
  echo "FAILED: the run command did not reach the game's start (exit $status); see $dir.run.log"
  exit 1
fi
echo "   built and started the game in $run_time s (no display here, so it stopped at glfwInit)"

echo "== test command: $test_cmd"
start=$SECONDS
set +e
in_root gorbulin-test "$test_cmd" >"$dir.test.log" 2>&1
status=$?
set -e
test_time=$((SECONDS - start))
grep -E 'tests passed|tests failed' "$dir.test.log" | tail -1 || true
if [ "$status" -ne 0 ]; then
  echo "FAILED: the test command exited with $status after $test_time s; see $dir.test.log"
  grep -E 'Failed|Error|\*\*\*' "$dir.test.log" | head -20
  exit 1
fi
echo "   passed in $test_time s"
echo "== both README commands work on a fresh Debian 12 root (run: $run_time s, test: $test_time s)"
