#!/bin/sh
# Drives the game client headless through a script:  run_script.sh TESSARO SCRIPT [ARGS...]
# A wait that runs out (an object that never appears) or a failed command fails the run with
# the script's own lines. A script whose "# needs-scene: NAME" lines name a scene this build of
# the app does not have yet is skipped (exit 77). The app's data folder is a fresh one, or
# TESSARO_APP_DATA when set (kept, so that a second run starts where the first ended).
set -u
app=$1 script=$2
shift 2
if [ -n "${TESSARO_APP_DATA:-}" ]; then
    data=$TESSARO_APP_DATA
else
    data=$(mktemp -d) && trap 'rm -rf "$data"' EXIT
fi
for scene in $(sed -n 's/^# needs-scene: *//p' "$script"); do
    "$app" --headless --frames 1 --data-dir "$data" --scene "$scene" >/dev/null 2>&1 ||
        { echo "SKIPPED: $script: the app has no scene $scene yet"; exit 77; }
done
out=$("$app" --headless --data-dir "$data" --script "$script" "$@" 2>&1) && exit 0
code=$?
printf '%s\n' "$out" | grep '^script: ' || printf '%s\n' "$out" | tail -n 20
echo "FAILED: $script (exit $code)"
exit 1
