#!/usr/bin/env bash
# The verbs against the floor and against the tools a user would pick
# instead, in one run. Each row is one pair of commands run alternately RUNS
# times (which one goes first alternates too), output to /dev/null, warm page
# cache; it gives each side's median wall time and the minimum, median and
# maximum of the pairs' ratios ours / theirs (below 1: ours is faster).
#   - `tvk --version` against a C program that opens a file and reads 16 KB
#     (bench/floor_read.c);
#   - `tvk info` against `mediainfo` and `ffprobe -show_streams -show_format`
#     on a small AVI, a 90-minute Matroska and a 90-minute MP4 film, and on
#     the MP4 against a C program that walks to moov and reads it
#     (bench/floor_moov.c);
#   - `tvk frame F N out.jpg` against `ffmpegthumbnailer -t` at the second of
#     frame N, at the start, the middle and the end of a 90-minute 640x480
#     H.264 film with B-frames (a key frame every 250) in Matroska and in MP4:
#     first at the MP4's key frames, where both return frame N (the
#     Matroska film is too long for the own cluster walk, so libavformat
#     numbers its frames by time, and the joined minutes' times put 67500
#     and 134750 past a key frame there), then at frames deep in their groups,
#     where `tvk frame` decodes frame N exactly and ffmpegthumbnailer returns
#     the next key frame.
# The films are made once by ffmpeg into build/bench-films/.
#   bench/floor_bench.sh [TVK] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tvk=$(realpath "${1:-$here/build/src/tvk}")
runs=${2:-31}
films=${TVK_BENCH_FILMS:-$here/build/bench-films}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$films"
cd "$films"

cc -O2 -o "$out/floor_read" "$here/bench/floor_read.c"
cc -O2 -o "$out/floor_moov" "$here/bench/floor_moov.c"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
if [ ! -f small.avi ]; then
    ff -f lavfi -i testsrc2=size=640x480:rate=25:duration=10 \
        -f lavfi -i sine=frequency=440:duration=10:sample_rate=48000 \
        -c:v mpeg4 -vtag XVID -q:v 5 -g 250 -c:a libmp3lame -b:a 128k -ac 2 small.avi
fi
# The info benchmark's films (bench/info_bench.sh makes the same).
if [ ! -f long.mkv ] || [ ! -f long.mp4 ]; then
    ff -f lavfi -i testsrc2=size=320x240:rate=25:duration=60 \
        -f lavfi -i sine=frequency=440:duration=60:sample_rate=48000 \
        -c:v libx264 -preset ultrafast -g 250 -pix_fmt yuv420p -c:a aac -b:a 96k -ac 2 minute.mkv
    for _ in $(seq 90); do echo "file 'minute.mkv'"; done > minutes.txt
    ff -f concat -safe 0 -i minutes.txt -c copy long.mkv
    ff -i long.mkv -c copy long.mp4
fi
if [ ! -f frames.mkv ] || [ ! -f frames.mp4 ]; then
    ff -f lavfi -i testsrc2=size=640x480:rate=25:duration=60 \
        -f lavfi -i sine=frequency=440:duration=60:sample_rate=48000 \
        -c:v libx264 -preset veryfast -bf 3 -g 250 -pix_fmt yuv420p -c:a aac -b:a 96k -ac 2 \
        frames-minute.mkv
    for _ in $(seq 90); do echo "file 'frames-minute.mkv'"; done > frames-minutes.txt
    ff -f concat -safe 0 -i frames-minutes.txt -c copy frames.mkv.tmp.mkv
    ff -i frames.mkv.tmp.mkv -c copy frames.mp4.tmp.mp4
    mv frames.mkv.tmp.mkv frames.mkv
    mv frames.mp4.tmp.mp4 frames.mp4
fi

# Wall time of one run of the command (a string), in microseconds.
elapsed() {
    local start=$EPOCHREALTIME end
    eval "$1" >/dev/null 2>&1 || true
    end=$EPOCHREALTIME
    echo $(( ${end/./} - ${start/./} ))
}

# One table row: WHAT, OURS, THEIRS (commands as strings).
pair() {
    local what=$1 ours=$2 theirs=$3 i a b as=() bs=() rs=()
    eval "$ours" >/dev/null 2>&1 || true # the page cache and the loader warm
    eval "$theirs" >/dev/null 2>&1 || true
    for i in $(seq "$runs"); do
        if (( i % 2 )); then
            a=$(elapsed "$ours"); b=$(elapsed "$theirs")
        else
            b=$(elapsed "$theirs"); a=$(elapsed "$ours")
        fi
        as+=("$a"); bs+=("$b"); rs+=("$(awk -v a="$a" -v b="$b" 'BEGIN {printf "%.4f", a / b}')")
    done
    median() { printf '%s\n' "$@" | sort -g | awk '{v[NR]=$1} END {print v[int((NR+1)/2)]}'; }
    local ma mb rmin rmed rmax
    ma=$(median "${as[@]}"); mb=$(median "${bs[@]}")
    rmin=$(printf '%s\n' "${rs[@]}" | sort -g | head -1)
    rmax=$(printf '%s\n' "${rs[@]}" | sort -g | tail -1)
    rmed=$(median "${rs[@]}")
    printf '| %s | %s | %s | %.2f / %.2f / %.2f | %s |\n' "$what" \
        "$(awk -v u="$ma" 'BEGIN {printf "%.2f ms", u / 1000}')" \
        "$(awk -v u="$mb" 'BEGIN {printf "%.2f ms", u / 1000}')" "$rmin" "$rmed" "$rmax" \
        "$(cut -d' ' -f1-3 /proc/loadavg)"
}

hms() {
    local s=$(( $1 / 25 ))
    printf '%02d:%02d:%02d' $(( s / 3600 )) $(( s / 60 % 60 )) $(( s % 60 ))
}

echo "$runs pairs a row; $(nproc) processors"
echo
echo '| figure (ours vs theirs) | ours | theirs | ratio min / median / max | load average |'
echo '|---|---|---|---|---|'
pair '`tvk --version` vs open and read 16 KB' "'$tvk' --version" "'$out/floor_read' small.avi"
for film in small.avi long.mkv long.mp4; do
    pair "\`tvk info\` $film vs mediainfo" "'$tvk' info $film" "mediainfo $film"
    pair "\`tvk info\` $film vs ffprobe" "'$tvk' info $film" \
        "ffprobe -v error -show_streams -show_format $film"
done
pair '`tvk info` long.mp4 vs walk to moov and read it' "'$tvk' info long.mp4" \
    "'$out/floor_moov' long.mp4"
for film in frames.mkv frames.mp4; do
    for n in 250 67500 134750 100 67575 134900; do
        pair "\`tvk frame\` $film $n ($(hms $n)) vs ffmpegthumbnailer" \
            "'$tvk' frame $film $n '$out/tvk.jpg'" \
            "ffmpegthumbnailer -i $film -o '$out/th.jpg' -s 0 -q 8 -t $(hms $n)"
    done
done
