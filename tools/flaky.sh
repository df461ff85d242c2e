#!/usr/bin/env bash
# flaky.sh: runs chosen tests of a built test configuration again and again and reports every
# failure, to find tests that fail by chance.
#   tools/flaky.sh [--build-dir DIR] [-j JOBS] TEST-REGEX RUNS
# TEST-REGEX picks tests as `ctest -R` does ("." for all of them); RUNS is how many times the
# whole selection runs. The build directory is build-test (the README's test configuration)
# unless --build-dir names another; it must be built already. Each failure is reported as it
# happens (run number, test, how it ended) and its output kept in DIR/flaky/run-N.log; the end
# is a table of every test that failed and how often. Exit status 0 when nothing failed, 1 when
# something did, 2 on bad usage.
set -uo pipefail

usage() {
  echo "usage: $0 [--build-dir DIR] [-j JOBS] TEST-REGEX RUNS" >&2
  exit 2
}

root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-test
jobs=2
while [ $# -gt 0 ]; do
  case $1 in
    --build-dir) [ $# -ge 2 ] || usage; build=$2; shift 2 ;;
    -j) [ $# -ge 2 ] || usage; jobs=$2; shift 2 ;;
    -h|--help)
      sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'
      exit 0 ;;
    --) shift; break ;;
    -*) usage ;;
    *) break ;;
  esac
done
[ $# -eq 2 ] || usage
regex=$1 runs=$2
[[ $runs =~ ^[1-9][0-9]*$ ]] || usage
[[ $jobs =~ ^[1-9][0-9]*$ ]] || usage
if [ ! -f "$build/CTestTestfile.cmake" ]; then
  echo "flaky.sh: $build holds no built test configuration" >&2
  exit 2
fi

logs=$build/flaky
mkdir -p "$logs"
rm -f "$logs"/run-*.log

selected=$(ctest --test-dir "$build" -N -R "$regex" | sed -n 's/^Total Tests: //p')
if [ -z "$selected" ] || [ "$selected" -eq 0 ]; then
  echo "flaky.sh: no test matches '$regex'" >&2
  exit 2
fi
echo "flaky.sh: $selected tests, $runs runs, in $build"

declare -A failed=()
failures=0
start=$SECONDS
for run in $(seq 1 "$runs"); do
  log=$logs/run-$run.log
  ctest --test-dir "$build" -R "$regex" -j "$jobs" --output-on-failure >"$log" 2>&1
  # ctest lists what failed after "The following tests FAILED:", one "  N - NAME (WHY)" a line.
  mapfile -t lines < <(sed -n '/^The following tests FAILED:/,$p' "$log" | sed -n 's/^[[:space:]]*[0-9][0-9]* - //p')
  if [ ${#lines[@]} -eq 0 ]; then
    if grep -q '^100% tests passed' "$log"; then
      rm -f "$log"
      echo "run $run: passed"
    else
      # ctest itself failed (a missing program, a broken configuration): that is no flake.
      echo "run $run: ctest did not finish; see $log" >&2
      exit 1
    fi
    continue
  fi
  for line in "${lines[@]}"; do
    name=${line% (*}
    echo "run $run: FAILED $line (output in $log)"
    failed[$name]=$(( ${failed[$name]:-0} + 1 ))
    failures=$((failures + 1))
  done
done

echo "flaky.sh: $runs runs in $((SECONDS - start)) s, $failures failures"
for name in "${!failed[@]}"; do
  printf '  %3d of %d  %s\n' "${failed[$name]}" "$runs" "$name"
done | sort -rn
[ "$failures" -eq 0 ]
