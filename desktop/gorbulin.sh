#!/bin/sh
# gorbulin: starts the installed game. The game keeps its profile in its working directory, so
# the launcher runs it in the user's data folder for it, ${XDG_DATA_HOME:-~/.local/share}/gorbulin
# (created on first run); the game and its data lie in ../lib/gorbulin beside this script.
here=$(dirname "$(readlink -f "$0")")
game="$here/../lib/gorbulin/gorbulin"

# XDG_DATA_HOME counts only when it is an absolute path.
case "${XDG_DATA_HOME:-}" in
  /*) data_home=$XDG_DATA_HOME ;;
  *)
    if [ -z "${HOME:-}" ]; then
      echo "gorbulin: neither XDG_DATA_HOME nor HOME is set: no folder to keep the profile in" >&2
      exit 1
    fi
    data_home=$HOME/.local/share
    ;;
esac
dir=$data_home/gorbulin

mkdir -p "$dir" || { echo "gorbulin: cannot create $dir" >&2; exit 1; }
cd "$dir" || { echo "gorbulin: cannot enter $dir" >&2; exit 1; }
exec "$game" "$@"
