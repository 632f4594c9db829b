#include "VideoOracle.h"

#include <QDir>
#include <QProcess>
#include <cmath>

namespace VideoOracle
{

QString AviPath(const QString &name)
{
    return QDir(QString::fromUtf8(TVK_AVI_DIR)).filePath(name);
}

static QByteArray Run(const QString &program, const QStringList &args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput();
}

QImage FfmpegFrame(const QString &path, int64_t n, int width, int height)
{
    const QByteArray raw =
        Run(QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", path, "-vf",
                                       QStringLiteral("select=eq(n\\,%1)").arg(n), "-frames:v", "1",
                                       "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    if (raw.size() != qsizetype(width) * height * 3)
        return {};
    QImage image(width, height, QImage::Format_RGB888);
    for (int y = 0; y < height; ++y)
        memcpy(image.scanLine(y), raw.constData() + qsizetype(y) * width * 3, size_t(width) * 3);
    return image;
}

std::vector<QImage> FfmpegFrames(const QString &path, const std::vector<int64_t> &ns, int width,
                                 int height)
{
    QStringList terms;
    for (const int64_t n : ns)
        terms << QStringLiteral("eq(n\\,%1)").arg(n);
    const QByteArray raw = Run(QStringLiteral("ffmpeg"),
                               {"-nostdin", "-v", "error", "-i", path, "-vf",
                                QStringLiteral("select=%1").arg(terms.join(u'+')), "-vsync",
                                "passthrough", "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    const qsizetype frameBytes = qsizetype(width) * height * 3;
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
    for (const QByteArray &line : out.split('\n'))
        if (!line.trimmed().isEmpty())
            flags.push_back(line.contains('K'));
    return flags;
}

double Psnr(const QImage &a, const QImage &b)
{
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
    const double mse = sum / (double(a.width()) * a.height() * 3);
    return 10 * std::log10(255.0 * 255.0 / mse);
}

} // namespace VideoOracle
