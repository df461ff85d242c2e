#!/bin/bash
# fresh-package-check.sh: run by tools/fresh-debian-check.sh --packages inside a freshly
# bootstrapped Debian 12 root (as root, no systemd running): installs the game and score server
# packages with apt-get, runs both (the game without a display, then on Xvfb, which it installs
# for that), removes and purges the server and checks what stays.
#   fresh-package-check.sh GAME_DEB SCORES_DEB REQUEST_PATH [WEB_DEB]
# REQUEST_PATH is a score request (path and query) made by the shared protocol module. With
# WEB_DEB the web game's package is installed too, and the server must serve it at /play/.
set -euo pipefail
game_deb=$1 scores_deb=$2 request=$3 web_deb=${4:-}
unit=/lib/systemd/system/gorbulin-scores.service
settings=/etc/default/gorbulin-scores
state=/var/lib/gorbulin-scores
wants=/etc/systemd/system/multi-user.target.wants/gorbulin-scores.service
fail() { echo "FAILED: $*" >&2; exit 1; }
step() { echo "-- $*"; }
status_of() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null || echo "not known"; }
# A unit's command line as shell words for eval: ${NAME} quoted, as systemd passes it as exactly
# one argument (empty when unset), while $NAME stays unquoted and splits.
systemd_words() { printf '%s' "$1" | sed 's/\${\([A-Za-z_][A-Za-z0-9_]*\)}/"${\1-}"/g'; }
# export_drop_ins DIR: exports the Environment= lines of the unit drop-ins in DIR, as systemd
# sets them before the unit's EnvironmentFile (which may override them).
export_drop_ins() {
  local conf assignment
  for conf in "$1"/*.conf; do
    [ -f "$conf" ] || continue
    while IFS= read -r assignment; do export "${assignment?}"; done < <(sed -n 's/^Environment=//p' "$conf")
  done
}
# port_of LOG PID WHAT: waits until the server PID says in LOG on which port it listens, and
# prints that port; fails when it stops or does not say so within ten seconds.
port_of() {
  local port=
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$1")
    [ -n "$port" ] && break
    kill -0 "$2" 2>/dev/null || { cat "$1" >&2; fail "the $3 stopped"; }
    sleep 0.1
  done
  [ -n "$port" ] || { cat "$1" >&2; fail "the $3 did not start"; }
  echo "$port"
}

step "apt-get install ./$(basename "$game_deb") ./$(basename "$scores_deb") ${web_deb:+./$(basename "$web_deb")}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq "$game_deb" "$scores_deb" ${web_deb:+"$web_deb"} >/tmp/apt-install.log 2>&1 ||
  { tail -20 /tmp/apt-install.log; fail "apt-get install"; }
for p in gorbulin gorbulin-scores ${web_deb:+gorbulin-web}; do
  [ "$(status_of $p)" = "install ok installed" ] || fail "$p: $(status_of $p)"
done

step "the server's user, folder and enabled unit"
IFS=: read -r _ _ uid _ _ home shell < <(getent passwd gorbulin-scores) || fail "no user gorbulin-scores"
[ "$uid" -lt 1000 ] || fail "gorbulin-scores is not a system user (uid $uid)"
[ "$home" = "$state" ] || fail "the user's home is $home"
case "$shell" in */nologin|*/false) ;; *) fail "the user has a login shell $shell" ;; esac
getent group gorbulin-scores >/dev/null || fail "no group gorbulin-scores"
[ "$(stat -c '%U:%G %a' "$state")" = "gorbulin-scores:gorbulin-scores 750" ] ||
  fail "$state is $(stat -c '%U:%G %a' "$state")"
[ "$(readlink "$wants")" = "$unit" ] || fail "the unit is not enabled ($wants)"

step "the server, started as its unit starts it"
# An operator's change to the settings: any free port, so the check never meets a busy one.
sed -i 's/^GORBULIN_SCORES_LISTEN=.*/GORBULIN_SCORES_LISTEN=127.0.0.1:0/' "$settings"
exec_start=$(sed -n 's/^ExecStart=//p' "$unit")
workdir=$(sed -n 's/^WorkingDirectory=//p' "$unit")
user=$(sed -n 's/^User=//p' "$unit")
[ "$user" = gorbulin-scores ] || fail "the unit runs as '$user'"
# systemd's ${NAME} expansion: the Environment= lines of the unit's drop-ins (gorbulin-web's),
# then its EnvironmentFile, which may override them.
export_drop_ins /lib/systemd/system/gorbulin-scores.service.d
set -a
. "$settings"
set +a
# systemd makes "${NAME}" one argument, empty or not; "$NAME" splits at white space.
eval "set -- $(systemd_words "$exec_start")"
cd "$workdir"
: >/tmp/server.log
# setpriv runs the server itself in this process (runuser would stay as its parent).
setpriv --reuid="$user" --regid="$user" --init-groups -- "$@" 2>/tmp/server.log &
server=$!
port=$(port_of /tmp/server.log "$server" server)
http_get() {  # http_get PATH: the whole answer, through bash's /dev/tcp (no client installed)
  exec 3<>"/dev/tcp/127.0.0.1/$port"
  printf 'GET %s HTTP/1.0\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n' "$1" >&3
  cat <&3
  exec 3<&-
}
answer=$(http_get "$request")
case "$answer" in "HTTP/1."?" 200"*OnlineScores*) ;; *) fail "score request answered: $answer" ;; esac
http_get /scores.json | grep -q '"Bench 0"' || fail "the score is not in /scores.json"
if [ -n "$web_deb" ]; then
  page=$(http_get /play/)
  case "$page" in "HTTP/1."?" 200"*"Content-Security-Policy: "*"<canvas"*) ;; *) fail "/play/ answered: ${page:0:400}" ;; esac
  http_get / | grep -q 'href="play/"' || fail "the page of best scores does not link to the game"
  echo "   served the web game at /play/ from /usr/share/gorbulin/web"
fi
db=$(sed -n 's/^GORBULIN_SCORES_DATABASE=//p' "$settings")
[ "$db" = "$state/scores.sqlite" ] || fail "the settings name the database $db"
[ "$(stat -c %U "$db")" = gorbulin-scores ] || fail "$db belongs to $(stat -c %U "$db")"
kill -TERM "$server"
wait "$server" || fail "the server did not stop cleanly on SIGTERM: $(cat /tmp/server.log)"
grep -q 'stopped' /tmp/server.log || fail "no clean stop in the log"
echo "   answered a score request on port $port as $user and kept it in $db"

step "an instance of the template unit, with the example instance's settings"
template=/lib/systemd/system/gorbulin-scores@.service
instance_settings=/etc/default/gorbulin-scores-1
examples=/usr/share/doc/gorbulin-scores/examples
[ -s "$examples/nginx-site" ] && [ -s "$examples/gorbulin-scores-proxy.conf" ] || fail "the nginx examples are missing"
grep -qx 'EnvironmentFile=/etc/default/gorbulin-scores-%i' "$template" || fail "the template reads no instance settings"
# The example names a PostgreSQL server elsewhere; this instance keeps its scores in SQLite.
sed -e 's/^GORBULIN_SCORES_LISTEN=.*/GORBULIN_SCORES_LISTEN=127.0.0.1:0/' \
    -e "s|^GORBULIN_SCORES_DATABASE=.*|GORBULIN_SCORES_DATABASE=$state/instance-1.sqlite|" \
    "$examples/gorbulin-scores-instance" >"$instance_settings"
exec_start=$(sed -n 's/^ExecStart=//p' "$template")
(
  export_drop_ins /lib/systemd/system/gorbulin-scores@.service.d
  set -a
  . "$instance_settings"
  set +a
  eval "set -- $(systemd_words "$exec_start")"
  cd "$(sed -n 's/^WorkingDirectory=//p' "$template")"
  exec setpriv --reuid=gorbulin-scores --regid=gorbulin-scores --init-groups -- "$@"
) 2>/tmp/instance.log &
instance=$!
port=$(port_of /tmp/instance.log "$instance" instance)
# As nginx passes a player's request on: the instance trusts 127.0.0.1 and logs the player.
exec 3<>"/dev/tcp/127.0.0.1/$port"
printf 'GET %s HTTP/1.1\r\nHost: scores.example.org\r\nX-Forwarded-For: 203.0.113.9\r\nConnection: close\r\n\r\n' "$request" >&3
answer=$(cat <&3)
exec 3<&-
case "$answer" in "HTTP/1.1 200"*OnlineScores*) ;; *) fail "the instance answered: $answer" ;; esac
kill -TERM "$instance"
wait "$instance" || fail "the instance did not stop cleanly: $(cat /tmp/instance.log)"
grep -q '203\.0\.113\.9 via 127\.0\.0\.1:' /tmp/instance.log || fail "the instance did not log the player's address: $(cat /tmp/instance.log)"
rm -f "$instance_settings" "$state"/instance-1.sqlite*
echo "   instance 1 answered as gorbulin-scores behind a trusted proxy"

step "the game, started by a player as far as the display"
adduser --disabled-password --gecos "" --quiet player
[ "$(/usr/bin/gorbulin --version)" = "gorbulin $(dpkg-query -W -f='${Version}' gorbulin)" ] || fail "gorbulin --version"
ldd /usr/lib/gorbulin/gorbulin | grep 'not found' && fail "missing libraries"
out=$(runuser -u player -- env HOME=/home/player gorbulin 2>&1) || true
case "$out" in *"glfwInit failed"*) ;; *) fail "the game did not reach the display: $out" ;; esac
[ -d /home/player/.local/share/gorbulin ] || fail "the launcher did not make the player's data folder"
# On a display: Xvfb, installed only for this step, stands in for the player's desktop. The game
# must open its window and OpenGL context with what its package brought and keep running.
apt-get install -y -qq --no-install-recommends xvfb xauth >/tmp/apt-xvfb.log 2>&1 ||
  { tail -20 /tmp/apt-xvfb.log; fail "installing xvfb"; }
runuser -u player -- env HOME=/home/player xvfb-run -a -s "-screen 0 1280x1024x24" sh -c '
  gorbulin >/tmp/game.log 2>&1 &
  game=$!
  sleep 8
  kill -0 "$game" || { wait "$game"; echo "the game ended with status $?"; exit 1; }
  kill "$game"
  { wait "$game"; } 2>/dev/null || true' || fail "the game did not keep running on the display: $(cat /tmp/game.log)"
# The root has no sound card, so OpenAL's complaints are expected; the window's are not.
grep -i 'glfw' /tmp/game.log && fail "the game's window failed: $(cat /tmp/game.log)"
echo "   ran for 8 s on an X display as the player"
# A bad value: one line naming the problem and where help is, not the whole usage.
if out=$(gorbulin --seed x 2>&1); then fail "a bad seed was accepted"; fi
[ "$(printf '%s\n' "$out" | wc -l)" -eq 2 ] && [ "$(printf '%s\n' "$out" | tail -1)" = "Try 'gorbulin --help' for more information." ] ||
  fail "a bad seed printed: $out"
[ -s /usr/share/man/man6/gorbulin.6.gz ] && [ -s /usr/share/man/man8/gorbulin-scores.8.gz ] || fail "man pages"
grep -q 'fonts-dejavu-extra' /usr/share/doc/gorbulin/copyright || fail "the copyright file does not name fonts-dejavu-extra"

step "apt-get remove gorbulin-scores: the settings and the scores stay"
apt-get remove -y -qq gorbulin-scores >/tmp/apt-remove.log 2>&1 || { cat /tmp/apt-remove.log; fail "remove"; }
[ "$(status_of gorbulin-scores)" = "deinstall ok config-files" ] || fail "after remove: $(status_of gorbulin-scores)"
[ ! -e /usr/bin/gorbulin-scores ] && [ ! -e "$unit" ] || fail "the program or its unit is still there"
grep -q '^GORBULIN_SCORES_LISTEN=127.0.0.1:0$' "$settings" || fail "the changed settings did not stay"
[ -s "$db" ] || fail "the score database did not stay"
getent passwd gorbulin-scores >/dev/null || fail "the user went"

step "installed again: the kept settings and scores are used, the unit is enabled again"
apt-get install -y -qq "$scores_deb" >/tmp/apt-reinstall.log 2>&1 || { cat /tmp/apt-reinstall.log; fail "reinstall"; }
grep -q '^GORBULIN_SCORES_LISTEN=127.0.0.1:0$' "$settings" || fail "the kept settings were replaced"
[ -s "$db" ] && [ "$(stat -c %U "$db")" = gorbulin-scores ] || fail "the kept database is gone or not the server's"
[ "$(readlink "$wants")" = "$unit" ] || fail "the unit is not enabled after the new installation"
[ ! -L /etc/systemd/system/gorbulin-scores.service ] || fail "the unit stayed masked"

step "apt-get purge gorbulin-scores: settings, scores and the unit's links go, the user stays"
apt-get purge -y -qq gorbulin-scores >/tmp/apt-purge.log 2>&1 || { cat /tmp/apt-purge.log; fail "purge"; }
case "$(status_of gorbulin-scores)" in
  "unknown ok not-installed"|"not known") ;;
  *) fail "after purge: $(status_of gorbulin-scores)" ;;
esac
[ ! -e "$settings" ] || fail "$settings stayed"
[ ! -e "$state" ] || fail "$state stayed"
[ ! -L "$wants" ] || fail "the enable link stayed"
[ ! -L /etc/systemd/system/gorbulin-scores.service ] || fail "a mask stayed"
getent passwd gorbulin-scores >/dev/null || fail "the user went"
[ "$(status_of gorbulin)" = "install ok installed" ] || fail "the game went with the server"

step "installed where the user was deleted by hand but its group was left"
deluser --quiet gorbulin-scores >/dev/null 2>&1
getent group gorbulin-scores >/dev/null || addgroup --system --quiet gorbulin-scores
apt-get install -y -qq "$scores_deb" >/tmp/apt-regroup.log 2>&1 || { cat /tmp/apt-regroup.log; fail "install"; }
[ "$(id -gn gorbulin-scores)" = gorbulin-scores ] || fail "the new user's group is $(id -gn gorbulin-scores)"
[ "$(stat -c '%U:%G' "$state")" = "gorbulin-scores:gorbulin-scores" ] || fail "$state is $(stat -c '%U:%G' "$state")"
apt-get purge -y -qq gorbulin-scores >/tmp/apt-purge2.log 2>&1 || { cat /tmp/apt-purge2.log; fail "purge"; }
echo "-- all package checks passed"
