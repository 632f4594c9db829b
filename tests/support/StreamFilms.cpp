/*
 * Makes the test films by running ffmpeg on generated pictures and tones. MakeAll joins shared
 * argument lists into one row per film and stops at the first failure, giving its text. The Dolby
 * Vision films come last: AddDolbyVisionBox patches the finished hdr10.mp4, and ffmpeg then copies
 * the result into Matroska. Probe reads a film back for the tests.
 */
#include "StreamFilms.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QtEndian>
#include <vector>

namespace StreamFilms
{
namespace
{
// Empty on success. A program that does not start, or runs over two minutes, fails as well; the
// text may then hold only the arguments.
QString Ffmpeg(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral("ffmpeg"),
            QStringList{"-nostdin", "-hide_banner", "-loglevel", "error", "-y"} + args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return QStringLiteral("ffmpeg %1: %2")
            .arg(args.join(u' '), QString::fromUtf8(p.readAllStandardError()));
    return {};
}

const QStringList kVideo{"-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25:duration=2"};
const QStringList kAudio{"-f", "lavfi", "-i", "sine=frequency=440:duration=2:sample_rate=48000"};

// Two audio languages (stereo Russian, 5.1 English) and French subtitles.
QStringList Languages(const QString &srt, const QString &subtitleCodec)
{
    // Needs kVideo before it: the video is then input 0, the two tones 1 and 2, the subtitles 3,
    // as the -map options count them. Without -map ffmpeg would keep a single audio stream.
    return kAudio + kAudio +
           QStringList{"-i",
                       srt,
                       "-map",
                       "0",
                       "-map",
                       "1",
                       "-map",
                       "2",
                       "-map",
                       "3",
                       "-c:a",
                       "aac",
                       "-ac:a:0",
                       "2",
                       "-ac:a:1",
                       "6",
                       "-c:s",
                       subtitleCodec,
                       "-metadata:s:a:0",
                       "language=rus",
                       "-metadata:s:a:1",
                       "language=eng",
                       "-metadata:s:s:0",
                       "language=fre"};
}

// `transfer` is ffmpeg's name of the curve: smpte2084 is PQ, as HDR10 uses, and arib-std-b67 is
// HLG.
QStringList Hevc(const char *transfer)
{
    return {"-c:v",       "libx265",     "-x265-params",     "log-level=error",
            "-pix_fmt",   "yuv420p10le", "-color_primaries", "bt2020",
            "-color_trc", transfer,      "-colorspace",      "bt2020nc"};
}

// The colour goes to x265 as encoder parameters, not as ffmpeg options as in Hevc, so the muxer is
// not told of it.
QStringList VuiOnly(const char *transfer)
{
    return {"-c:v",
            "libx265",
            "-pix_fmt",
            "yuv420p10le",
            "-x265-params",
            QStringLiteral("log-level=error:colorprim=bt2020:colormatrix=bt2020nc:transfer=%1")
                .arg(QLatin1String(transfer))};
}

// `at` is the offset of the size field, and `size` counts the 8-byte header too; -1 means not
// found.
struct Box
{
    qsizetype at = -1;
    quint32 size = 0;
};

// The box `type` among the boxes of bytes [from, to).
Box Find(const QByteArray &bytes, qsizetype from, qsizetype to, const char *type)
{
    for (qsizetype p = from; p + 8 <= to;)
    {
        const quint32 size = qFromBigEndian<quint32>(bytes.constData() + p);
        // A size of 0 (up to the end of the file) or 1 (a 64-bit size follows) is not supported
        // and ends the search; stepping by 0 would loop forever.
        if (size < 8 || p + size > to)
            return {};
        if (bytes.mid(p + 4, 4) == type)
            return {p, size};
        p += size;
    }
    return {};
}
} // namespace

// MakeAll does not read this list, so a film added there must be added here too.
QStringList Names()
{
    return {"h264_langs.mkv",  "h264_langs.mp4",  "hevc_langs.mkv", "hevc_langs.mp4",
            "hdr10.mkv",       "hdr10.mp4",       "hlg.mkv",        "hlg.mp4",
            "dolbyvision.mp4", "dolbyvision.mkv", "xvid_mp3.avi",   "hdr10_vui.mkv",
            "hlg_vui.mp4"};
}

QString MakeAll(const QString &folder)
{
    const QDir dir(folder);
    const QString srt = dir.filePath(QStringLiteral("sub.srt"));
    QFile file(srt);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write("1\n00:00:00,000 --> 00:00:01,000\nHello\n") < 0)
        return QStringLiteral("cannot write ") + srt;
    // ffmpeg opens this file by name below, so the text must have left the buffer first.
    file.close();
    const QStringList x264{"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"};
    const QStringList x265{"-c:v",     "libx265", "-x265-params", "log-level=error",
                           "-pix_fmt", "yuv420p", "-tag:v",       "hvc1"};
    // MP4 carries the subtitles as mov_text, Matroska as srt. The hvc1 tag on hdr10.mp4 is
    // required: AddDolbyVisionBox looks for a box of that name, and ffmpeg would write hev1.
    const struct
    {
        const char *name;
        QStringList args;
    } films[] = {
        {"h264_langs.mkv", kVideo + Languages(srt, "srt") + x264},
        {"h264_langs.mp4", kVideo + Languages(srt, "mov_text") + x264},
        {"hevc_langs.mkv", kVideo + Languages(srt, "srt") + x265},
        {"hevc_langs.mp4", kVideo + Languages(srt, "mov_text") + x265},
        {"hdr10.mkv", kVideo + Hevc("smpte2084")},
        {"hdr10.mp4", kVideo + Hevc("smpte2084") + QStringList{"-tag:v", "hvc1"}},
        {"hlg.mkv", kVideo + Hevc("arib-std-b67")},
        {"hlg.mp4", kVideo + Hevc("arib-std-b67") + QStringList{"-tag:v", "hvc1"}},
        // Marked in the HEVC stream only: the container says nothing of the colour.
        {"hdr10_vui.mkv", kVideo + VuiOnly("smpte2084")},
        {"hlg_vui.mp4", kVideo + VuiOnly("arib-std-b67") + QStringList{"-tag:v", "hvc1"}},
        {"xvid_mp3.avi",
         kVideo + kAudio +
             QStringList{"-c:v", "mpeg4", "-vtag", "XVID", "-c:a", "libmp3lame", "-ac", "2"}},
    };
    for (const auto &f : films)
    {
        const QString error = Ffmpeg(f.args + QStringList{dir.filePath(QString::fromUtf8(f.name))});
        if (!error.isEmpty())
            return error;
    }
    const QString dv = dir.filePath(QStringLiteral("dolbyvision.mp4"));
    if (!AddDolbyVisionBox(dir.filePath(QStringLiteral("hdr10.mp4")), dv))
        return QStringLiteral("cannot add a Dolby Vision box");
    // ffmpeg carries the configuration over into Matroska's block addition mapping.
    return Ffmpeg({"-i", dv, "-c", "copy", dir.filePath(QStringLiteral("dolbyvision.mkv"))});
}

QJsonObject Probe(const QString &path)
{
    QProcess p;
    p.start(QStringLiteral("ffprobe"),
            {"-v", "error", "-of", "json", "-show_streams", "-show_format", path});
    p.waitForFinished(60000);
    return QJsonDocument::fromJson(p.readAllStandardOutput()).object();
}

bool AddDolbyVisionBox(const QString &source, const QString &target)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    // moov/trak/mdia/minf/stbl/stsd/hvc1, each box's start kept to grow it.
    std::vector<qsizetype> chain;
    qsizetype from = 0;
    qsizetype to = bytes.size();
    // Each turn narrows [from, to) to the inside of the box just found. Find takes the first
    // match, so the video must be the first track.
    for (const char *type : {"moov", "trak", "mdia", "minf", "stbl", "stsd", "hvc1"})
    {
        const Box box = Find(bytes, from, to, type);
        if (box.at < 0)
            return false;
        chain.push_back(box.at);
        // Children follow the 8-byte header, but in stsd 4 bytes of version and flags and a 4-byte
        // entry count come first: 8 + 8 = 16.
        from = box.at + (qstrcmp(type, "stsd") == 0 ? 16 : 8);
        to = box.at + box.size;
    }
    // dvcC: version 1.0, profile 8, level 4, RPU, EL and BL present, then zeros.
    QByteArray dvcc(32, '\0');
    qToBigEndian<quint32>(32, dvcc.data());
    dvcc.replace(4, 4, "dvcC");
    dvcc[8] = 1;
    dvcc[9] = 0;
    // 7 bits of profile, 6 of level and 3 flags share two bytes: 8 << 1 = 0x10 leaves the level's
    // top bit 0, and 4 << 3 | 7 = 0x27 holds its other five bits and the flags.
    dvcc[10] = char(8 << 1);
    dvcc[11] = char(4 << 3 | 0x7);
    // `to` is now the end of hvc1, so the new box becomes its last child.
    bytes.insert(to, dvcc);
    // Every enclosing box grows by the same 32 bytes, so an hvc1 of 200 becomes 232. The kept
    // starts still hold, as they all lie before the insertion.
    for (const qsizetype at : chain)
        qToBigEndian<quint32>(qFromBigEndian<quint32>(bytes.constData() + at) + 32,
                              bytes.data() + at);
    QFile out(target);
    // write may only fill the buffer; flush brings out an error such as a full disk.
    return out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size() && out.flush();
}
} // namespace StreamFilms
