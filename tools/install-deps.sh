#!/usr/bin/env bash
# install-deps.sh: installs the Debian 12 packages that Gorbulin needs. Without options: what
# building and running the game needs; with --test also what the tests, benchmarks, fuzz
# targets, developer tools, the score server and the web build use; with --server also what the
# score server needs; with --package also what making the Debian packages needs; with --web also
# what building the game for web browsers needs (Debian's emscripten). Installs only what is
# missing. As root it runs apt-get itself; otherwise it prints the exact apt-get line to run
# and exits 1.
#   --list   prints the package names instead (one a line), installing nothing
# --test also installs the browser tests' one package from npm, puppeteer-core (the version and
# its dependencies pinned by tests/web/package-lock.json), into /usr/local/lib/gorbulin-tests;
# it drives Debian's chromium and downloads no browser.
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
# The game for web browsers (web/): Debian's emscripten with its clang, lld, binaryen and
# Node.js; stb_image and stb_vorbis from libstb-dev; gzip for the site's compressed copies.
web=(emscripten libstb-dev gzip)
# The web build's unit tests build GoogleTest from Debian's sources; the browser tests run
# Node.js scripts with npm's puppeteer-core.
web_tests=(googletest nodejs)
node_modules=/usr/local/lib/gorbulin-tests

usage() { echo "usage: $0 [--test] [--server] [--package] [--web] [--list]" >&2; exit 2; }
want=("${build[@]}")
list=0
test=0
for arg in "$@"; do
  case "$arg" in
    --test) want+=("${tests[@]}" "${server[@]}" "${package[@]}" "${package_tests[@]}" "${web[@]}" "${web_tests[@]}")
            test=1 ;;
    --server) want+=("${server[@]}") ;;
    --package) want+=("${server[@]}" "${package[@]}") ;;
    --web) want+=("${web[@]}") ;;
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
# npm comes with Debian's package of that name, or with a Node.js that is not Debian's (which
# then conflicts with Debian's npm): only a machine without any npm gets Debian's.
if [ "$test" -eq 1 ] && ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi

# The browser tests' puppeteer-core, as tests/web/package-lock.json pins it.
lock=$(dirname "$0")/../tests/web/package-lock.json
puppeteer_missing=0
if [ "$test" -eq 1 ] && { ! cmp -s "$lock" "$node_modules/package-lock.json" 2>/dev/null ||
                          [ ! -f "$node_modules/node_modules/puppeteer-core/package.json" ]; }; then
  puppeteer_missing=1
fi
[ ${#missing[@]} -eq 0 ] && [ "$puppeteer_missing" -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "Gorbulin needs these Debian packages. Run as root:" >&2
  [ ${#missing[@]} -eq 0 ] || echo "  apt-get update && apt-get install -y ${missing[*]}" >&2
  if [ "$puppeteer_missing" -eq 1 ]; then
    echo "and the browser tests' npm package:" >&2
    echo "  mkdir -p $node_modules && cp $(dirname "$lock")/package.json $lock $node_modules/ &&" \
         "cd $node_modules && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund" >&2
  fi
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
if [ "$puppeteer_missing" -eq 1 ]; then
  # Install scripts are not run and no browser is fetched: the tests drive /usr/bin/chromium.
  rm -rf "$node_modules"
  mkdir -p "$node_modules"
  cp "$(dirname "$lock")/package.json" "$lock" "$node_modules/"
  (cd "$node_modules" && PUPPETEER_SKIP_DOWNLOAD=1 npm ci --ignore-scripts --no-audit --no-fund --loglevel=error)
fi
