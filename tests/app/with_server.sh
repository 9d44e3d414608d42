#!/bin/sh
# Runs a command against a fresh development server:  with_server.sh TESSARO_SERVER COMMAND [ARGS...]
# The server gets its own data folder, free ports and time limits of 2 s; the command gets
# "--host 127.0.0.1 --port PORT --upload-port PORT --ca-file CA" after its own arguments and the server's data
# folder in TESSARO_SERVER_DATA, and its exit code is this one's.
set -u
server=$1
shift
dir=$(mktemp -d)
"$server" --data-dir "$dir/data" --port 0 --upload-port 0 --seed 8 --turn-time-ms 2000 \
    --claim-time-ms 2000 >"$dir/out" 2>"$dir/err" &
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
