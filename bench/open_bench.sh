#!/usr/bin/env bash
# Opening a 90-minute film in the containers that state no frame count
# (Matroska, MPEG-TS) through the frame source: `tvk frame FILM N` (open,
# count, frame N as BMP) of one build against another (the reference), run
# after run in turns; the median wall time of RUNS runs of each and the ratio.
# The films (320x240 H.264 + AAC) are made once by ffmpeg from one minute
# repeated 90 times, as bench/info_bench.sh makes long.mkv.
#   bench/open_bench.sh REFERENCE_TVK [TVK] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
reference=${1:?usage: open_bench.sh REFERENCE_TVK [TVK] [RUNS]}
tvk=${2:-$here/build/src/tvk}
runs=${3:-11}
films=${TVK_BENCH_FILMS:-$here/build/bench-films}
mkdir -p "$films"
cd "$films"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
if [ ! -f long.mkv ]; then
    ff -f lavfi -i testsrc2=size=320x240:rate=25:duration=60 \
        -f lavfi -i sine=frequency=440:duration=60:sample_rate=48000 \
        -c:v libx264 -preset ultrafast -g 250 -pix_fmt yuv420p -c:a aac -b:a 96k -ac 2 minute.mkv
    for _ in $(seq 90); do echo "file 'minute.mkv'"; done > minutes.txt
    ff -f concat -safe 0 -i minutes.txt -c copy long.mkv
fi
[ -f long.ts ] || ff -i long.mkv -c copy -f mpegts long.ts

out=$(mktemp --suffix=.bmp)
trap 'rm -f "$out"' EXIT
# Wall time in microseconds of one run.
once() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1 || true
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
}
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ms() { awk -v u="$1" 'BEGIN {printf "%.1f ms", u / 1000}'; }

printf '| film | size | frame | reference | this build | this / reference |\n'
printf '|---|---|---|---|---|---|\n'
for film in long.mkv long.ts; do
    for n in 0 134975; do
        "$tvk" frame "$film" "$n" "$out" >/dev/null 2>&1 || true # warm the page cache
        a=() b=()
        for _ in $(seq "$runs"); do
            a+=("$(once "$reference" frame "$film" "$n" "$out")")
            b+=("$(once "$tvk" frame "$film" "$n" "$out")")
        done
        ra=$(printf '%s\n' "${a[@]}" | median)
        rb=$(printf '%s\n' "${b[@]}" | median)
        printf '| %s | %s MB | %s | %s | %s | %s |\n' "$film" "$(du -m "$film" | cut -f1)" "$n" \
            "$(ms "$ra")" "$(ms "$rb")" "$(awk -v a="$rb" -v b="$ra" 'BEGIN {printf "%.3f", a / b}')"
    done
done
