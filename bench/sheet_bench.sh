#!/usr/bin/env bash
# `tvk sheet` against ffmpeg drawing the same grid: 4x4 frames of a
# 90-minute 640x480 MPEG-4 film (AVI, and the same stream remuxed into
# Matroska), at the frames `tvk sheet` shows, i = 0..15 at (i + 0.5) / 16 of
# the length, scaled to the sheet's tile size and tiled by ffmpeg's own
# filters:
#   ffmpeg -i F -vf "select=eq(n\,N0)+...,scale=395:296,tile=4x4" -frames:v 1 out.jpg
# The programs take turns, run after run (warm page cache); each figure is
# the median wall time of RUNS runs, the ratio is tvk / ffmpeg (below 1:
# tvk is faster). The films are made once into build/bench-films/, as
# verb_bench.sh makes them.
#   bench/sheet_bench.sh [TVK] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tvk=$(realpath "${1:-$here/build/src/tvk}")
runs=${2:-3}
films=${TVK_BENCH_FILMS:-$here/build/bench-films}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$films"
cd "$films"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
if [ ! -f long.avi ]; then
    ff -f lavfi -i testsrc2=size=640x480:rate=25:duration=60 \
        -f lavfi -i sine=frequency=440:duration=60:sample_rate=48000 \
        -c:v mpeg4 -vtag XVID -q:v 12 -g 250 -c:a libmp3lame -b:a 96k -ac 2 minute.avi
    for _ in $(seq 90); do echo "file 'minute.avi'"; done > minutes.txt
    ff -f concat -safe 0 -i minutes.txt -c copy long.avi.tmp.avi
    mv long.avi.tmp.avi long.avi
fi
[ -f long.mkv ] || { ff -i long.avi -c copy long.tmp.mkv && mv long.tmp.mkv long.mkv; }

frames=$(ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
    -of csv=p=0 long.avi)
select=""
for i in $(seq 0 15); do
    n=$(( (2 * i + 1) * frames / 32 ))
    select="$select${select:++}eq(n\\,$n)"
done

now() { date +%s.%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

echo "film frames: $frames; $(nproc) processors; load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '| Film | tvk sheet | ffmpeg select+scale+tile | tvk / ffmpeg |\n|---|---|---|---|\n'
for film in long.avi long.mkv; do
    : > "$out/t" ; : > "$out/f"
    for _ in $(seq "$runs"); do
        s=$(now); "$tvk" sheet "$film" "$out/s.jpg" 2>/dev/null; e=$(now)
        echo "$e - $s" | bc >> "$out/t"
        s=$(now)
        ff -i "$film" -vf "select=$select,scale=395:296,tile=4x4" -frames:v 1 -fps_mode passthrough \
            "$out/f.jpg"
        e=$(now)
        echo "$e - $s" | bc >> "$out/f"
    done
    t=$(median < "$out/t"); f=$(median < "$out/f")
    printf '| %s | %.2f s | %.2f s | %.3f |\n' "$film" "$t" "$f" "$(echo "$t / $f" | bc -l)"
done
