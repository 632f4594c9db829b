# Sourced by the verb benchmarks, in the folder of their films.

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }

# long.avi: a 90-minute 640x480 MPEG-4 AVI film, made once from one encoded
# minute (minute.avi, kept for the longer films made of it).
make_long_avi() {
    [ -f long.avi ] && return
    ff -f lavfi -i testsrc2=size=640x480:rate=25:duration=60 \
        -f lavfi -i sine=frequency=440:duration=60:sample_rate=48000 \
        -c:v mpeg4 -vtag XVID -q:v 12 -g 250 -c:a libmp3lame -b:a 96k -ac 2 minute.avi
    for _ in $(seq 90); do echo "file 'minute.avi'"; done > minutes.txt
    ff -f concat -safe 0 -i minutes.txt -c copy long.avi.tmp.avi
    mv long.avi.tmp.avi long.avi
}
