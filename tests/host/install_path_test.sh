#!/bin/sh
# install_path_test.sh: a program installed in a folder whose name holds an emoji, or a Latin-1
# byte that is not UTF-8, still finds the text, picture and sound in the data folder beside it.
# Usage: install_path_test.sh PATH_PROBE DATA_DIR
set -eu
probe=$1
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for name in "Spiele $(printf '\360\237\216\262')" "caf$(printf '\351')" "$(printf '\303\251\351\360\237\216')"; do
  dir="$work/$name/bin"
  mkdir -p "$dir/data/common" "$dir/data/527/sfx"
  cp "$probe" "$dir/probe"
  printf 'found' > "$dir/data/probe.txt"
  cp "$data/common/circle.png" "$dir/data/common/"
  cp "$data/527/sfx/001.wav" "$dir/data/527/sfx/"
  # Started from elsewhere, so only the executable's own path can lead to the data.
  out=$(cd / && "$dir/probe") || { echo "FAIL in $(printf %s "$name" | od -An -c): $out"; exit 1; }
  case "$out" in
    "text=found image="*x*" sound="*) ;;
    *) echo "FAIL: unexpected output: $out"; exit 1 ;;
  esac
done
echo "install_path_test: data found below every folder name"
