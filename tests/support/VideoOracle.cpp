/*
 * Runs ffmpeg and ffprobe as child processes and turns what they print into images, key flags and
 * frame numbers that tests can compare with another decoder's results. Most functions go through
 * Run, which hands back the standard output; the concealment reader starts ffmpeg itself because
 * it needs the log on standard error. DamageFilm joins the pieces: it lists the packets with
 * ffprobe, overwrites part of two of them, writes the copy and then asks ffmpeg which frames it
 * concealed. A failed run comes back as an empty value, so callers have to check for that.
 */
#include "VideoOracle.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <cmath>
#include <random>

namespace VideoOracle
{

QString AviPath(const QString &name)
{
    // The folder is the macro TVK_AVI_DIR, read as UTF-8; QDir::filePath returns an absolute name
    // unchanged.
    return QDir(QString::fromUtf8(TVK_AVI_DIR)).filePath(name);
}

static QByteArray Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    // waitForFinished is false when the program could not start as well as after 60 s, so both end
    // up as an empty array, like a non-zero exit code.
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

QImage FfmpegFrame(const QString &path, int64_t n, int width, int height)
{
    // The comma inside eq() is escaped because ffmpeg would otherwise read it as the separator
    // between two filters. The final "-" sends the raw pixels to standard output.
    const QByteArray raw =
        Run(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", path, "-vf",
                                       QStringLiteral("select=eq(n\\,%1)").arg(n), "-frames:v", "1",
                                       "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    // rgb24 is packed at 3 bytes a pixel, so a 320 x 240 frame has 230400 bytes. A frame number
    // past the end or a wrong size gives a null image here.
    if (raw.size() != qsizetype(width) * height * 3)
        return {};
    QImage image(width, height, QImage::Format_RGB888);
    // QImage pads its scan lines to a multiple of 4 bytes and the raw rows have no padding, so the
    // copy goes row by row: at width 322 a row is 966 bytes in `raw` but 968 in the image.
    for (int y = 0; y < height; ++y)
        memcpy(image.scanLine(y), raw.constData() + qsizetype(y) * width * 3, size_t(width) * 3);
    return image;
}

std::vector<QImage> FfmpegFrames(const QString &path, const std::vector<int64_t> &ns, int width,
                                 int height)
{
    // The sum works as an "or": frames 3 and 7 give select=eq(n\,3)+eq(n\,7), which is non-zero
    // for either.
    QStringList terms;
    for (const int64_t n : ns)
        terms << QStringLiteral("eq(n\\,%1)").arg(n);
    // Passthrough stops ffmpeg from repeating frames to fill the time gaps between the selected
    // ones, which would upset the size check below.
    const QByteArray raw = Run(QStringLiteral("ffmpeg"),
                               {"-nostdin", "-v", "error", "-i", path, "-vf",
                                QStringLiteral("select=%1").arg(terms.join(u'+')), "-vsync",
                                "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    const qsizetype frameBytes = qsizetype(width) * height * 3;
    // The frames arrive in film order, so picture i belongs to ns[i] just when `ns` ascends. A
    // repeated number selects its frame once, which makes the output too short and the result
    // empty.
    if (ns.empty() || raw.size() != frameBytes * qsizetype(ns.size()))
        return {};
    std::vector<QImage> frames;
    for (size_t i = 0; i < ns.size(); ++i)
    {
        QImage image(width, height, QImage::Format_RGB888);
        const char *at = raw.constData() + frameBytes * qsizetype(i);
        for (int y = 0; y < height; ++y)
            memcpy(image.scanLine(y), at + qsizetype(y) * width * 3, size_t(width) * 3);
        frames.push_back(image);
    }
    return frames;
}

std::vector<bool> FfprobeKeyFlags(const QString &path)
{
    const QByteArray out =
        Run(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "packet=flags", "-of", "csv=p=0", path});
    std::vector<bool> flags;
    // The newline after the last packet leaves an empty piece, which must not count as a packet.
    for (const QByteArray &line : out.split('\n'))
        if (!line.trimmed().isEmpty())
            flags.push_back(line.contains('K'));
    return flags;
}

std::vector<int64_t> FfmpegConcealedFrames(const QString &path)
{
    QProcess p;
    // The log level stays at its default here, since showinfo prints its frame lines at info level
    // and "-v error" would hide them.
    p.start(QStringLiteral("ffmpeg"), {"-nostdin", "-hide_banner", "-threads", "1", "-i", path,
                                       "-map", "0:v:0", "-vf", "showinfo", "-f", "null", "-"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    static const QRegularExpression shown(QStringLiteral("Parsed_showinfo.*\\] n:\\s*(\\d+)"));
    std::vector<int64_t> frames;
    // Set by a "concealing" line and taken by the next frame line. A log of concealing, n: 12, n:
    // 13 gives {12}, and several concealing lines before one frame still give one entry.
    bool concealed = false;
    for (const QString &line : QString::fromUtf8(p.readAllStandardError()).split(u'\n'))
    {
        if (line.contains(QLatin1String("concealing")))
            concealed = true;
        const QRegularExpressionMatch m = shown.match(line);
        if (m.hasMatch())
        {
            if (concealed)
                frames.push_back(m.captured(1).toLongLong());
            concealed = false;
        }
    }
    return frames;
}

QString MakeH264Matroska(const QString &target)
{
    QProcess p;
    // 4 s at 25 frames a second make 100 packets, well over the 10 that DamageFilm asks for. "-y"
    // replaces an earlier target without a question.
    p.start(QStringLiteral("ffmpeg"),
            {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i",
             "testsrc2=size=320x240:rate=25:duration=4", "-c:v", "libx264", "-preset", "veryfast",
             "-g", "25", "-bf", "0", "-pix_fmt", "yuv420p", target});
    return p.waitForFinished(60000) && p.exitCode() == 0 ? target : QString();
}

DamagedFilm DamageFilm(const QString &source, const QString &target, uint32_t seed)
{
    // `path` is set last, once the copy is written, so an empty path tells the caller of a failure
    // even if `garbled` already has entries.
    DamagedFilm film;
    const QByteArray listed =
        Run(QStringLiteral("ffprobe"), {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "packet=pos,size,flags", "-of", "compact=p=0", source});
    struct Packet
    {
        qint64 pos = -1;
        qint64 size = 0;
        bool key = false;
    };
    std::vector<Packet> packets;
    for (const QByteArray &line : listed.split('\n'))
    {
        Packet packet;
        for (const QByteArray &field : line.trimmed().split('|'))
        {
            const QByteArray value = field.mid(field.indexOf('=') + 1);
            if (field.startsWith("pos="))
                packet.pos = value.toLongLong();
            else if (field.startsWith("size="))
                packet.size = value.toLongLong();
            else if (field.startsWith("flags="))
                packet.key = value.contains('K');
        }
        // A packet's index in this list is used as its frame number below.
        if (packet.pos >= 0 && packet.size > 0)
            packets.push_back(packet);
    }
    QFile in(source);
    if (packets.size() < 10 || !in.open(QIODevice::ReadOnly))
        return film;
    QByteArray bytes = in.readAll();
    // With 100 packets and a key frame every 25, the search for `inner` starts at 30 and stays
    // there, and the one for `key` starts at 50 and stays there.
    size_t inner = packets.size() * 3 / 10;
    while (inner < packets.size() && packets[inner].key)
        ++inner;
    size_t key = packets.size() / 2;
    while (key < packets.size() && !packets[key].key)
        ++key;
    std::mt19937 random(seed);
    for (const size_t n : {inner, key})
    {
        // No suitable picture between the starting point and the end of the film.
        if (n >= packets.size())
            return film;
        const Packet &packet = packets[n];
        // For a packet of 300 bytes at 1000 this overwrites 1100 to 1199; its head and tail stay
        // whole. The same seed gives the same noise on each run.
        for (qint64 i = packet.pos + packet.size / 3; i < packet.pos + packet.size * 2 / 3; ++i)
            if (i < bytes.size())
                bytes[i] = char(random());
        film.garbled.push_back(int64_t(n));
    }
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
        return film;
    // Closing flushes the bytes to disk before ffmpeg reads the copy.
    out.close();
    film.path = target;
    film.reported = FfmpegConcealedFrames(target);
    return film;
}

double Psnr(const QImage &a, const QImage &b)
{
    // -1 cannot be a real result: the largest possible error, 255 in every byte, gives 0 dB.
    if (a.size() != b.size() || a.format() != QImage::Format_RGB888 || b.format() != a.format())
        return -1;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
    {
        const uchar *p = a.constScanLine(y);
        const uchar *q = b.constScanLine(y);
        for (int x = 0; x < a.width() * 3; ++x)
        {
            const double e = double(p[x]) - double(q[x]);
            sum += e * e;
        }
    }
    if (sum == 0)
        return 1000;
    // If every byte is off by 5, the mean square error is 25 and the result is about 34.2 dB.
    const double mse = sum / (double(a.width()) * a.height() * 3);
    return 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace VideoOracle
