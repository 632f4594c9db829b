#!/usr/bin/env bash
# `tvk import --csv` of a CSV file into an empty catalogue against sqlite3
# reading the same file into a table (.import) and copying it into the film
# table (INSERT ... SELECT) in one transaction, each into a fresh copy of the
# same empty catalogue, run after run in turns; wall times min / median / max
# and the pair ratios. The file is what `tvk export --csv` writes.
#   bench/import_stream_bench.sh CSV EMPTY_CATALOG [RUNS] [TVK]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
csv=${1:?usage: import_stream_bench.sh CSV EMPTY_CATALOG [RUNS] [TVK]}
empty=${2:?usage: import_stream_bench.sh CSV EMPTY_CATALOG [RUNS] [TVK]}
runs=${3:-11}
tvk=${4:-$here/build/src/tvk}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export TVK_HOME=$work/home
mkdir -p "$TVK_HOME"
columns='MovieName, Label, Janr, Year, Country, Regisser, Role, Time, Resolution, AudioFormat, FPS, FileLen, CDN, Video, FileName, User, Annotation'
script="BEGIN;
CREATE TEMP TABLE csv(c1,c2,c3,c4,c5,c6,c7,c8,c9,c10,c11,c12,c13,c14,c15,c16,c17);
.import --csv --skip 1 '$csv' csv
INSERT INTO Storage ($columns) SELECT c1,c2,c3,c4,c5,c6,c7,c8,c9,c10,c11,c12,c13,c14,c15,c16,c17 FROM csv;
COMMIT;"
wall() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    end=$(date +%s%N)
    echo $(( (end - start) / 1000 ))
}
stats() { sort -n | awk '{a[NR]=$1} END {printf "%s / %s / %s", a[1], a[int((NR+1)/2)], a[NR]}'; }
: >"$work/ours" >"$work/ref" >"$work/ratio"
for i in $(seq "$runs"); do
    cp "$empty" "$work/ours.mdb"
    cp "$empty" "$work/ref.mdb"
    sync
    o=$(wall "$tvk" import --csv "$csv" --catalog "$work/ours.mdb")
    r=$(wall sh -c "printf '%s\n' \"\$1\" | sqlite3 '$work/ref.mdb'" sh "$script")
    echo "$o" >>"$work/ours"
    echo "$r" >>"$work/ref"
    awk -v o="$o" -v r="$r" 'BEGIN {printf "%.3f\n", o / r}' >>"$work/ratio"
done
echo "import of $(($(wc -l <"$csv") - 1)) lines, $runs pairs, load average $(cut -d' ' -f1 /proc/loadavg) (min / median / max)"
echo "  tvk import --csv             $(awk '{print $1 / 1000}' "$work/ours" | stats) ms"
echo "  sqlite3 .import + INSERT     $(awk '{print $1 / 1000}' "$work/ref" | stats) ms"
echo "  ours / sqlite3 per pair      $(stats <"$work/ratio")"
echo "  films: ours $(sqlite3 "$work/ours.mdb" 'SELECT count(*) FROM Storage'), sqlite3 $(sqlite3 "$work/ref.mdb" 'SELECT count(*) FROM Storage')"
