#!/usr/bin/env bash
# `tvk add` of a folder of 100 films of 2 minutes each (a third each AVI with
# MPEG-4 and MP3, Matroska and MP4 with H.264 and AAC, 640x360) against
# `ffmpegthumbnailer` making one thumbnail of each of the same files one after
# another, in one run: the median wall time of RUNS runs of each and the ratio.
# Every `tvk add` starts from an empty catalogue. The films are made once by
# ffmpeg: three 2-minute encodes, each copied into its container 33 or 34
# times (distinct files, distinct names).
#   bench/add_bench.sh [TVK] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tvk=${1:-$here/build/src/tvk}
runs=${2:-3}
work=${TVK_BENCH_FILMS:-$here/build/bench-films}/add
films=$work/films
mkdir -p "$films"
command -v ffmpegthumbnailer >/dev/null || { echo "ffmpegthumbnailer is not installed"; exit 2; }

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
if [ ! -f "$films/.made" ]; then
    src=(-f lavfi -i testsrc2=size=640x360:rate=25:duration=120
         -f lavfi -i sine=frequency=440:duration=120:sample_rate=48000)
    ff "${src[@]}" -c:v mpeg4 -vtag XVID -q:v 5 -g 250 -c:a libmp3lame -b:a 128k "$work/base.avi"
    ff "${src[@]}" -c:v libx264 -preset ultrafast -g 250 -pix_fmt yuv420p -c:a aac -b:a 128k "$work/base.mkv"
    ff -i "$work/base.mkv" -c copy "$work/base.mp4"
    for n in $(seq -w 1 100); do
        case $(( 10#$n % 3 )) in
            0) ext=avi ;;
            1) ext=mkv ;;
            *) ext=mp4 ;;
        esac
        ff -i "$work/base.$ext" -c copy -metadata title="Film $n" "$films/Film_$n.$ext"
    done
    touch "$films/.made"
fi

home=$work/home
mkdir -p "$home"
median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
now() { date +%s%N; }

ours=()
theirs=()
cat "$films"/* >/dev/null # the page cache holds the films for both
for _ in $(seq "$runs"); do
    rm -f "$work/bench.mdb"
    sqlite3 "$work/bench.mdb" < "$here/resources/catalog.sql"
    start=$(now)
    TVK_HOME=$home "$tvk" add --catalog "$work/bench.mdb" "$films" >"$work/add.log"
    end=$(now)
    ours+=($(( (end - start) / 1000000 )))
    added=$(sqlite3 "$work/bench.mdb" "SELECT count(*) FROM Storage WHERE length(SnapShot3) > 0")
    [ "$added" = 100 ] || { echo "tvk add stored $added films with screenshots"; exit 1; }

    start=$(now)
    for f in "$films"/Film_*; do
        ffmpegthumbnailer -i "$f" -o "$work/thumb.png" -s 128 >/dev/null 2>&1
    done
    end=$(now)
    theirs+=($(( (end - start) / 1000000 )))
done
a=$(printf '%s\n' "${ours[@]}" | median)
b=$(printf '%s\n' "${theirs[@]}" | median)
printf '| 100 films of 2 min | `tvk add` | `ffmpegthumbnailer`, one each | ratio |\n|---|---|---|---|\n'
awk -v a="$a" -v b="$b" 'BEGIN {printf "| runs: %d | %.2f s | %.2f s | %.2fx |\n", '"$runs"', a / 1000, b / 1000, a / b}'
