#!/bin/sh
# nginx_site_test.sh: the nginx site the server package ships as an example, run as it stands
# on loopback in front of two gorbulin-scores: only its ports, certificate, upstream addresses
# and snippet path are changed. Checks that nginx accepts it, that it terminates TLS, serves the
# game's plain-HTTP score request on port 80 and moves the rest to HTTPS, and that the servers
# see the player's address, not the proxy's.
#   nginx_site_test.sh SOURCE_DIR BUILD_DIR NGINX
set -eu
src=$1 build=$2 nginx=$3
work=$(mktemp -d)
pids=
cleanup() {
  for p in $pids; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "nginx_site_test: $*" >&2; for f in "$work"/*.log; do echo "== $f" >&2; cat "$f" >&2; done; exit 1; }
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }

# Two servers on one SQLite file, trusting the proxy's address.
ports=
for i in 1 2; do
  "$build/server/gorbulin-scores" --listen 127.0.0.1:0 --database "$work/scores.sqlite" --rate-limit 0 \
    --trusted-proxy 127.0.0.1 2>"$work/server$i.log" &
  pids="$pids $!"
  port=
  for _ in $(seq 100); do
    port=$(sed -n 's/.*listening on 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$work/server$i.log")
    [ -n "$port" ] && break
    sleep 0.1
  done
  [ -n "$port" ] || fail "server $i did not start"
  ports="$ports $port"
done
set -- $ports
s1=$1 s2=$2
http=$(free_port) https=$(free_port)

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:prime256v1 -nodes -days 1 -subj /CN=scores.example.org \
  -keyout "$work/key.pem" -out "$work/cert.pem" 2>/dev/null || fail "openssl could not make a certificate"
sed -e "s|listen 80;|listen 127.0.0.1:$http;|; s|listen 443 ssl http2;|listen 127.0.0.1:$https ssl http2;|" \
    -e '/listen \[::\]/d' \
    -e "s|127.0.0.1:8531|127.0.0.1:$s1|; s|127.0.0.1:8532|127.0.0.1:$s2|" \
    -e "s|/etc/letsencrypt/live/scores.example.org/fullchain.pem|$work/cert.pem|" \
    -e "s|/etc/letsencrypt/live/scores.example.org/privkey.pem|$work/key.pem|" \
    -e "s|include snippets/gorbulin-scores-proxy.conf;|include $src/package/nginx/gorbulin-scores-proxy.conf;|" \
    "$src/package/nginx/nginx-site" >"$work/site"
grep -q "$work/cert.pem" "$work/site" && grep -q "127.0.0.1:$s2" "$work/site" && grep -q "$src/package" "$work/site" ||
  fail "the site no longer has the lines this test adapts"
user=
[ "$(id -u)" -eq 0 ] && user="user root;"
cat >"$work/nginx.conf" <<CONF
daemon off;
worker_processes 1;
pid $work/nginx.pid;
$user
events { worker_connections 256; }
http {
  access_log $work/access.log;
  client_body_temp_path $work/body;
  proxy_temp_path $work/proxy;
  fastcgi_temp_path $work/fastcgi;
  uwsgi_temp_path $work/uwsgi;
  scgi_temp_path $work/scgi;
  include $work/site;
}
CONF
"$nginx" -t -p "$work" -e "$work/nginx.log" -c "$work/nginx.conf" >"$work/nginx-t.log" 2>&1 ||
  fail "nginx refuses the site: $(cat "$work/nginx-t.log")"
"$nginx" -p "$work" -e "$work/nginx.log" -c "$work/nginx.conf" &
pids="$pids $!"

request=$("$build/bench/score_requests" new 1)
# A player at 127.0.0.2: the game's request over plain HTTP, the page over HTTPS (checked against
# the certificate made above), the page over plain HTTP moved to HTTPS.
python3 - "$http" "$https" "$request" "$work/cert.pem" <<'PY' || fail "the site did not answer as it should"
import http.client, ssl, sys, time
http_port, https_port, request, cert = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3], sys.argv[4]
source = ("127.0.0.2", 0)
for _ in range(100):
    try:
        http.client.HTTPConnection("127.0.0.1", http_port, source_address=source, timeout=1).connect()
        break
    except OSError:
        time.sleep(0.1)

def get(connection, path):
    connection.request("GET", path, headers={"Host": "scores.example.org"})
    reply = connection.getresponse()
    return reply.status, reply.getheader("Location"), reply.read().decode()

status, _, body = get(http.client.HTTPConnection("127.0.0.1", http_port, source_address=source, timeout=10), request)
assert status == 200 and body.startswith("OnlineScores{"), (status, body[:200])
context = ssl.create_default_context(cafile=cert)
context.check_hostname = False  # the certificate names scores.example.org, the test reaches 127.0.0.1
secure = http.client.HTTPSConnection("127.0.0.1", https_port, source_address=source, context=context, timeout=10)
status, _, body = get(secure, "/scores.json")
assert status == 200 and '"name":"Bench 0"' in body, (status, body[:200])
status, location, _ = get(http.client.HTTPConnection("127.0.0.1", http_port, source_address=source, timeout=10), "/")
assert status == 301 and location == "https://scores.example.org/", (status, location)
PY
grep -q ' 127\.0\.0\.2 via 127\.0\.0\.1:[0-9]* "GET /Scores.php" 200' "$work/server1.log" "$work/server2.log" ||
  fail "the servers did not see the player's address"
grep -q ' 127\.0\.0\.2 via 127\.0\.0\.1:[0-9]* "GET /scores.json" 200' "$work/server1.log" "$work/server2.log" ||
  fail "the page over HTTPS did not reach a server with the player's address"
echo "nginx_site_test: the shipped site terminates TLS, passes the player's address and serves the game over HTTP"
