#!/usr/bin/env bash
# install-deps.sh: installs the Debian 12 packages that Gorbulin needs. Without options: what
# building and running the game needs; with --test also what the tests, benchmarks, fuzz
# targets, developer tools and the score server use; with --server also what the score server
# needs; with --package also what making the Debian packages needs. Installs only what is
# missing. As root it runs apt-get itself; otherwise it prints the exact apt-get line to run
# and exits 1.
#   --list   prints the package names instead (one a line), installing nothing
# tests/deps checks that every header, library and system file the build uses comes from a
# package named here or from one of their dependencies.
set -euo pipefail

build=(g++ cmake make pkg-config libglfw3-dev libgl-dev libgl1-mesa-dri
       libopenal-dev libopenal1 libstb-dev libvorbis-dev fonts-dejavu-core fonts-dejavu-extra)
tests=(libgtest-dev libgmock-dev libbenchmark-dev libx11-dev libxrandr-dev xvfb xauth xdotool x11-utils
       x11-xserver-utils sox imagemagick vorbis-tools clang-14 libclang-rt-14-dev python3 libsdl2-dev
       postgresql postgresql-common chromium wrk nginx openssl desktop-file-utils appstream)
# The score server gorbulin-scores (server/): built by the test configuration, left out of the
# game-only run command. --server installs what building and running it needs.
server=(libsqlite3-dev libpq-dev)
# The Debian packages (package/): CPack computes their dependencies with dpkg-shlibdeps. The
# tests also check them with lintian and install them in a bootstrapped Debian root, made from
# a git clone of the checkout.
package=(dpkg-dev file)
package_tests=(lintian debootstrap man-db git)

usage() { echo "usage: $0 [--test] [--server] [--package] [--list]" >&2; exit 2; }
want=("${build[@]}")
list=0
for arg in "$@"; do
  case "$arg" in
    --test) want+=("${tests[@]}" "${server[@]}" "${package[@]}" "${package_tests[@]}") ;;
    --server) want+=("${server[@]}") ;;
    --package) want+=("${server[@]}" "${package[@]}") ;;
    --list) list=1 ;;
    *) usage ;;
  esac
done
if [ "$list" -eq 1 ]; then
  printf '%s\n' "${want[@]}"
  exit 0
fi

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
