#!/usr/bin/env bash
# NFO files, two figures in one run:
# - `tvk nfo --force` writing the NFO and fanart of 1,000 films of a catalogue
#   on the local disc, against a plain loop (Python: open, write, close, no
#   temporary, no flush to the disc) writing the same bytes to the same names;
# - the stream details of 200 films read by `tvk info --json` against
#   `mediainfo --Output=XML` on the same files, each one process for all 200.
# Medians of RUNS runs. The films are made once by ffmpeg.
#   bench/nfo_bench.sh [TVK] [RUNS]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
tvk=${1:-$here/build/src/tvk}
runs=${2:-5}
work=${TVK_BENCH_NFO:-$here/build/bench-nfo}
mkdir -p "$work/src"
cd "$work"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
v="testsrc2=size=320x240:rate=25:duration=10"
a="sine=frequency=440:duration=10:sample_rate=48000"
if [ ! -f src/.made ]; then
    printf '1\n00:00:00,000 --> 00:00:05,000\nHello\n' > src/sub.srt
    ff -f lavfi -i "$v" -f lavfi -i "$a" -f lavfi -i "$a" -i src/sub.srt -map 0 -map 1 -map 2 -map 3 \
        -c:v libx264 -preset ultrafast -c:a aac -ac:a:0 2 -ac:a:1 6 -c:s srt \
        -metadata:s:a:0 language=rus -metadata:s:a:1 language=eng src/h264.mkv
    ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v libx265 -x265-params log-level=error \
        -pix_fmt yuv420p10le -color_trc smpte2084 -color_primaries bt2020 -colorspace bt2020nc \
        -tag:v hvc1 -c:a aac src/hevc.mp4
    ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v mpeg4 -vtag XVID -c:a libmp3lame src/xvid.avi
    touch src/.made
fi

# 200 films for the reading figure, 1,000 (one folder each) for the writing one.
if [ ! -f read/.made ]; then
    rm -rf read && mkdir read
    for i in $(seq 0 199); do
        case $((i % 3)) in 0) f=h264.mkv ;; 1) f=hevc.mp4 ;; *) f=xvid.avi ;; esac
        cp "src/$f" "read/$i-$f"
    done
    touch read/.made
fi
if [ ! -f write/.made ]; then
    rm -rf write && mkdir write
    for i in $(seq 0 999); do
        case $((i % 3)) in 0) f=h264.mkv ;; 1) f=hevc.mp4 ;; *) f=xvid.avi ;; esac
        mkdir "write/$i" && cp "src/$f" "write/$i/film-$i.${f##*.}"
    done
    rm -f write.mdb
    touch write/.made
fi
if [ ! -f write.mdb ]; then
    export TVK_HOME="$work/home"
    mkdir -p "$TVK_HOME"
    sqlite3 write.mdb < "$here/resources/catalog.sql"
    "$tvk" add --catalog write.mdb write >/dev/null
    sqlite3 write.mdb "UPDATE Storage SET Janr = 'драма, комедия', Country = 'Россия',
        Regisser = 'Режиссёр', Role = 'Актёр Один, Актёр Два, Актёр Три',
        Annotation = 'Аннотация фильма, несколько строк текста.', User = 'Иван'
        WHERE FileName IS NOT NULL"
fi
export TVK_HOME="$work/home"

median() {
    printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}
now() { date +%s%N; }
ms() { awk -v u="$1" 'BEGIN {printf "%.0f ms", u / 1000000}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }

# Writing.
"$tvk" nfo --catalog write.mdb --force >/dev/null
ours=() plain=()
for _ in $(seq "$runs"); do
    start=$(now)
    "$tvk" nfo --catalog write.mdb --force >/dev/null
    ours+=($(( $(now) - start )))
    # The same bytes, to the same names, in a plain loop (its own start included).
    start=$(now)
    python3 - write <<'EOF'
import glob, os, sys
files = glob.glob(os.path.join(sys.argv[1], '*', '*.nfo')) + \
        glob.glob(os.path.join(sys.argv[1], '*', '*-fanart.jpg'))
data = [(f, open(f, 'rb').read()) for f in files]
for name, bytes_ in data:
    with open(name, 'wb') as out:
        out.write(bytes_)
EOF
    plain+=($(( $(now) - start )))
done
o=$(median "${ours[@]}")
p=$(median "${plain[@]}")
nfos=$(find write -name '*.nfo' | wc -l)
printf '| writing | films | `tvk nfo --force` | plain loop | ratio |\n|---|---|---|---|---|\n'
printf '| NFO + fanart | %s | %s | %s | %s |\n\n' "$nfos" "$(ms "$o")" "$(ms "$p")" "$(ratio "$o" "$p")"

# Reading.
files=(read/*-*)
"$tvk" info --json "${files[@]}" >/dev/null
ours=() mi=()
for _ in $(seq "$runs"); do
    start=$(now)
    "$tvk" info --json "${files[@]}" >/dev/null
    ours+=($(( $(now) - start )))
    if command -v mediainfo >/dev/null; then
        start=$(now)
        mediainfo --Output=XML "${files[@]}" >/dev/null
        mi+=($(( $(now) - start )))
    fi
done
o=$(median "${ours[@]}")
printf '| reading | films | `tvk info --json` | `mediainfo --Output=XML` | ratio |\n|---|---|---|---|---|\n'
if [ ${#mi[@]} -gt 0 ]; then
    m=$(median "${mi[@]}")
    printf '| stream details | %s | %s | %s | %s |\n' "${#files[@]}" "$(ms "$o")" "$(ms "$m")" "$(ratio "$o" "$m")"
else
    printf '| stream details | %s | %s | not installed | - |\n' "${#files[@]}" "$(ms "$o")"
fi
