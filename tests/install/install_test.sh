#!/bin/sh
# install_test.sh: `cmake --install` lays out the game as a desktop application: the game and
# its data folder in lib/gorbulin, the launcher in bin, a valid menu entry, the icons, valid
# AppStream metadata and the man page; the launcher runs the game in the user's data folder,
# creating it.
# Usage: install_test.sh BUILD_DIR
set -eu
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$1" --prefix "$prefix" > /dev/null
fail() { echo "install_test: $*" >&2; exit 1; }
id=org.gorbulin.Gorbulin

# The game and its data.
[ -x "$prefix/lib/gorbulin/gorbulin" ] || fail "no executable at lib/gorbulin/gorbulin"
for f in vexo_font.png common/bandwidth.png common/icons.png 527/gfx.png 527/sfx/raddish.ogg 527/sfx/001.wav icon/32.png; do
  [ -s "$prefix/lib/gorbulin/data/$f" ] || fail "missing data/$f"
done
[ ! -e "$prefix/lib/gorbulin/data/.generated" ] || fail "the build's stamp file was installed"

# Menu entry, icons, metadata.
desktop-file-validate "$prefix/share/applications/$id.desktop" || fail "the desktop entry does not validate"
appstreamcli validate --no-net "$prefix/share/metainfo/$id.metainfo.xml" > /dev/null ||
  fail "the AppStream metadata does not validate"
for size in 16 24 32 48 64 128 256; do
  icon="$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png"
  [ "$(identify -format '%m %wx%h' "$icon" 2>/dev/null)" = "PNG ${size}x${size}" ] ||
    fail "no ${size}x${size} PNG icon at $icon"
done

# The launcher starts the real game (which answers --version without a display) ...
[ -x "$prefix/bin/gorbulin" ] || fail "no launcher at bin/gorbulin"
home=$prefix/home
mkdir -p "$home"
out=$(HOME=$home XDG_DATA_HOME= "$prefix/bin/gorbulin" --version) || fail "the launcher failed: $out"
case "$out" in "gorbulin "[0-9]*) ;; *) fail "unexpected --version through the launcher: $out" ;; esac
[ -d "$home/.local/share/gorbulin" ] || fail "the launcher did not create ~/.local/share/gorbulin"
# A bad value: the problem on one line and a pointer to --help, not the whole usage; status 2.
status=0
out=$(HOME=$home "$prefix/bin/gorbulin" --seed x 2>&1) || status=$?
[ "$status" -eq 2 ] || fail "a bad seed gave exit status $status"
[ "$out" = "gorbulin: --seed wants a whole number from 0 to 12345677, not \"x\"
Try 'gorbulin --help' for more information." ] || fail "a bad seed printed: $out"
# The man page, made from the option table.
zcat "$prefix/share/man/man6/gorbulin.6.gz" | grep -q '^\.TH GORBULIN 6 ' || fail "no man page gorbulin.6"

# ... in the data folder, passing its arguments on: seen through a stand-in game that reports
# where it runs. The launcher is also found through a symbolic link, as from another PATH folder.
mv "$prefix/lib/gorbulin/gorbulin" "$prefix/lib/gorbulin/real"
printf '#!/bin/sh\necho "$(pwd)|$*"\n' > "$prefix/lib/gorbulin/gorbulin"
chmod +x "$prefix/lib/gorbulin/gorbulin"
ln -s "$prefix/bin/gorbulin" "$prefix/link"
for case in "xdg|$prefix/xdg data|$prefix/xdg data/gorbulin" "relative|rel|$home/.local/share/gorbulin"; do
  name=${case%%|*}; rest=${case#*|}; xdg=${rest%%|*}; want=${rest#*|}
  rm -rf "$home/.local"
  got=$(cd / && HOME=$home XDG_DATA_HOME=$xdg "$prefix/link" --seed 7 "two words") ||
    fail "$name: the launcher failed"
  [ "$got" = "$want|--seed 7 two words" ] || fail "$name: ran as '$got', expected '$want|--seed 7 two words'"
done
if out=$(env -u HOME XDG_DATA_HOME= "$prefix/bin/gorbulin" 2>&1); then fail "ran without HOME"; fi
case "$out" in *"no folder to keep the profile in"*) ;; *) fail "without HOME: $out" ;; esac
echo "install_test: game, data, launcher, menu entry, icons and metadata installed"
