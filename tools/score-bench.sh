#!/usr/bin/env bash
# score-bench.sh: load test of gorbulin-scores with wrk on the loopback interface.
#   tools/score-bench.sh [BUILD_DIR] [SECONDS] [PLAYERS]
# Runs against (a) requests that each raise a best score, so each is a durable commit (64
# connections), (a2) requests that each store a new player (16 connections), (b) requests that
# change nothing and (c) the leaderboard page and /scores.json, first on SQLite, then on
# PostgreSQL in a throwaway cluster (pg_virtualenv with fsync on, skipped when it is missing).
# For (c) nginx serves the same bytes as static files on the same loopback in the same run, and
# the ratio of the two rates is printed. (d) puts nginx with the package's proxy settings in
# front of two servers on the database and measures (a2) and /scores.json through it against
# one server directly. (e) measures new players without a rate limit and with one that counts
# every request (in the database, with PostgreSQL). With PLAYERS, the database first holds that
# many players (filled by bench/score_scale). Prints wrk's figures: requests per second and the
# latency distribution (50% and 99%). Build with -DCMAKE_BUILD_TYPE=Release.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-10}
players=${3:-0}
[[ $seconds =~ ^[0-9]+$ && $players =~ ^[0-9]+$ ]] || { echo "usage: $0 [BUILD_DIR] [SECONDS] [PLAYERS]" >&2; exit 2; }
server=$build/server/gorbulin-scores
requests=$build/bench/score_requests
scale=$build/bench/score_scale
for f in "$server" "$requests" "$scale"; do [ -x "$f" ] || { echo "missing $f: build first" >&2; exit 2; }; done
command -v wrk >/dev/null || { echo "wrk is missing: tools/install-deps.sh --test" >&2; exit 2; }
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || { echo "nginx is missing: tools/install-deps.sh --test" >&2; exit 2; }

# On the disk (not a tmpfs /tmp), so that SQLite's commits cost what they cost.
work=$(mktemp -d "${TMPDIR:-/var/tmp}/score-bench-XXXXXX")
pid=
pid2=
nginx_pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$pid2" ] && kill "$pid2" 2>/dev/null
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
"$requests" raise 400000 > "$work/raise.txt"
"$requests" same 1000 > "$work/same.txt"
# Three sets of new players, so that each run of new players stores every one of its requests.
"$requests" new 300000 > "$work/new.txt"
"$requests" new 300000 1000000 > "$work/new-direct.txt"
"$requests" new 300000 2000000 > "$work/new-proxied.txt"
"$requests" new 300000 3000000 > "$work/new-unlimited.txt"
"$requests" new 300000 4000000 > "$work/new-limited.txt"

# Starts a server on a free port with the given database; sets $pid and $port (or, with a
# second argument 2, $pid2 and $port2).
start() {
  local log=$work/server${2:-}.log p
  "$server" --listen 127.0.0.1:0 --database "$1" --rate-limit "${limit:-0}" --threads 64 --trusted-proxy 127.0.0.1 \
    2> "$log" &
  if [ "${2:-}" = 2 ]; then pid2=$!; else pid=$!; fi
  for _ in $(seq 300); do
    p=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$log")
    if [ -n "$p" ]; then
      if [ "${2:-}" = 2 ]; then port2=$p; else port=$p; fi
      return 0
    fi
    sleep 0.1
  done
  echo "the server did not start:" >&2; cat "$log" >&2; exit 1
}
stop() { kill "$pid"; wait "$pid" || true; pid=; }

# Fills an empty database with $players players through the store's writer.
fill() {  # fill DATABASE
  [ "$players" -gt 0 ] || return 0
  echo "== filling $1 with $players players"
  "$scale" --database "$1" --players "$players" --fresh --fill-only
}

run() {  # run LABEL FILE [CONNECTIONS [PORT [forwarded]]]: prints wrk's figures; the rate stays in $work/rate
  echo "== $1"
  wrk -t4 -c"${3:-64}" -d"${seconds}s" --latency -s "$root/tools/score-bench.lua" "http://127.0.0.1:${4:-$port}" \
    -- "$2" 4 ${5:-} > "$work/wrk.txt"
  grep -E 'Requests/sec|^ +(50|99)%|Non-2xx|Socket errors|requests in' "$work/wrk.txt"
  awk '/Requests\/sec/ {print $2}' "$work/wrk.txt" > "$work/rate"
}

rate() {  # rate URL [WRK OPTION...]: runs wrk on one URL, prints its figures; the rate stays in $work/rate
  local url=$1
  shift
  wrk -t4 -c64 -d"${seconds}s" --latency "$@" "$url" > "$work/wrk.txt"
  grep -E 'Requests/sec|^ +(50|99)%|Non-2xx|Socket errors|requests in' "$work/wrk.txt"
  awk '/Requests\/sec/ {print $2}' "$work/wrk.txt" > "$work/rate"
}

# Serves the server's current page and JSON as static files with nginx (access log on, as the
# server logs every request too) and compares the read rates; needs $port of a running server.
reads() {  # reads LABEL
  local www=$work/www nport
  mkdir -p "$www"
  chmod 755 "$work" "$www"
  python3 -c 'import sys, urllib.request as u; open(sys.argv[2], "wb").write(u.urlopen(sys.argv[1]).read())' \
    "http://127.0.0.1:$port/" "$www/index.html"
  python3 -c 'import sys, urllib.request as u; open(sys.argv[2], "wb").write(u.urlopen(sys.argv[1]).read())' \
    "http://127.0.0.1:$port/scores.json" "$www/scores.json"
  nport=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  cat > "$work/nginx.conf" <<CONF
daemon off;
worker_processes auto;
user root;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 1024; }
http {
  types { text/html html; application/json json; }
  access_log $work/nginx-access.log;
  client_body_temp_path $work/nginx-body;
  proxy_temp_path $work/nginx-proxy;
  fastcgi_temp_path $work/nginx-fastcgi;
  uwsgi_temp_path $work/nginx-uwsgi;
  scgi_temp_path $work/nginx-scgi;
  server {
    listen 127.0.0.1:$nport;
    root $www;
    index index.html;
  }
}
CONF
  "$nginx" -c "$work/nginx.conf" -p "$work" &
  nginx_pid=$!
  for _ in $(seq 50); do python3 -c "import urllib.request as u; u.urlopen('http://127.0.0.1:$nport/')" 2>/dev/null && break; sleep 0.1; done
  local path file ours theirs mode
  # Kept-open connections (as browsers and wrk use them), then a new connection per request.
  for mode in keep-alive close; do
    local header=()
    [ "$mode" = close ] && header=(-H "Connection: close")
    for path in / /scores.json; do
      file=$www/${path#/}
      [ "$path" = / ] && file=$www/index.html
      echo "== $1 (c) GET $path ($(wc -c < "$file") bytes, $mode): gorbulin-scores"
      rate "http://127.0.0.1:$port$path" "${header[@]}"
      ours=$(cat "$work/rate")
      echo "== $1 (c) GET $path ($mode): nginx serving the same bytes as a static file"
      rate "http://127.0.0.1:$nport$path" "${header[@]}"
      theirs=$(cat "$work/rate")
      awk -v a="$ours" -v b="$theirs" -v what="$path ($mode)" \
        'BEGIN { printf "   reads of %s: gorbulin-scores %.0f/s, nginx %.0f/s, ratio %.2f\n", what, a, b, a / b }'
    done
  done
  kill "$nginx_pid"; wait "$nginx_pid" 2>/dev/null || true; nginx_pid=
}

# nginx in front of two servers on the same database, with the proxy settings the server
# package ships; compares score writes and /scores.json through it with one server directly.
# Needs $port of a running server; starts and stops the second server and nginx.
proxied() {  # proxied DATABASE LABEL
  local nport direct through path
  start "$1" 2
  nport=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  mkdir -p "$work/proxy"
  cat > "$work/proxy.conf" <<CONF
daemon off;
worker_processes auto;
user root;
pid $work/proxy/nginx.pid;
events { worker_connections 4096; }
http {
  access_log $work/proxy/access.log;
  client_body_temp_path $work/proxy/body;
  proxy_temp_path $work/proxy/proxy;
  fastcgi_temp_path $work/proxy/fastcgi;
  uwsgi_temp_path $work/proxy/uwsgi;
  scgi_temp_path $work/proxy/scgi;
  upstream gorbulin_scores {
    server 127.0.0.1:$port max_fails=1 fail_timeout=5s;
    server 127.0.0.1:$port2 max_fails=1 fail_timeout=5s;
    keepalive 64;
    keepalive_timeout 4s;
  }
  server {
    listen 127.0.0.1:$nport;
    location / { include $root/package/nginx/gorbulin-scores-proxy.conf; }
  }
}
CONF
  "$nginx" -c "$work/proxy.conf" -p "$work/proxy" -e "$work/proxy/error.log" &
  nginx_pid=$!
  for _ in $(seq 50); do python3 -c "import urllib.request as u; u.urlopen('http://127.0.0.1:$nport/scores.json')" 2>/dev/null && break; sleep 0.1; done
  run "$2 (d) new players, 16 connections: one server directly" "$work/new-direct.txt" 16
  direct=$(cat "$work/rate")
  run "$2 (d) new players, 16 connections: nginx in front of two servers" "$work/new-proxied.txt" 16 "$nport"
  through=$(cat "$work/rate")
  awk -v a="$direct" -v b="$through" 'BEGIN { printf "   score writes: directly %.0f/s, through nginx %.0f/s, ratio %.2f\n", a, b, b / a }'
  for path in /scores.json; do
    echo "== $2 (d) GET $path (keep-alive): one server directly"
    rate "http://127.0.0.1:$port$path"
    direct=$(cat "$work/rate")
    echo "== $2 (d) GET $path (keep-alive): nginx in front of two servers"
    rate "http://127.0.0.1:$nport$path"
    through=$(cat "$work/rate")
    awk -v a="$direct" -v b="$through" -v what="$path" \
      'BEGIN { printf "   reads of %s: directly %.0f/s, through nginx %.0f/s, ratio %.2f\n", what, a, b, b / a }'
  done
  kill "$nginx_pid"; wait "$nginx_pid" 2>/dev/null || true; nginx_pid=
  kill "$pid2"; wait "$pid2" || true; pid2=
}

# The rate limit's cost: new players on 16 connections, each request from an address of its
# own (X-Forwarded-For), without a limit, then with one that never refuses (every request
# counted; with PostgreSQL, in the database). Needs a running server without a limit; leaves
# one without a limit running.
limited() {  # limited DATABASE LABEL
  local without with
  run "$2 (e) new players, 16 connections: no rate limit" "$work/new-unlimited.txt" 16 "$port" forwarded
  without=$(cat "$work/rate")
  stop
  limit=1000000000 start "$1"
  run "$2 (e) new players, 16 connections: every request counted by the rate limit" "$work/new-limited.txt" 16 \
    "$port" forwarded
  with=$(cat "$work/rate")
  awk -v a="$without" -v b="$with" 'BEGIN { printf "   score writes: no limit %.0f/s, counted %.0f/s, ratio %.2f\n", a, b, b / a }'
  stop
  start "$1"
}

bench() {  # bench DATABASE LABEL
  fill "$1"
  start "$1"
  run "$2 (a) every request raises a best (a durable commit each)" "$work/raise.txt"
  run "$2 (a2) every request a new player, 16 connections (a durable commit each)" "$work/new.txt" 16
  # Store the 1000 players once, then measure requests that change nothing.
  wrk -t4 -c64 -d2s -s "$root/tools/score-bench.lua" "http://127.0.0.1:$port" -- "$work/same.txt" 4 >/dev/null
  run "$2 (b) requests that change nothing" "$work/same.txt"
  echo "   stored: $(grep -c ' stored' "$work/server.log") unchanged: $(grep -c ' unchanged' "$work/server.log")"
  reads "$2"
  proxied "$1" "$2"
  limited "$1" "$2"
  stop
}

bench "$work/scores.sqlite" "SQLite"
if command -v pg_virtualenv >/dev/null; then
  # "postgresql://" takes the throwaway cluster's address and login from the PG* variables.
  export -f start stop fill run bench rate reads proxied limited
  export server requests scale root seconds players work nginx
  # pg_virtualenv turns fsync off for speed: on again, so that writes cost what they cost.
  pg_virtualenv -t -o fsync=on -- bash -c 'pid=; pid2=; nginx_pid=; bench postgresql:// PostgreSQL'
fi
