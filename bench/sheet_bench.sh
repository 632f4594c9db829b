#!/usr/bin/env bash
# `tvk sheet` against ffmpeg drawing the same grid: 4x4 frames of a
# 90-minute 640x480 film (MPEG-4 in AVI, and H.264 with B-frames in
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

. "$here/bench/bench_films.sh"
make_long_avi
if [ ! -f long-bframes.mkv ]; then
    ff -f lavfi -i testsrc2=size=640x480:rate=25:duration=60 -c:v libx264 -preset veryfast \
        -bf 2 -g 250 -pix_fmt yuv420p minute.mkv
    for _ in $(seq 90); do echo "file 'minute.mkv'"; done > minutes-mkv.txt
    ff -f concat -safe 0 -i minutes-mkv.txt -c copy long-bframes.tmp.mkv
    mv long-bframes.tmp.mkv long-bframes.mkv
fi

count() {
    ffprobe -v error -select_streams v:0 -count_packets -show_entries stream=nb_read_packets \
        -of csv=p=0 "$1"
}
selection() {
    local s="" i
    for i in $(seq 0 15); do s="$s${s:++}eq(n\\,$(( (2 * i + 1) * $1 / 32 )))"; done
    echo "$s"
}

now() { date +%s.%N; }
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

echo "$(nproc) processors; load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '| Film | tvk sheet | ffmpeg select+scale+tile | tvk / ffmpeg |\n|---|---|---|---|\n'
for film in long.avi long-bframes.mkv; do
    frames=$(count "$film"); select=$(selection "$frames")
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

# Exactness: the 16 frames as the frame source decodes them (`tvk frame`,
# the same decoding the sheet's tiles come from, before any scaling or
# drawing) against ffmpeg's frames of the same numbers, PSNR in dB over RGB
# ("inf" when identical).
echo
printf '| Film | lowest PSNR of the 16 frames | frames below 40 dB |\n|---|---|---|\n'
for film in long.avi long-bframes.mkv; do
    frames=$(count "$film"); select=$(selection "$frames")
    ff -i "$film" -vf "select=$select" -fps_mode passthrough "$out/ref%02d.png"
    lowest=inf; below=0; k=1
    for i in $(seq 0 15); do
        n=$(( (2 * i + 1) * frames / 32 ))
        "$tvk" frame "$film" "$n" "$out/ours.bmp" 2>/dev/null
        p=$(ffmpeg -nostdin -hide_banner -i "$out/ours.bmp" -i "$(printf '%s/ref%02d.png' "$out" "$k")" \
            -lavfi "[0:v]format=rgb24[a];[1:v]format=rgb24[b];[a][b]psnr" -f null - 2>&1 |
            sed -n 's/.*average:\([^ ]*\).*/\1/p')
        k=$((k + 1))
        if [ "$p" != inf ]; then
            if [ "$lowest" = inf ] || [ "$(echo "$p < $lowest" | bc -l)" = 1 ]; then lowest=$p; fi
            [ "$(echo "$p < 40" | bc -l)" = 1 ] && below=$((below + 1))
        fi
    done
    printf '| %s | %s | %d |\n' "$film" "$lowest" "$below"
done
