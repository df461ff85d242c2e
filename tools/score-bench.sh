#!/usr/bin/env bash
# score-bench.sh: load test of gorbulin-scores with wrk on the loopback interface.
#   tools/score-bench.sh [BUILD_DIR] [SECONDS]
# Runs 64 connections against (a) requests that each raise a best score, so each is a durable
# commit, and (b) requests that change nothing, first on SQLite, then on PostgreSQL in a
# throwaway cluster (pg_virtualenv, skipped when it is missing). Prints wrk's figures: requests
# per second and the latency distribution (50% and 99%). Build with -DCMAKE_BUILD_TYPE=Release.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
seconds=${2:-10}
[[ $seconds =~ ^[0-9]+$ ]] || { echo "usage: $0 [BUILD_DIR] [SECONDS]" >&2; exit 2; }
server=$build/server/gorbulin-scores
requests=$build/bench/score_requests
for f in "$server" "$requests"; do [ -x "$f" ] || { echo "missing $f: build first" >&2; exit 2; }; done
command -v wrk >/dev/null || { echo "wrk is missing: tools/install-deps.sh --test" >&2; exit 2; }

work=$(mktemp -d)
pid=
cleanup() { [ -n "$pid" ] && kill "$pid" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"; }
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

bench() {  # bench DATABASE LABEL
  start "$1"
  run "$2 (a) every request raises a best (a durable commit each)" "$work/raise.txt"
  # Store the 1000 players once, then measure requests that change nothing.
  wrk -t4 -c64 -d2s -s "$root/tools/score-bench.lua" "http://127.0.0.1:$port" -- "$work/same.txt" 4 >/dev/null
  run "$2 (b) requests that change nothing" "$work/same.txt"
  echo "   stored: $(grep -c ' stored' "$work/server.log") unchanged: $(grep -c ' unchanged' "$work/server.log")"
  stop
}

bench "$work/scores.sqlite" "SQLite"
if command -v pg_virtualenv >/dev/null; then
  # "postgresql://" takes the throwaway cluster's address and login from the PG* variables.
  export -f start stop run bench
  export server requests root seconds work
  pg_virtualenv -t -- bash -c 'pid=; bench postgresql:// PostgreSQL'
fi
