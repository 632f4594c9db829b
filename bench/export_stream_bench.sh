#!/usr/bin/env bash
# `tvk export --csv` and `--text` of a catalogue against `sqlite3 -csv` and
# `sqlite3 -list` writing the same 17 columns in key order to a file, run
# after run in turns; wall time and peak memory (/usr/bin/time -v) of each,
# min / median / max, and the medians of the pair ratios. The program folder
# is empty, so every export field is ticked as without settings.
#   bench/export_stream_bench.sh CATALOG [RUNS] [TVK]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
catalog=${1:?usage: export_stream_bench.sh CATALOG [RUNS] [TVK]}
runs=${2:-11}
tvk=${3:-$here/build/src/tvk}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TVK_HOME=$work/home
mkdir -p "$TVK_HOME"
columns='MovieName, Label, Janr, Year, Country, Regisser, Role, Time, Resolution, AudioFormat, FPS, FileLen, CDN, Video, FileName, User, Annotation'
query="SELECT $columns FROM Storage ORDER BY \"key\""

# "<wall ms> <peak KB>" of one run.
measure() {
    /usr/bin/time -f '%e %M' -o "$work/time" "$@" >/dev/null 2>"$work/err" ||
        { cat "$work/err" >&2; exit 1; }
    awk '{printf "%.1f %d\n", $1 * 1000, $2}' "$work/time"
}
# A finer wall time than time(1) gives: the same run timed by date.
wall() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
}
stats() { sort -n | awk '{a[NR]=$1} END {printf "%s / %s / %s", a[1], a[int((NR+1)/2)], a[NR]}'; }

for kind in csv text; do
    if [ "$kind" = csv ]; then mode=-csv; else mode=-list; fi
    : >"$work/ours" >"$work/ref" >"$work/ratio" >"$work/ours_kb" >"$work/ref_kb"
    for i in $(seq "$runs"); do
        o=$(wall "$tvk" export --"$kind" "$work/out.$kind" --catalog "$catalog")
        r=$(wall sh -c "sqlite3 -readonly $mode '$catalog' '$query' > '$work/ref.$kind'")
        echo "$o" >>"$work/ours"
        echo "$r" >>"$work/ref"
        awk -v o="$o" -v r="$r" 'BEGIN {printf "%.3f\n", o / r}' >>"$work/ratio"
        if [ "$i" -le 3 ]; then
            measure "$tvk" export --"$kind" "$work/out.$kind" --catalog "$catalog" | cut -d' ' -f2 >>"$work/ours_kb"
            measure sh -c "sqlite3 -readonly $mode '$catalog' '$query' > '$work/ref.$kind'" | cut -d' ' -f2 >>"$work/ref_kb"
        fi
    done
    echo "--$kind of $(sqlite3 -readonly "$catalog" 'SELECT count(*) FROM Storage') films, $runs pairs, load average $(cut -d' ' -f1 /proc/loadavg) (min / median / max)"
    echo "  tvk export     $(awk '{print $1 / 1000}' "$work/ours" | stats) ms, peak $(stats <"$work/ours_kb") KB"
    echo "  sqlite3 $mode  $(awk '{print $1 / 1000}' "$work/ref" | stats) ms, peak $(stats <"$work/ref_kb") KB"
    echo "  ours / sqlite3 per pair  $(stats <"$work/ratio")"
    echo "  bytes: ours $(stat -c %s "$work/out.$kind"), sqlite3 $(stat -c %s "$work/ref.$kind")"
done
