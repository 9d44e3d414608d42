#!/bin/sh
# The game client quit and started again on the same data folder, as a player does:
#   restart_run.sh RUN_SCRIPT TESSARO FIRST SECOND [ARGS...]
# runs FIRST, then SECOND, each through RUN_SCRIPT (run_script.sh) with ARGS. Between the runs the
# development server's stored photos are removed (with_server.sh names its data folder in
# TESSARO_SERVER_DATA): every photo address then answers 404, so a photo the second run shows
# came from the client's own disk cache.
set -u
run=$1 app=$2 first=$3 second=$4
shift 4
TESSARO_APP_DATA=$(mktemp -d) && trap 'rm -rf "$TESSARO_APP_DATA"' EXIT
export TESSARO_APP_DATA
"$run" "$app" "$first" "$@" || exit $?
[ -n "${TESSARO_SERVER_DATA:-}" ] && [ -d "$TESSARO_SERVER_DATA/photo" ] ||
    { echo "FAILED: no photo was stored by the server (TESSARO_SERVER_DATA=${TESSARO_SERVER_DATA:-})"; exit 1; }
rm -f "$TESSARO_SERVER_DATA"/photo/*
"$run" "$app" "$second" "$@"
