#!/usr/bin/env bash
# Writes the real AVI test files into the folder given (made by real muxers:
# ffmpeg and GStreamer's avimux). Skips files that already exist.
set -euo pipefail
out=${1:?usage: make_avi_fixtures.sh OUTDIR}
mkdir -p "$out"
cd "$out"

ff() { ffmpeg -nostdin -hide_banner -loglevel error -y "$@"; }
src="testsrc2=size=320x240:rate=25"

# MPEG-4 ASP (XVID tag) with MP3 audio, 4 s, key frame every 25 frames.
[ -f mpeg4_mp3.avi ] || ff -f lavfi -i "$src:duration=4" -f lavfi -i "sine=frequency=440:duration=4" \
    -c:v mpeg4 -vtag XVID -g 25 -bf 0 -q:v 4 -c:a libmp3lame -b:a 128k -ar 44100 -ac 2 mpeg4_mp3.avi
# MPEG-4 ASP (DX50 tag) with B-frames in open groups, as DivX 5 and XviD write them.
[ -f mpeg4_bframes.avi ] || ff -f lavfi -i "$src:duration=4" -c:v mpeg4 -vtag DX50 -g 25 -bf 2 -q:v 4 -an mpeg4_bframes.avi
# Xvid's packed bitstream: a P-frame and the B-frame after it in one chunk,
# a placeholder VOP in the next, and empty chunks for the encoder's delay.
[ -f mpeg4_packed.avi ] || ff -f lavfi -i "$src:duration=4" -c:v libxvid -bf 2 -g 25 -q:v 4 -an \
    mpeg4_packed.avi
# MJPEG without audio, 2 s.
[ -f mjpeg.avi ] || ff -f lavfi -i "$src:duration=2" -c:v mjpeg -q:v 5 -an mjpeg.avi
# Uncompressed 24-bit DIB, 1 s, small frame.
[ -f rawvideo.avi ] || ff -f lavfi -i "testsrc2=size=160x120:rate=10:duration=1" -c:v rawvideo -pix_fmt bgr24 -an rawvideo.avi
# MS-MPEG4 v3 (DIV3) with two audio streams and an INFO title.
[ -f msmpeg4_2audio.avi ] || ff -f lavfi -i "$src:duration=3" -f lavfi -i "sine=frequency=440:duration=3" \
    -f lavfi -i "sine=frequency=880:duration=3" -map 0 -map 1 -map 2 \
    -c:v msmpeg4 -vtag DIV3 -g 30 -q:v 5 -c:a:0 pcm_s16le -ar:a:0 22050 -ac:a:0 1 -c:a:1 libmp3lame -b:a:1 96k -ar:a:1 44100 \
    -metadata title="Test Title" msmpeg4_2audio.avi
# H.264 in AVI, 16:9, 3 s.
[ -f h264.avi ] || ff -f lavfi -i "testsrc2=size=640x360:rate=30:duration=3" -c:v libx264 -preset veryfast -g 30 -bf 2 -pix_fmt yuv420p -an h264.avi
# H.264 with open groups and a B-pyramid: leading B-frames after each I-frame.
[ -f h264_opengop.avi ] || ff -f lavfi -i "$src:duration=4" -c:v libx264 -preset veryfast -g 30 -bf 3 \
    -b_strategy 0 -x264-params open_gop=1:b-pyramid=normal -pix_fmt yuv420p -an h264_opengop.avi
# GStreamer avimux: MJPEG video with raw audio (padding, INFO list and index of its own kind).
[ -f gst_mjpeg.avi ] || gst-launch-1.0 -q videotestsrc num-buffers=50 ! "video/x-raw,width=320,height=240,framerate=25/1" \
    ! jpegenc ! avimux name=mux ! filesink location=gst_mjpeg.avi \
    audiotestsrc num-buffers=20 ! "audio/x-raw,rate=22050,channels=1,format=S16LE" ! mux. >/dev/null
# A Cyrillic file name.
[ -f "фильм.avi" ] || cp mjpeg.avi "фильм.avi"
exit 0
