#!/bin/sh
# Drives the game client headless through a script:  run_script.sh TESSARO SCRIPT [ARGS...]
# A wait that runs out (an object that never appears) or a failed command fails the run with
# the script's own lines. A script whose "# needs-scene: NAME" lines name a scene this build of
# the app does not have yet is skipped (exit 77).
set -u
app=$1 script=$2
shift 2
data=$(mktemp -d) && trap 'rm -rf "$data"' EXIT
for scene in $(sed -n 's/^# needs-scene: *//p' "$script"); do
    "$app" --headless --frames 1 --data-dir "$data" --scene "$scene" >/dev/null 2>&1 ||
        { echo "SKIPPED: $script: the app has no scene $scene yet"; exit 77; }
done
out=$("$app" --headless --data-dir "$data" --script "$script" "$@" 2>&1) && exit 0
code=$?
printf '%s\n' "$out" | grep '^script: ' || printf '%s\n' "$out" | tail -n 20
echo "FAILED: $script (exit $code)"
exit 1
