#!/bin/sh
# Runs a command against a fresh development server:
#   with_server.sh TESSARO_SERVER [SERVER_OPTION... --] COMMAND [ARGS...]
# The server gets its own data folder, free ports, time limits of 2 s and the options before "--"
# (words without spaces: --seed-users 10000); the command gets
# "--host 127.0.0.1 --port PORT --upload-port PORT --ca-file CA" after its own arguments and the server's data
# folder in TESSARO_SERVER_DATA, and its exit code is this one's.
set -u
server=$1
shift
options=
for word in "$@"; do
    if [ "$word" = "--" ]; then
        while [ "$1" != "--" ]; do
            options="$options $1"
            shift
        done
        shift
        break
    fi
done
dir=$(mktemp -d)
# shellcheck disable=SC2086 # the options are separate words
"$server" --data-dir "$dir/data" --port 0 --upload-port 0 --seed 8 --turn-time-ms 2000 \
    --claim-time-ms 2000 $options >"$dir/out" 2>"$dir/err" &
pid=$!
trap 'kill $pid 2>/dev/null; wait $pid 2>/dev/null; rm -rf "$dir"' EXIT
port=
for _ in $(seq 100); do
    port=$(sed -n 's/.* on 127\.0\.0\.1:\([0-9]*\) (game).*/\1/p' "$dir/out")
    [ -n "$port" ] || ! kill -0 $pid 2>/dev/null && break
    sleep 0.1
done
[ -n "$port" ] || { echo "FAILED: the development server did not start"; cat "$dir/err"; exit 1; }
upload=$(sed -n 's/.* and 127\.0\.0\.1:\([0-9]*\) (uploads.*/\1/p' "$dir/out")
TESSARO_SERVER_DATA="$dir/data" "$@" --host 127.0.0.1 --port "$port" --upload-port "$upload" --ca-file "$dir/data/tls/ca.pem"
