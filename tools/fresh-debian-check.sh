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
#
# DIR (default /var/tmp/gorbulin-fresh) is made anew; --keep leaves it for inspection.
# Without a display in the root, the game ends at once with "glfwInit failed": reaching that
# line shows that it was built with its data and started. Needs root and Debian's archive.
set -euo pipefail

keep=0
dir=/var/tmp/gorbulin-fresh
for arg in "$@"; do
  case "$arg" in
    --keep) keep=1 ;;
    -h|--help) sed -n '2,15p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    -*) echo "usage: $0 [--keep] [DIR]" >&2; exit 2 ;;
    *) dir=$arg ;;
  esac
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
  [ "$keep" -eq 1 ] || rm -rf "$dir"
}
unmount
rm -rf "$dir"
mkdir -p "$dir"
trap cleanup EXIT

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
mount -t proc proc "$dir/proc"
mount -t sysfs sys "$dir/sys"
mount --rbind /dev "$dir/dev"

# The README's two commands, exactly as written there.
run_cmd=$(grep -A2 '^Build the game and start it:' "$root/README.md" | grep '^    ' | sed 's/^    //')
test_cmd=$(grep -A2 '^Build everything and run every test:' "$root/README.md" | grep '^    ' | sed 's/^    //')
[ -n "$run_cmd" ] && [ -n "$test_cmd" ] || { echo "$0: README commands not found" >&2; exit 1; }

in_root() {  # in_root CLONE COMMAND: runs COMMAND in a fresh clone inside the root
  rm -rf "$dir/root/$1"
  git clone -q --no-hardlinks "$root" "$dir/root/$1"
  chroot "$dir" /usr/bin/env -i HOME=/root PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 CI=true \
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
