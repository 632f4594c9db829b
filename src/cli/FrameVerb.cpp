/*
 * Saves one picture of a video from the command line. The arguments are first turned into a
 * request or a complaint; a complaint ends the run with the usage text and status 2. After that
 * the steps run in a fixed order, open the video, decode the frame, write the picture, and the
 * first one that fails prints its message and gives status 1.
 */
#include "cli/FrameVerb.h"

#include "cli/Cli.h"
#include "media/FrameDib.h"
#include "platform/VideoDecoder.h"

namespace
{

struct FrameRequest
{
    QString file;
    qint64 frame = -1;
    QString out;
    int quality = 80;
};

void Say(FILE *err, const QString &text)
{
    std::fprintf(err, "%s\n", text.toLocal8Bit().constData());
}

int Usage(FILE *err, const QString &why)
{
    Say(err, QStringLiteral("tvk frame: %1").arg(why));
    Say(err, QStringLiteral("usage: tvk frame FILE N OUT [--quality Q]"));
    return 2;
}

// Empty text when the arguments make a request, the complaint otherwise.
QString Parse(const QStringList &args, FrameRequest &r)
{
    QStringList positional;
    for (qsizetype i = 0; i < args.size(); ++i)
    {
        QString quality;
        if (args[i] == QLatin1String("--quality"))
        {
            // The increment both steps to the value and tests for the end: with "--quality" as the
            // last argument, i becomes args.size() and nothing is read past the list.
            if (++i == args.size())
                return QStringLiteral("--quality needs a value");
            quality = args[i];
        }
        else if (args[i].startsWith(QLatin1String("--quality=")))
            quality = args[i].mid(10);
        else
        {
            positional << args[i];
            // Skips the number check below, which is for a quality value in either spelling.
            continue;
        }
        bool ok = false;
        r.quality = quality.toInt(&ok);
        if (!ok || r.quality < 1 || r.quality > 100)
            return QStringLiteral("the quality must be a number from 1 to 100");
    }
    // A misspelt option counts as positional too, so it is caught here by the count or below as a
    // bad number.
    if (positional.size() != 3)
        return QStringLiteral("FILE, N and OUT are needed");
    bool ok = false;
    r.file = positional[0];
    r.frame = positional[1].toLongLong(&ok);
    r.out = positional[2];
    // "-1" and "abc" are both refused here: the first converts but is negative, the second leaves
    // ok false.
    if (!ok || r.frame < 0 || r.frame > INT32_MAX)
        return QStringLiteral("N must be a frame number from 0");
    return {};
}

} // namespace

int FrameVerb(const QStringList &args, FILE *err)
{
    FrameRequest r;
    const QString wrong = Parse(args, r);
    if (!wrong.isEmpty())
        return Usage(err, wrong);

    // One frame: slice threads, idle on most films (one slice a picture),
    // would only be started and waited for (three times the wall time on a
    // busy machine).
    VideoDecoder::Limits limits;
    limits.threads = 1;
    VideoDecoder decoder(limits);
    const Status opened = decoder.Open(r.file);
    if (!opened)
    {
        // The message field picks the wording, while the error field supplies the detail in
        // brackets.
        const QString what = opened.message == VideoDecoder::kCannotDecode
                                 ? QStringLiteral("cannot decode the video")
                                 : QStringLiteral("cannot open the video");
        Say(err, QStringLiteral("%1: %2 (%3)").arg(r.file, what, opened.error));
        return 1;
    }
    QImage frame;
    const Status decoded = decoder.Frame(r.frame, frame);
    if (!decoded)
    {
        Say(err, QStringLiteral("%1: frame %2 cannot be decoded (%3; the video has %4 frames)")
                     .arg(r.file)
                     .arg(r.frame)
                     .arg(decoded.error)
                     .arg(decoder.FrameCount()));
        return 1;
    }
    const Status saved = SaveFrameFile(DibFromImage(frame), r.out, r.quality);
    if (!saved)
    {
        Say(err, QStringLiteral("%1: cannot write the frame (%2)").arg(r.out, saved.error));
        return 1;
    }
    return 0;
}

int RunFrameVerb(int argc, char **argv)
{
    return FrameVerb(VerbArguments(argc, argv), stderr);
}
