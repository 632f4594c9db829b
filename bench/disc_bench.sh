#!/usr/bin/env bash
# The films' discs (root only: it mounts ext4 images through loop devices).
#   bench/disc_bench.sh [BUILD]      BUILD: a build with -DTVK_BENCH=ON (build-bench)
# 1. `tvk check` of a disc of 1,000 films, all present, against `find DISC
#    -type f` and `stat` of the same files (warm cache, medians of 5).
# 2. disc_bench: the Films list of 100,000 films on 10 volumes, 2 mounted, and
#    the fingerprint of cold files.
set -euo pipefail
build=$(realpath "${1:-build-bench}")
src=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d /tmp/tvk-disc-bench.XXXXXX)
mounts=()
cleanup() {
    for m in "${mounts[@]}"; do umount "$m" 2>/dev/null || umount -l "$m" || true; done
    rm -rf "$work"
}
trap cleanup EXIT
export TVK_HOME=$work/home
mkdir -p "$TVK_HOME"

mount_image() { # NAME UUID -> mount point
    truncate -s 256M "$work/$1.img"
    mkfs.ext4 -q -F -U "$2" -L "$1" "$work/$1.img"
    mkdir -p "$work/$1"
    mount -o loop "$work/$1.img" "$work/$1"
    mounts+=("$work/$1")
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
ms() { # COMMAND... -> milliseconds
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null; t1=$(date +%s%N)
    echo $(((t1 - t0) / 1000000))
}

echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
mount_image DISC1000 0d15c000-0000-4000-8000-000000001000
disc=$work/DISC1000
uuid=$(blkid -s UUID -o value "$(findmnt -n -o SOURCE "$disc")")
catalog=$work/check.mdb
sqlite3 "$catalog" < "$src/resources/catalog.sql"
{
    echo "BEGIN;"
    for i in $(seq 1 1000); do
        d=$((i % 50))
        mkdir -p "$disc/films/$d"
        head -c 65536 /dev/urandom > "$disc/films/$d/film $i.avi"
        echo "INSERT INTO Storage (\"key\", MovieName, FileName) VALUES ($((i + 1)), 'film $i', '$disc/films/$d/film $i.avi');"
        echo "INSERT INTO FilmDisc (\"key\", VolumeId, VolumeLabel, MountPath, VolumePath) VALUES ($((i + 1)), '$uuid', 'DISC1000', '$disc', '/films/$d/film $i.avi');"
    done
    echo "COMMIT;"
} | sqlite3 "$catalog"
"$build/src/tvk" check --catalog "$catalog" "$disc" | tail -1
ours=() ; theirs=()
for run in 1 2 3 4 5; do
    ours+=("$(ms "$build/src/tvk" check --catalog "$catalog" "$disc")")
    theirs+=("$(ms sh -c "find '$disc' -type f -print0 | xargs -0 stat --format=%s")")
done
o=$(printf '%s\n' "${ours[@]}" | median)
t=$(printf '%s\n' "${theirs[@]}" | median)
echo "tvk check of 1,000 films: $o ms; find + stat of the same files: $t ms; ratio $(awk "BEGIN {printf \"%.2f\", $o / ($t > 0 ? $t : 1)}")"

mount_image DISCA 0d15c000-0000-4000-8000-00000000000a
mount_image DISCB 0d15c000-0000-4000-8000-00000000000b
mkdir -p "$work/DISCA/films" "$work/DISCB/films"
# Real films of about 25 MB, so that the header read is an intake's.
for i in 1 2 3 4 5; do
    ffmpeg -loglevel error -f lavfi -i "testsrc=duration=20:size=640x480:rate=25" \
        -vf "noise=alls=$((i * 10)):allf=t" -c:v mpeg4 -b:v 10M "$work/cold$i.avi"
done
"$build/bench/disc_bench" "$work" "$work/DISCA" "$work/DISCB" "$work"/cold*.avi
