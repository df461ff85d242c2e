#!/bin/sh
# package_test.sh: checks the Debian packages that `cpack -G DEB` made in a Release build.
#   package_test.sh contents BUILD VERSION   each package holds exactly what its component's
#                                            install rules install, in the places Debian wants,
#                                            with the right owners, modes, control fields,
#                                            maintainer scripts and a man page that matches --help
#   package_test.sh lintian BUILD VERSION    lintian finds no error and no warning in either
# With a fourth argument "web" the web game's package gorbulin-web (architecture all) is checked
# too.
set -eu
mode=$1 build=$2 version=$3 with_web=${4:-}
arch=$(dpkg --print-architecture)
game=$build/packages/gorbulin_${version}_$arch.deb
scores=$build/packages/gorbulin-scores_${version}_$arch.deb
web=$build/packages/gorbulin-web_${version}_all.deb
fail() { echo "package_test: $*" >&2; exit 1; }
debs="$game $scores"
components="game scores"
if [ "$with_web" = web ]; then
  debs="$debs $web"
  components="$components web"
fi
for deb in $debs; do
  [ -s "$deb" ] || fail "no package $deb (make it with: cmake --build $build --target package)"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

if [ "$mode" = lintian ]; then
  # Info tags are shown but do not fail; errors and warnings do. The info tags left:
  # binary-has-unneeded-section .comment (CPack's strip keeps the compiler's note, which only
  # costs a few bytes) and package-supports-alternative-init-but-no-init.d-script (the server
  # comes with a systemd unit only; elsewhere it is started by hand with its command line).
  status=0
  # shellcheck disable=SC2086 # the list of packages
  lintian --fail-on error,warning --display-info --tag-display-limit 0 $debs \
    >"$work/lintian" 2>&1 || status=$?
  cat "$work/lintian"
  [ "$status" -eq 0 ] || fail "lintian failed (exit $status)"
  if grep -E '^[EW]: ' "$work/lintian"; then fail "lintian reports errors or warnings"; fi
  echo "package_test: lintian finds no error and no warning"
  exit 0
fi
[ "$mode" = contents ] || fail "unknown mode $mode"

# --- Files: exactly what the install rules give each component under /usr ---
# The rules, installed by component (EXCLUDE_FROM_ALL files included, as CPack installs them).
for component in $components; do
  DESTDIR=$work/rules-$component cmake --install "$build" --component $component --prefix /usr >/dev/null
  (cd "$work/rules-$component" && find . ! -type d | sed 's|^\.||' | sort) >"$work/rules-$component.list"
done
# dpkg-deb -c: "mode owner/group size date time ./path[ -> target]".
listing() { dpkg-deb -c "$1" | awk '{ p = $6; sub(/^\./, "", p); print $1, $2, p }'; }
listing "$game" >"$work/game.listing"
listing "$scores" >"$work/scores.listing"
[ "$with_web" = web ] && listing "$web" >"$work/web.listing"
for component in $components; do
  grep -v '^d' "$work/$component.listing" | awk '{print $3}' | sort >"$work/$component.files"
  if ! diff -u "$work/rules-$component.list" "$work/$component.files" >"$work/diff"; then
    cat "$work/diff" >&2
    fail "the $component package does not hold what its install rules install (- rules, + package)"
  fi
done

# What each package must hold, where Debian and the desktop look for it.
want() {  # want LISTING PATH...
  file=$1; shift
  for path in "$@"; do
    awk '{print $3}' "$file" | grep -qxF "$path" || fail "$(basename "$file" .listing): missing $path"
  done
}
want "$work/game.listing" /usr/bin/gorbulin /usr/lib/gorbulin/gorbulin /usr/lib/gorbulin/data/vexo_font.png \
  /usr/lib/gorbulin/data/common/bandwidth.png /usr/lib/gorbulin/data/527/sfx/raddish.ogg \
  /usr/share/applications/org.gorbulin.Gorbulin.desktop /usr/share/metainfo/org.gorbulin.Gorbulin.metainfo.xml \
  /usr/share/icons/hicolor/48x48/apps/org.gorbulin.Gorbulin.png /usr/share/icons/hicolor/256x256/apps/org.gorbulin.Gorbulin.png \
  /usr/share/man/man6/gorbulin.6.gz /usr/share/doc/gorbulin/copyright /usr/share/doc/gorbulin/changelog.gz
want "$work/scores.listing" /usr/bin/gorbulin-scores /usr/share/man/man8/gorbulin-scores.8.gz \
  /lib/systemd/system/gorbulin-scores.service /lib/systemd/system/gorbulin-scores@.service /etc/default/gorbulin-scores \
  /usr/share/doc/gorbulin-scores/examples/gorbulin-scores-instance /usr/share/doc/gorbulin-scores/examples/nginx-site \
  /usr/share/doc/gorbulin-scores/examples/gorbulin-scores-proxy.conf \
  /usr/share/doc/gorbulin-scores/copyright /usr/share/doc/gorbulin-scores/changelog.gz
# Nothing of one package in the other, nothing in /usr/local or outside /usr except the
# server's unit and settings, no build stamp; everything root's, with Debian's modes.
grep -E 'scores|^/etc|^/lib|/usr/local|\.generated' "$work/game.files" &&
  fail "the game package holds files it should not"
grep -Ev '^/usr/|^/etc/default/gorbulin-scores$|^/lib/systemd/system/gorbulin-scores@?\.service$' "$work/scores.files" &&
  fail "the server package holds files outside /usr, its settings and its unit"
grep -E '/usr/lib/gorbulin/|/usr/local' "$work/scores.files" && fail "the server package holds game files"
awk '$2 != "root/root" {print; bad = 1} END {exit bad}' "$work/game.listing" "$work/scores.listing" ||
  fail "files not owned by root"
executables='^/usr/bin/gorbulin$|^/usr/bin/gorbulin-scores$|^/usr/lib/gorbulin/gorbulin$'
awk -v ex="$executables" '
  $1 ~ /^d/ { if ($1 != "drwxr-xr-x") { print; bad = 1 }; next }
  $3 ~ ex   { if ($1 != "-rwxr-xr-x") { print; bad = 1 }; next }
  $1 != "-rw-r--r--" { print; bad = 1 }
  END { exit bad }' "$work/game.listing" "$work/scores.listing" || fail "files or folders with the wrong mode"

# --- Control: names, version, dependencies from dpkg-shlibdeps, maintainer scripts ---
field() { dpkg-deb -f "$1" "$2"; }
for deb in "$game" "$scores"; do
  [ "$(field "$deb" Version)" = "$version" ] || fail "$deb: version $(field "$deb" Version)"
  [ "$(field "$deb" Architecture)" = "$arch" ] || fail "$deb: architecture $(field "$deb" Architecture)"
  field "$deb" Depends | grep -q 'libc6 (>= ' || fail "$deb: no versioned libc6 dependency from dpkg-shlibdeps"
  field "$deb" Depends | grep -q -- '-dev' && fail "$deb depends on a development package"
done
[ "$(field "$game" Package)" = gorbulin ] && [ "$(field "$scores" Package)" = gorbulin-scores ] ||
  fail "package names"
for lib in libglfw3 libopenal1 libvorbisfile3 libstb0 libstdc++6; do
  field "$game" Depends | grep -q "$lib" || fail "the game does not depend on $lib: $(field "$game" Depends)"
done
# The OpenGL library the game links is GLVND's libOpenGL where its development files are on the
# build machine, else libGL: either way the package must name the one its binary needs.
field "$game" Depends | grep -Eq 'libopengl0|libgl1' ||
  fail "the game does not depend on an OpenGL library: $(field "$game" Depends)"
for lib in adduser libsqlite3-0 libpq5; do
  field "$scores" Depends | grep -q "$lib" || fail "the server does not depend on $lib: $(field "$scores" Depends)"
done
field "$scores" Depends | grep -Eq 'glfw|openal|libgl1' && fail "the server depends on the game's libraries"

dpkg-deb -e "$scores" "$work/control"
for script in postinst prerm postrm; do
  [ -x "$work/control/$script" ] || fail "the server package has no executable $script"
  sh -n "$work/control/$script" || fail "$script is not valid shell"
done
[ "$(cat "$work/control/conffiles")" = /etc/default/gorbulin-scores ] || fail "conffiles: $(cat "$work/control/conffiles")"
grep -q 'adduser --system' "$work/control/postinst" || fail "postinst makes no system user"
grep -q 'deb-systemd-helper enable' "$work/control/postinst" || fail "postinst does not enable the unit"
grep -q 'rm -rf /var/lib/gorbulin-scores' "$work/control/postrm" || fail "postrm keeps the data on purge"
dpkg-deb -e "$game" "$work/game-control"
ls "$work/game-control" | grep -Eq '^(pre|post)(inst|rm)$' && fail "the game package has maintainer scripts"

# --- The unit and the settings agree with each other and with the server ---
dpkg-deb -x "$scores" "$work/scores-root"
unit=$work/scores-root/lib/systemd/system/gorbulin-scores.service
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
program=${exec_start%% *}
[ -x "$work/scores-root$program" ] || fail "ExecStart runs $program, which the package does not hold"
grep -qx 'User=gorbulin-scores' "$unit" || fail "the unit does not run as gorbulin-scores"
grep -qx 'EnvironmentFile=/etc/default/gorbulin-scores' "$unit" || fail "the unit does not read its settings"
grep -qx 'WantedBy=multi-user.target' "$unit" || fail "the unit is not wanted by multi-user.target"
for var in $(printf '%s\n' "$exec_start" | grep -o '\${[A-Z_]*}' | tr -d '${}'); do
  # The web game's folder comes from gorbulin-web's drop-in; without it the server serves none.
  [ "$var" = GORBULIN_SCORES_WEB ] && continue
  grep -q "^$var=." "$work/scores-root/etc/default/gorbulin-scores" || fail "the settings do not set $var"
done
# The template's instances run the same command with the settings of the example instance.
template=$work/scores-root/lib/systemd/system/gorbulin-scores@.service
instance=$work/scores-root/usr/share/doc/gorbulin-scores/examples/gorbulin-scores-instance
[ "$(sed -n 's/^ExecStart=//p' "$template")" = "$exec_start" ] || fail "the template runs another command than the unit"
grep -qx 'EnvironmentFile=/etc/default/gorbulin-scores-%i' "$template" || fail "the template does not read its instance's settings"
grep -qx 'User=gorbulin-scores' "$template" || fail "the template does not run as gorbulin-scores"
for var in $(printf '%s\n' "$exec_start" | grep -o '\$[{]*[A-Z_]*' | tr -d '${'); do
  [ "$var" = GORBULIN_SCORES_WEB ] && continue  # from gorbulin-web's drop-in, as for the unit
  grep -q "^$var=." "$instance" || fail "the example instance does not set $var"
done
# Every option the server's --help lists is in its man page.
"$work/scores-root/usr/bin/gorbulin-scores" --help >"$work/scores-help"
for option in $(grep -o -- '--[a-z-]*' "$work/scores-help" | sort -u); do
  zcat "$work/scores-root/usr/share/man/man8/gorbulin-scores.8.gz" | sed 's/\\-/-/g; s/\\f[BIR]//g' |
    grep -q -- "$option" || fail "gorbulin-scores.8 does not describe $option"
done

# --- The game's man page comes from the installed program's option table ---
dpkg-deb -x "$game" "$work/game-root"
zcat "$work/game-root/usr/share/man/man6/gorbulin.6.gz" | sed 's/\\-/-/g; s/\\f[BIR]//g' >"$work/gorbulin.6"
"$work/game-root/usr/lib/gorbulin/gorbulin" --help >"$work/game-help"
for option in $(sed -n 's/^  \(--[a-z-]*\).*/\1/p' "$work/game-help"); do
  grep -q -- "^$option" "$work/gorbulin.6" || fail "gorbulin.6 does not describe $option"
done
for page in "$work/game-root/usr/share/man/man6/gorbulin.6.gz" "$work/scores-root/usr/share/man/man8/gorbulin-scores.8.gz"; do
  warnings=$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "$(basename "$page") has groff warnings: $warnings"
done
# --- The web game: the site under /usr/share/gorbulin/web and the server's drop-in ---
if [ "$with_web" = web ]; then
  want "$work/web.listing" /usr/share/gorbulin/web/index.html /usr/share/gorbulin/web/index.html.gz \
    /lib/systemd/system/gorbulin-scores.service.d/gorbulin-web.conf \
    /lib/systemd/system/gorbulin-scores@.service.d/gorbulin-web.conf \
    /usr/share/doc/gorbulin-web/copyright /usr/share/doc/gorbulin-web/changelog.gz
  for kind in 'gorbulin\.[0-9a-f]\{16\}\.wasm' 'gorbulin\.[0-9a-f]\{16\}\.data' 'gorbulin\.[0-9a-f]\{16\}\.js'; do
    grep -q "^/usr/share/gorbulin/web/$kind\$" "$work/web.files" || fail "the web package has no $kind"
    grep -q "^/usr/share/gorbulin/web/$kind\.gz\$" "$work/web.files" || fail "the web package has no gzip copy of $kind"
  done
  grep -Ev '^/usr/share/(gorbulin/web|doc/gorbulin-web)/|^/lib/systemd/system/gorbulin-scores@?\.service\.d/gorbulin-web\.conf$' \
    "$work/web.files" && fail "the web package holds files elsewhere"
  awk '$2 != "root/root" {print; bad = 1} $1 !~ /^d/ && $1 != "-rw-r--r--" {print; bad = 1} END {exit bad}' \
    "$work/web.listing" || fail "web package files with the wrong owner or mode"
  [ "$(field "$web" Package)" = gorbulin-web ] || fail "web package name $(field "$web" Package)"
  [ "$(field "$web" Version)" = "$version" ] || fail "$web: version $(field "$web" Version)"
  [ "$(field "$web" Architecture)" = all ] || fail "$web: architecture $(field "$web" Architecture)"
  [ -z "$(field "$web" Depends)" ] || fail "the web package depends on $(field "$web" Depends)"
  dpkg-deb -e "$web" "$work/web-control"
  for script in postinst postrm; do
    [ -x "$work/web-control/$script" ] || fail "the web package has no executable $script"
    sh -n "$work/web-control/$script" || fail "$script of the web package is not valid shell"
  done
  dpkg-deb -x "$web" "$work/web-root"
  for unit_dir in gorbulin-scores.service.d gorbulin-scores@.service.d; do
    grep -qx 'Environment=GORBULIN_SCORES_WEB=/usr/share/gorbulin/web' \
      "$work/web-root/lib/systemd/system/$unit_dir/gorbulin-web.conf" ||
      fail "the drop-in of $unit_dir does not name the site's folder"
  done
  echo "package_test: the web package holds its site and the server's drop-in"
fi
echo "package_test: the packages hold what the install rules give, with Debian's places, modes and fields"
