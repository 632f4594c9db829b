#!/usr/bin/env bash
# Writes small films in every container the program reads besides AVI into
# the folder given, made by ffmpeg's muxers and, for Matroska and MP4, also by
# GStreamer's. Skips files that already exist.
set -euo pipefail
out=${1:?usage: make_container_fixtures.sh OUTDIR}
mkdir -p "$out"
cd "$out"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
v="testsrc2=size=320x240:rate=25:duration=4"
a="sine=frequency=440:duration=4:sample_rate=48000"
# One key frame a second, so that key-frame stepping has steps to take.
g=(-g 25)

[ -f h264_aac.mkv ] || ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v libx264 -preset veryfast "${g[@]}" -bf 2 \
    -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 h264_aac.mkv
[ -f vp9_opus.webm ] || ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v libvpx-vp9 -deadline realtime -cpu-used 8 \
    "${g[@]}" -b:v 400k -c:a libopus -b:a 64k -ac 2 vp9_opus.webm
[ -f h264_aac.mp4 ] || ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v libx264 -preset veryfast "${g[@]}" -bf 2 \
    -pix_fmt yuv420p -c:a aac -b:a 128k -ac 2 h264_aac.mp4
[ -f mpeg4_pcm.mov ] || ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v mpeg4 "${g[@]}" -q:v 4 \
    -c:a pcm_s16le -ac 1 mpeg4_pcm.mov
[ -f mpeg2_ac3.vob ] || ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v mpeg2video "${g[@]}" -bf 2 -q:v 4 \
    -c:a ac3 -b:a 192k -ac 2 -f vob mpeg2_ac3.vob
[ -f mpeg1_mp2.mpg ] || ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v mpeg1video "${g[@]}" -q:v 4 \
    -c:a mp2 -b:a 192k -ac 2 -f mpeg mpeg1_mp2.mpg
[ -f h264_mp2.ts ] || ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v libx264 -preset veryfast "${g[@]}" -bf 0 \
    -pix_fmt yuv420p -c:a mp2 -b:a 128k -ac 2 -f mpegts h264_mp2.ts
[ -f mpeg2_ac3.m2ts ] || ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v mpeg2video "${g[@]}" -bf 0 -q:v 4 \
    -c:a ac3 -b:a 192k -ac 2 -f mpegts -mpegts_m2ts_mode 1 mpeg2_ac3.m2ts
[ -f theora_vorbis.ogv ] || ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v libtheora "${g[@]}" -q:v 6 \
    -c:a libvorbis -q:a 3 -ac 2 theora_vorbis.ogv
[ -f wmv2_wmav2.wmv ] || ff -f lavfi -i "$v" -f lavfi -i "$a" -c:v wmv2 "${g[@]}" -q:v 4 \
    -c:a wmav2 -b:a 128k -ac 2 wmv2_wmav2.wmv
[ -f flv1_mp3.flv ] || ff -f lavfi -i "$v" -f lavfi -i "sine=frequency=440:duration=4:sample_rate=44100" \
    -c:v flv "${g[@]}" -q:v 4 -c:a libmp3lame -b:a 128k -ac 2 flv1_mp3.flv

# GStreamer's muxers: VP8 in Matroska, Motion JPEG by qtmux (mp4mux takes
# none of the video encoders GStreamer has here), 100 frames at 25 per second.
gst() { gst-launch-1.0 -q "$@" >/dev/null; }
[ -f gst_vp8.mkv ] || gst videotestsrc num-buffers=100 ! "video/x-raw,width=320,height=240,framerate=25/1" \
    ! vp8enc deadline=1 keyframe-max-dist=25 ! matroskamux ! filesink location=gst_vp8.mkv
[ -f gst_mjpeg.mov ] || gst videotestsrc num-buffers=100 ! "video/x-raw,width=320,height=240,framerate=25/1" \
    ! jpegenc ! qtmux ! filesink location=gst_mjpeg.mov
exit 0
