#!/usr/bin/env bash
# score-bench.sh: load test of gorbulin-scores with wrk on the loopback interface.
#   tools/score-bench.sh [BUILD_DIR] [SECONDS]
# Runs 64 connections against (a) requests that each raise a best score, so each is a durable
# commit, (b) requests that change nothing and (c) the leaderboard page and /scores.json, first
# on SQLite, then on PostgreSQL in a throwaway cluster (pg_virtualenv, skipped when it is
# missing). For (c) nginx serves the same bytes as static files on the same loopback in the
# same run, and the ratio of the two rates is printed. Prints wrk's figures: requests per
# second and the latency distribution (50% and 99%). Build with -DCMAKE_BUILD_TYPE=Release.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-10}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: $0 [BUILD_DIR] [SECONDS]" >&2; exit 2; }
server=$build/server/gorbulin-scores
requests=$build/bench/score_requests
for f in "$server" "$requests"; do [ -x "$f" ] || { echo "missing $f: build first" >&2; exit 2; }; done
command -v wrk >/dev/null || { echo "wrk is missing: tools/install-deps.sh --test" >&2; exit 2; }
nginx=$(command -v nginx || echo /usr/sbin/nginx)
[ -x "$nginx" ] || { echo "nginx is missing: tools/install-deps.sh --test" >&2; exit 2; }

work=$(mktemp -d)
pid=
nginx_pid=
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  [ -n "$nginx_pid" ] && kill "$nginx_pid" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
"$requests" raise 400000 > "$work/raise.txt"
"$requests" same 1000 > "$work/same.txt"

# Starts the server on a free port with the given database; sets $pid and $port.
start() {
  "$server" --listen 127.0.0.1:0 --database "$1" --rate-limit 0 --threads 64 2> "$work/server.log" &
  pid=$!
  for _ in $(seq 300); do
    port=$(sed -n 's/.*listening on 127.0.0.1:\([0-9]*\).*/\1/p' "$work/server.log")
    [ -n "$port" ] && return 0
    sleep 0.1
  done
  echo "the server did not start:" >&2; cat "$work/server.log" >&2; exit 1
}
stop() { kill "$pid"; wait "$pid" || true; pid=; }

run() {  # run LABEL FILE
  echo "== $1"
  wrk -t4 -c64 -d"${seconds}s" --latency -s "$root/tools/score-bench.lua" "http://127.0.0.1:$port" -- "$2" 4 |
    grep -E 'Requests/sec|^ +(50|99)%|Non-2xx|Socket errors|requests in'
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

bench() {  # bench DATABASE LABEL
  start "$1"
  run "$2 (a) every request raises a best (a durable commit each)" "$work/raise.txt"
  # Store the 1000 players once, then measure requests that change nothing.
  wrk -t4 -c64 -d2s -s "$root/tools/score-bench.lua" "http://127.0.0.1:$port" -- "$work/same.txt" 4 >/dev/null
  run "$2 (b) requests that change nothing" "$work/same.txt"
  echo "   stored: $(grep -c ' stored' "$work/server.log") unchanged: $(grep -c ' unchanged' "$work/server.log")"
  reads "$2"
  stop
}

bench "$work/scores.sqlite" "SQLite"
if command -v pg_virtualenv >/dev/null; then
  # "postgresql://" takes the throwaway cluster's address and login from the PG* variables.
  export -f start stop run bench rate reads
  export server requests root seconds work nginx
  # pg_virtualenv turns fsync off for speed: on again, so that writes cost what they cost.
  pg_virtualenv -t -o fsync=on -- bash -c 'pid=; nginx_pid=; bench postgresql:// PostgreSQL'
fi
