#!/usr/bin/env bash
# `tvk info` on a 90-minute Matroska and a 90-minute MP4 film against
# `ffprobe -show_streams -show_format` and `mediainfo` on the same files, in
# one run: the median wall time of RUNS starts of each (output to /dev/null)
# and the ratios. The films (320x240 H.264 + AAC) are made once by ffmpeg
# from one minute repeated 90 times.
#   bench/info_bench.sh [TVK] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tvk=${1:-$here/build/src/tvk}
runs=${2:-30}
films=${TVK_BENCH_FILMS:-$here/build/bench-films}
mkdir -p "$films"
cd "$films"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
if [ ! -f long.mkv ] || [ ! -f long.mp4 ]; then
    ff -f lavfi -i testsrc2=size=320x240:rate=25:duration=60 \
        -f lavfi -i sine=frequency=440:duration=60:sample_rate=48000 \
        -c:v libx264 -preset ultrafast -g 250 -pix_fmt yuv420p -c:a aac -b:a 96k -ac 2 minute.mkv
    for _ in $(seq 90); do echo "file 'minute.mkv'"; done > minutes.txt
    ff -f concat -safe 0 -i minutes.txt -c copy long.mkv
    ff -i long.mkv -c copy long.mp4
fi

# Median wall time in microseconds of `runs` starts of the command.
median() {
    local times=()
    for _ in $(seq "$runs"); do
        local start end
        start=$(date +%s%N)
        "$@" >/dev/null 2>&1 || true
        end=$(date +%s%N)
        times+=($(( (end - start) / 1000 )))
    done
    printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

ms() { awk -v u="$1" 'BEGIN {printf "%.1f ms", u / 1000}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2fx", a / b}'; }

printf '| film | size | `tvk info` | `ffprobe -show_streams -show_format` | ratio | `mediainfo` | ratio |\n'
printf '|---|---|---|---|---|---|---|\n'
for film in long.mkv long.mp4; do
    "$tvk" info "$film" >/dev/null # warm the page cache and the loader
    ours=$(median "$tvk" info "$film")
    probe=$(median ffprobe -v error -show_streams -show_format "$film")
    if command -v mediainfo >/dev/null; then
        info=$(median mediainfo "$film")
        mi="$(ms "$info") | $(ratio "$info" "$ours")"
    else
        mi="not installed | -"
    fi
    size=$(du -m "$film" | cut -f1)
    printf '| %s | %s MB | %s | %s | %s | %s |\n' "$film" "$size" "$(ms "$ours")" \
        "$(ms "$probe")" "$(ratio "$probe" "$ours")" "$mi"
done
