#!/usr/bin/env bash
# score-scale.sh: the score store and service at growing numbers of players, on SQLite and on
# PostgreSQL (in a throwaway cluster of pg_virtualenv with fsync on, skipped when it is
# missing), measured by bench/score_scale: filling through the store's writer, score writes of new players (p50, p99,
# per second, against the disk's floor of one durable commit per write) and leaderboard reads
# (page and JSON, cold after a change and cached). Prints each run's figures and a table.
#   tools/score-scale.sh [BUILD_DIR] [PLAYERS...]      (default: 10000 100000 1000000)
# The SQLite file lies in ${TMPDIR:-/var/tmp}: put it on the disk the service would use (not a
# tmpfs, whose floor means nothing). Build with -DCMAKE_BUILD_TYPE=Release. The 1,000,000 run
# takes some minutes per database, most of it the fill, and about 0.5 GB of disk each.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 100000 1000000)
for n in "${sizes[@]}"; do [[ $n =~ ^[0-9]+$ ]] || { echo "usage: $0 [BUILD_DIR] [PLAYERS...]" >&2; exit 2; }; done
scale=$build/bench/score_scale
[ -x "$scale" ] || { echo "missing $scale: build first (cmake --build $build --target score_scale)" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/var/tmp}/score-scale-XXXXXX")
trap 'rm -rf "$work"' EXIT
rows=$work/rows
: >"$rows"
for n in "${sizes[@]}"; do
  echo "== SQLite, $n players"
  "$scale" --database "$work/scores.sqlite" --players "$n" --fresh | tee "$work/out"
  grep '^|' "$work/out" >>"$rows"
  rm -f "$work"/scores.sqlite*
done
if command -v pg_virtualenv >/dev/null; then
  # One cluster for every size; --fresh drops the tables between them. pg_virtualenv turns
  # fsync off for speed: on again, or a commit would cost nothing and durability would not be
  # what is measured.
  pg_virtualenv -t -o fsync=on -- bash -c '
    for n in "$@"; do
      echo "== PostgreSQL, $n players"
      "'"$scale"'" --database postgresql:// --players "$n" --fresh | tee "'"$work"'/out"
      grep "^|" "'"$work"'/out" >>"'"$rows"'"
    done' _ "${sizes[@]}"
fi
echo
echo "| database | players | fill | floor | writes | write p50 ms | write p99 ms | page cold us | page cached us | JSON cold us | JSON cached us |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
cat "$rows"
