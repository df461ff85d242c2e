#!/bin/sh
# install_test.sh: `cmake --install` puts the executable and its data folder side by side.
# Usage: install_test.sh BUILD_DIR
set -eu
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" > /dev/null
fail() { echo "install_test: $*" >&2; exit 1; }
[ -x "$prefix/gorbulin/gorbulin" ] || fail "no executable at gorbulin/gorbulin"
for f in vexo_font.png common/bandwidth.png common/icons.png 527/gfx.png 527/sfx/raddish.ogg 527/sfx/001.wav; do
  [ -s "$prefix/gorbulin/data/$f" ] || fail "missing data/$f"
done
[ ! -e "$prefix/gorbulin/data/.generated" ] || fail "the build's stamp file was installed"
echo "install_test: executable and data folder installed"
