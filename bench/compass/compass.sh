#!/bin/sh
# The compass: each of the client's figures beside the same figure of a bare
# SDL2 program (bench_compass_bare) that draws as many pictures and texts on
# SDL's software renderer at 1280 x 720, so the client's figures read as a
# ratio to the platform's own cost. The client's side comes from the existing
# benchmarks, run as they are:
#   start-up to the first frame, peak RSS   bench_app_startup (headless)
#   frame median and p99, lobby             bench_app_lobby_scene
#   frame median and p99, busy table        bench_app_table_scene SoftwareFrame
#   idle CPU in the lobby                   bench_app_idle (a window; Xvfb), when the build has it
# and the bare program is given the pictures and texts those scenes draw.
# The figures of the network have no bare counterpart and print alone:
#   sign-in to the lobby                    bench_app_signin
#   room, first dealt piece, discard reply  bench_app_table_latency
#
#   bench/compass/compass.sh BUILD_DIR [RUNS]      (needs jq; pin it: taskset -c 11-14 ...)
#
# Figures: 15-core shared AMD EPYC VM, Debian 12, RelWithDebInfo -O2,
# software renderer, load average 17-30 from other builds (so read the
# ratios, and even those move by a third from run to run), from
#   taskset -c 11-14 bench/compass/compass.sh build 10
# lobby: 20 pictures (about 197 px square) and 13-14 texts; busy table:
# 175-176 pictures (about 95-102 px) and 9 texts. Three runs:
#   figure                            client        bare          ratio
#   start-up to first frame, ms       86-133        61-102        1.3-1.6x
#   peak resident memory, MB          36.6-36.9     25.2-25.3     1.46x
#   lobby frame median, ms            2.3-3.1       1.4-2.7       0.8-1.9x
#   lobby frame p99, ms               3.0-5.5       2.5-4.8       0.8-2.3x
#   busy table frame median, ms       3.3-8.6       2.6-6.2       1.3-1.4x
#   busy table frame p99, ms          4.3-10.4      3.5-9.1       1.1-1.3x
#   idle CPU in the lobby, % core     6.4           19.8 redrawing every frame, 0.2 only waiting
#   sign-in to lobby, ms              21-37
#   room to its start button, ms      505-508 (the scene's fade)
#   start to first dealt piece, ms    2134-2135 (the dice and deal pauses)
#   discard tap to server reply, ms   1.8-2.4
# The client's idle figure is a window on Xvfb (bench_app_idle), the bare
# program's offscreen. A bare program that scales its pictures as it copies
# them each frame (--scale-each-frame) takes 37 ms a frame at the busy
# table's count: the client's scaled copies keep it near the floor.
set -eu
build=$1
runs=${2:-10}
app=$build/bench/app
bare=$build/bench/compass/bench_compass_bare

# "MEDIAN_MS PEAK_RSS_MB" of the headless start-up runs.
startup() {
    "$app/bench_app_startup" "$runs" "$@" |
        sed -n 's/^headless .*median *\([0-9.]*\) .*peak RSS \([0-9.]*\) MB.*/\1 \2/p'
}

# "MEDIAN_MS P99_MS PICTURES TEXTS SIDE" of a scene benchmark's drawn frame.
scene() {
    "$app/$1" --benchmark_filter=SoftwareFrame --benchmark_min_time=2 --benchmark_format=json 2>/dev/null |
        jq -r '.benchmarks[0] | "\(.median_ms) \(.p99_ms) \(.pictures) \(.texts) \(.picture_side | floor)"'
}

# "MEDIAN_MS P99_MS" of the bare program drawing PICTURES TEXTS at SIDE.
bare_frames() {
    "$bare" "$1" "$2" --side "$3" --frames 1200 |
        sed -n 's/^Frames: .*median \([0-9.]*\) ms, p99 \([0-9.]*\) ms/\1 \2/p'
}

row() { # FIGURE CLIENT BARE
    awk -v f="$1" -v c="$2" -v b="$3" 'BEGIN {
        if (c == "" || b == "" || b + 0 == 0) printf "%-34s %10s %10s %8s\n", f, c, b, "n/a";
        else printf "%-34s %10.2f %10.2f %7.2fx\n", f, c, b, c / b }'
}

set -- $(scene bench_app_lobby_scene)
lobby_median=$1 lobby_p99=$2 lobby_pictures=$3 lobby_texts=$4 lobby_side=$5
set -- $(scene bench_app_table_scene)
table_median=$1 table_p99=$2 table_pictures=$3 table_texts=$4 table_side=$5
set -- $(startup)
start_ms=$1 start_rss=$2
set -- $(startup --program "$bare" "$lobby_pictures" "$lobby_texts" --side "$lobby_side")
bare_start_ms=$1 bare_start_rss=$2
set -- $(bare_frames "$lobby_pictures" "$lobby_texts" "$lobby_side")
bare_lobby_median=$1 bare_lobby_p99=$2
set -- $(bare_frames "$table_pictures" "$table_texts" "$table_side")
bare_table_median=$1 bare_table_p99=$2
set -- $("$bare" "$lobby_pictures" "$lobby_texts" --side "$lobby_side" --idle 10 |
    sed -n 's/^Idle: redrawing \([0-9.]*\) %, waiting \([0-9.]*\) %/\1 \2/p')
bare_idle_redraw=$1 bare_idle_wait=$2
idle=
if [ -x "$app/bench_app_idle" ]; then
    idle=$("$app/bench_app_idle" 10 | sed -n 's/^lobby *client *\([0-9.]*\) %.*/\1/p')
fi

signin=$("$app/bench_app_signin" 10 | sed -n 's/^first area .*median *\([0-9.]*\) .*/\1/p')
latency=$("$app/bench_app_table_latency" 3)
median_of() { printf '%s\n' "$latency" | sed -n "s/^$1 .*median *\([0-9.]*\) .*/\1/p"; }

echo "machine: $(getconf _NPROCESSORS_ONLN) cores ($(nproc) for this run), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo "lobby: $lobby_pictures pictures (about ${lobby_side} px square) and $lobby_texts texts;" \
    "busy table: $table_pictures pictures (about ${table_side} px) and $table_texts texts"
printf "%-34s %10s %10s %8s\n" figure client bare ratio
row "start-up to first frame, ms" "$start_ms" "$bare_start_ms"
row "peak resident memory, MB" "$start_rss" "$bare_start_rss"
row "lobby frame median, ms" "$lobby_median" "$bare_lobby_median"
row "lobby frame p99, ms" "$lobby_p99" "$bare_lobby_p99"
row "busy table frame median, ms" "$table_median" "$bare_table_median"
row "busy table frame p99, ms" "$table_p99" "$bare_table_p99"
row "idle CPU vs redrawing, % core" "$idle" "$bare_idle_redraw"
row "idle CPU vs waiting, % core" "$idle" "$bare_idle_wait"
row "sign-in to lobby, ms" "$signin" ""
row "room to its start button, ms" "$(median_of room)" ""
row "start to first dealt piece, ms" "$(median_of 'first piece')" ""
row "discard tap to server reply, ms" "$(median_of discard)" ""
