#!/usr/bin/env bash
# install-deps.sh: installs the Debian 12 packages that Gorbulin needs to build and run,
# and with --test also those its tests use. Installs only what is missing. As root it runs
# apt-get itself; otherwise it prints the exact apt-get line to run and exits 1.
set -euo pipefail

build=(g++ cmake make pkg-config libglfw3-dev libgl-dev libgl1-mesa-dri libopenal-dev libopenal1
       libstb-dev libvorbis-dev fonts-dejavu-core fonts-dejavu-extra libgtest-dev libgmock-dev libbenchmark-dev
       libx11-dev libxrandr-dev)
tests=(xvfb xauth xdotool x11-utils sox imagemagick vorbis-tools clang-14 libclang-rt-14-dev
       libsdl2-dev)

want=("${build[@]}")
case "${1:-}" in
  --test) want+=("${tests[@]}") ;;
  "") ;;
  *) echo "usage: $0 [--test]" >&2; exit 2 ;;
esac

missing=()
for p in "${want[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Gorbulin needs these Debian packages. Run as root:" >&2
  echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
