#!/usr/bin/env bash
# record_replay_e2e.sh: a session played as a person plays it, recorded with --record on an X
# server (the title, the name entry, a game of seed 10410 played to its end, the options), then
# replayed with --replay --headless in another folder: the replay prints the recorded run's
# digest and leaves the same profile bytes. A run without either option writes nothing beyond
# what it always wrote and prints no digest.
# Usage (under xvfb-run): record_replay_e2e.sh GORBULIN TOOLS_DIR SHOTS_DIR [KEEP_JOURNAL]
# KEEP_JOURNAL, when given, is where the recorded journal is copied (to refresh the fuzz corpus).
set -u
E2E_GAME=$1
E2E_TOOLS=$2
E2E_SHOTS=$3
keep=${4:-}
. "$(dirname "$0")/harness.sh"
rm -rf "$E2E_SHOTS"
replay_dir=$(mktemp -d)
trap 'e2e_stop; rm -rf "$replay_dir"' EXIT
e2e_wait_for_x

logo=328x164+156+20   # the title's logo in the 640 x 480 window
grid=480x250+64+227   # the cells the level uses

# --- The recorded session ---
e2e_launch --seed 10410 --record journal
sleep 3
e2e_expect_detail "$(e2e_shot title)" "$logo" 0.08 "title logo"

# Name entry: the second entry; Up steps the first letter, Enter saves the name.
e2e_key Down
e2e_key Return
sleep 0.5
e2e_key Up
e2e_key Return
sleep 0.5

# Start Game, then Easy as play_e2e.sh chooses it (a click selects it), play.
e2e_key Up
e2e_key Return
sleep 0.5
e2e_key Down
e2e_click 200 365
sleep 0.5
e2e_key Return
sleep 1.5
e2e_expect_detail "$(e2e_shot play)" "$grid" 0.08 "play grid"
# The first level of seed 10410 along its route to the goal (as in play_e2e.sh), a click on
# the way, then the second level rolled up off its floor: the game ends.
previous=0
for move in Down:3 Left:4 Up:4 Left:4 Down:4 Right:2 Up:8 Left:4 Down:4; do
  hold=$(awk -v n="$previous" 'BEGIN { printf "%.2f", n * 5 / 60 * 2.5 + 0.3 }')
  e2e_key "${move%%:*}" "$hold"
  previous=${move#*:}
done
e2e_click 320 300
sleep 3
e2e_key Up 1.5
sleep 5
e2e_expect_detail "$(e2e_shot after-game)" "$logo" 0.08 "title logo after the game"

# Options: back to the main menu, the third entry; Right raises the first volume; Escape
# leaves them (and saves the profile).
e2e_key Escape
e2e_key Up
e2e_key Up
e2e_key Down
e2e_key Down
e2e_key Return
sleep 1
e2e_key Right
e2e_key Escape
sleep 1
e2e_key F4
e2e_expect_exit 0 20
work=$E2E_WORK
[ -s "$work/journal" ] || e2e_fail "no journal was written"
[ -s "$work/.kestlestate" ] || e2e_fail "the recorded run saved no profile"
best=$(e2e_best_scores) || e2e_fail "cannot read the profile"
[ "${best%% *}" -gt 0 ] 2>/dev/null || e2e_fail "the recorded game scored nothing on Easy: $best"
recorded=$(tail -1 "$work/out.txt")
case "$recorded" in "digest "*) ;; *) e2e_fail "the recorded run's last line is not its digest: $recorded" ;; esac
e2e_log "recorded: $recorded, journal $(stat -c %s "$work/journal") bytes"
[ -n "$keep" ] && cp "$work/journal" "$keep"

# --- The headless replay, in a folder of its own ---
(cd "$replay_dir" && exec "$E2E_GAME" --replay "$work/journal" --headless) > "$replay_dir/out.txt" 2> "$replay_dir/err.txt"
status=$?
[ "$status" -eq 0 ] || e2e_fail "the replay ended with status $status: $(cat "$replay_dir/err.txt")"
replayed=$(tail -1 "$replay_dir/out.txt")
[ "$replayed" = "$recorded" ] || e2e_fail "the replay printed '$replayed', the recording '$recorded'"
cmp "$work/.kestlestate" "$replay_dir/.kestlestate" || e2e_fail "the replay left other profile bytes"
e2e_log "replayed: $replayed, the same profile bytes"
e2e_stop

# --- Without --record or --replay: no journal, no digest ---
e2e_launch --seed 10410
sleep 3
e2e_key F4
e2e_expect_exit 0 20
extra=$(cd "$E2E_WORK" && ls -A | grep -v -x -e out.txt -e .kestlestate)
[ -z "$extra" ] || e2e_fail "a run without --record wrote $extra"
grep -q '^digest ' "$E2E_WORK/out.txt" && e2e_fail "a run without --record printed a digest"
echo "record_replay_e2e: passed"
