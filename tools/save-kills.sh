#!/usr/bin/env bash
# save-kills.sh: kills a process that saves the state file over and over, at random moments,
# KILLS times (500 by default), and checks after every kill that the state file is whole and
# at most one temporary file lies beside it. It runs the files test's kill case with a larger
# count; BUILD is the build folder holding tests/host_files_test (default: build).
#   tools/save-kills.sh [KILLS [BUILD]]
set -euo pipefail
kills=${1:-500}
[[ $kills =~ ^[0-9]+$ ]] || { echo "usage: $0 [KILLS [BUILD]]" >&2; exit 2; }
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build}
test=$build/tests/host_files_test
[ -x "$test" ] || { echo "no $test: build the target host_files_test first" >&2; exit 2; }
GORBULIN_SAVE_KILLS=$kills exec "$test" --gtest_filter='*KillsDuringSaves*'
