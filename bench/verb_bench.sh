#!/usr/bin/env bash
# The command-line verbs against the tools a user would pick instead, in one
# run, the programs taking turns run after run (output to /dev/null, warm
# page cache); each figure is the median wall time of RUNS starts, each
# ratio is `tvk` / the other tool (below 1: `tvk` is faster).
#   - `tvk info` against `mediainfo --Output=JSON` and
#     `ffprobe -show_streams -show_format` on a small AVI;
#   - `tvk info` against `mediainfo --Output=JSON` on 200 AVI files in one call;
#   - `tvk frame F N out.jpg` against `ffmpegthumbnailer` asked for the time
#     of frame N, at the start, middle and end of a 90-minute 640x480 MPEG-4
#     AVI film: times of key frames, where ffmpegthumbnailer returns frame N
#     itself, and last 01:29:59, where it returns another frame than the
#     exact one `tvk frame` decodes 225 frames past the key frame.
#   - the same for a 150-minute film of the same kind, which ffmpeg writes as
#     OpenDML (past 1 GiB: an AVIX part, indx super indexes, ix## chunks), at
#     the start, the middle, in the AVIX part and near the end;
#   - the same for 30 s of 1920x1080 H.264 with B-frames, at key frames.
# `tvk-window VERB` is the same verb run by the window program, which links
# the whole program: the figure of `tvk` before it was split off. With
# TVK_BEFORE set to another build's `tvk`, the frame tables add its time and
# the ratio to it, in the same alternation.
# The films are made once by ffmpeg into build/bench-films/.
#   [TVK_BEFORE=OLD_TVK] bench/verb_bench.sh [TVK] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tvk=$(realpath "${1:-$here/build/src/tvk}")
runs=${2:-21}
before=${TVK_BEFORE:+$(realpath "$TVK_BEFORE")}
window=$(dirname "$tvk")/tvk-window
films=${TVK_BENCH_FILMS:-$here/build/bench-films}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$films"
cd "$films"

. "$here/bench/bench_films.sh"
if [ ! -f small.avi ]; then
    ff -f lavfi -i testsrc2=size=640x480:rate=25:duration=10 \
        -f lavfi -i sine=frequency=440:duration=10:sample_rate=48000 \
        -c:v mpeg4 -vtag XVID -q:v 5 -g 250 -c:a libmp3lame -b:a 128k -ac 2 small.avi
fi
if [ ! -d many ]; then
    mkdir -p many.tmp
    for i in $(seq -w 200); do cp small.avi "many.tmp/film$i.avi"; done
    mv many.tmp many
fi
make_long_avi
if [ ! -f odml.avi ]; then
    for _ in $(seq 150); do echo "file 'minute.avi'"; done > minutes150.txt
    ff -f concat -safe 0 -i minutes150.txt -c copy odml.avi.tmp.avi
    mv odml.avi.tmp.avi odml.avi
fi
if [ ! -f hd.avi ]; then
    ff -f lavfi -i testsrc2=size=1920x1080:rate=25:duration=30 -c:v libx264 -preset veryfast \
        -g 250 -bf 3 -pix_fmt yuv420p -an hd.avi.tmp.avi
    mv hd.avi.tmp.avi hd.avi
fi

# Runs the named commands in turn, RUNS times, and prints each one's median
# wall time in microseconds, one line each, in the order given.
declare -A cmd
alternate() {
    local names=("$@") i name start end
    declare -A times
    for name in "${names[@]}"; do times[$name]=""; done
    for i in $(seq "$runs"); do
        for name in "${names[@]}"; do
            start=$(date +%s%N)
            eval "${cmd[$name]}" >/dev/null 2>&1 || true
            end=$(date +%s%N)
            times[$name]+="$(( (end - start) / 1000 )) "
        done
    done
    for name in "${names[@]}"; do
        printf '%s\n' ${times[$name]} | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
    done
}

ms() { awk -v u="$1" 'BEGIN {printf "%.1f ms", u / 1000}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

have_mi=0; command -v mediainfo >/dev/null && have_mi=1
have_th=0; command -v ffmpegthumbnailer >/dev/null && have_th=1

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg), $runs runs"
echo
"$tvk" info small.avi >/dev/null
cmd[tvk]="'$tvk' info small.avi"
cmd[version]="'$tvk' --version"
cmd[window]="'$window' info small.avi"
cmd[probe]="ffprobe -v error -show_streams -show_format small.avi"
cmd[mi]="mediainfo --Output=JSON small.avi"
names=(tvk version probe window)
[ $have_mi = 1 ] && names+=(mi)
mapfile -t t < <(alternate "${names[@]}")
printf '| small AVI | `tvk info` | `tvk --version` | `tvk-window info` | ffprobe | tvk/ffprobe | mediainfo --Output=JSON | tvk/mediainfo |\n'
printf '|---|---|---|---|---|---|---|---|\n'
mi="not installed | -"
[ $have_mi = 1 ] && mi="$(ms "${t[4]}") | $(ratio "${t[0]}" "${t[4]}")"
printf '| %s KB | %s | %s | %s | %s | %s | %s |\n' "$(( $(stat -c %s small.avi) / 1024 ))" \
    "$(ms "${t[0]}")" "$(ms "${t[1]}")" "$(ms "${t[3]}")" "$(ms "${t[2]}")" \
    "$(ratio "${t[0]}" "${t[2]}")" "$mi"
echo

if [ $have_mi = 1 ]; then
    cmd[tvk]="'$tvk' info many/*.avi"
    cmd[mi]="mediainfo --Output=JSON many/*.avi"
    cmd[window]="'$window' info many/*.avi"
    mapfile -t t < <(alternate tvk mi window)
    printf '| 200 AVI files, one call | `tvk info` | `tvk-window info` | mediainfo --Output=JSON | tvk/mediainfo |\n'
    printf '|---|---|---|---|---|\n'
    printf '| %s | %s | %s | %s | %s |\n' "many/*.avi" "$(ms "${t[0]}")" "$(ms "${t[2]}")" \
        "$(ms "${t[1]}")" "$(ratio "${t[0]}" "${t[1]}")"
    echo
fi

# One table of `tvk frame` on FILM at the frame numbers given.
frames() {
    local film=$1 n seconds hms th bf head sep
    shift
    head="| $film ($(( $(stat -c %s "$film") / 1048576 )) MB) frame | \`tvk frame\` | \`tvk-window frame\` | ffmpegthumbnailer | tvk/ffmpegthumbnailer |"
    sep='|---|---|---|---|---|'
    [ -n "$before" ] && head+=" before | tvk/before |" && sep+='---|---|'
    printf '%s\n%s\n' "$head" "$sep"
    for n in "$@"; do
        seconds=$(( n / 25 ))
        hms=$(printf '%02d:%02d:%02d' $(( seconds / 3600 )) $(( seconds / 60 % 60 )) $(( seconds % 60 )))
        cmd[tvk]="'$tvk' frame $film $n '$out/tvk.jpg'"
        cmd[window]="'$window' frame $film $n '$out/window.jpg'"
        cmd[th]="ffmpegthumbnailer -i $film -o '$out/th.jpg' -s 0 -q 8 -t $hms"
        cmd[before]="'$before' frame $film $n '$out/before.jpg'"
        names=(tvk window th)
        [ -n "$before" ] && names+=(before)
        mapfile -t t < <(alternate "${names[@]}")
        th="not installed | -"
        [ $have_th = 1 ] && th="$(ms "${t[2]}") | $(ratio "${t[0]}" "${t[2]}")"
        bf=""
        [ -n "$before" ] && bf=" $(ms "${t[3]}") | $(ratio "${t[0]}" "${t[3]}") |"
        printf '| %s (%s) | %s | %s | %s |%s\n' "$n" "$hms" "$(ms "${t[0]}")" "$(ms "${t[1]}")" "$th" "$bf"
    done
    echo
}

frames long.avi 0 67500 134750 134975
frames odml.avi 0 112500 200000 224975
frames hd.avi 250 500
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
