/*
 * Reports what the AVI reader finds in a list of files, as text or as one JSON array. Each file is
 * inspected into a report holding its texts, reader values and info items, and the report is then
 * rendered in the chosen form. Values are prepared in both forms at once, so the two outputs share
 * the same field lists and order. A file that cannot be read sets the exit status to 1, but the
 * remaining files are still inspected.
 */
#include "cli/InfoVerb.h"

#include "cli/Cli.h"
#include "cli/JsonText.h"
#include "media/CodecNames.h"
#include "media/TechnicalTexts.h"
#include "media/clsAVIInfo.h"
#include "platform/FileName.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace
{
// A value as JSON and as plain text (control characters escaped as in JSON).
struct Value
{
    QString json;
    QString text;
};
using Fields = std::vector<std::pair<QString, Value>>;

struct FileReport
{
    // When ok is false, texts and info keep their defaults, while reader is still filled from
    // whatever the reader object holds.
    QString file;
    bool ok = false;
    QString error;
    TechnicalTexts texts;
    Fields reader;
    QList<AviInfoItem> info;
};

QString Escaped(const QString &text)
{
    QString out;
    for (const QChar c : text)
        out += c.unicode() < 0x20 ? QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0'))
                                  : QString(c);
    return out;
}

Value Str(const QString &text)
{
    return {JsonString(text), Escaped(text)};
}

template <typename T> Value Num(T number)
{
    const QString json = JsonNumber(number);
    return {json, json};
}

Value Bool(bool value)
{
    return {JsonBool(value), JsonBool(value)};
}

Fields TextFields(const TechnicalTexts &t)
{
    // These names become the JSON keys and the labels of the text report, in this order.
    return {{QStringLiteral("Time"), Str(t.m_sTime)},
            {QStringLiteral("TimeMS"), Str(t.m_sTimeMS)},
            {QStringLiteral("FPS"), Str(t.m_sFPS)},
            {QStringLiteral("FileLen"), Str(t.m_sFileLen)},
            {QStringLiteral("AudioFormat"), Str(t.m_sAudioFormat)},
            {QStringLiteral("Video"), Str(t.g_sVideo)},
            {QStringLiteral("Resolution"), Str(t.m_sResolution)}};
}

// Streams as a JSON array and as a plain list ("aac 2 eng, ac3 6").
Value Tracks(const QList<StreamTrack> &tracks, bool audio)
{
    // Both forms are built in one pass. Channels belong to audio only, so subtitle tracks leave
    // them out of either form.
    QStringList json;
    QStringList text;
    for (const StreamTrack &t : tracks)
    {
        JsonObject o;
        o.Add(QStringLiteral("Codec"), JsonString(t.Codec));
        if (audio)
            o.Add(QStringLiteral("Channels"), JsonNumber(qint64(t.Channels)));
        o.Add(QStringLiteral("Language"), JsonString(t.Language));
        // The indents follow the nesting of the report: the file object is at 2, its "reader"
        // object at 4, this array at 6 and its elements at 8. Changing one means changing the
        // others.
        json << o.Text(8);
        QStringList parts{t.Codec};
        if (audio)
            parts << QString::number(t.Channels);
        // The text form drops an empty language, where the JSON keeps the key with an empty
        // string.
        if (!t.Language.isEmpty())
            parts << t.Language;
        text << Escaped(parts.join(u' '));
    }
    return {JsonArray(json, 6), text.join(QStringLiteral(", "))};
}

// The reader's values; a file read through libavformat has no AVI layout
// (bit depth, offsets, padding) but names its container and says whether
// its frame count was made from the length and the rate.
Fields ReaderFields(const clsAVIInfo &r)
{
    // An empty container name is the mark of a file read as AVI; it decides which of the optional
    // fields below appear.
    const bool avi = r.Container().isEmpty();
    Fields f;
    if (!avi)
        f.push_back({QStringLiteral("Container"), Str(r.Container())});
    f.push_back({QStringLiteral("Width"), Num(r.Width())});
    f.push_back({QStringLiteral("Height"), Num(r.Height())});
    if (avi)
        f.push_back({QStringLiteral("BitDepth"), Num(qint64(r.BitDepth()))});
    f.insert(f.end(), {{QStringLiteral("Channels"), Str(r.Channels())},
                       {QStringLiteral("SamplesPerSec"), Num(r.SamplesPerSec())},
                       {QStringLiteral("FrameRate"), Num(r.FrameRate())},
                       {QStringLiteral("AllAudio"), Str(r.AllAudio())},
                       {QStringLiteral("PlayLength"), Num(r.PlayLength())},
                       {QStringLiteral("numFrames"), Num(r.numFrames())}});
    if (!avi)
        f.push_back({QStringLiteral("FramesDerived"), Bool(r.FramesDerived())});
    f.insert(f.end(), {{QStringLiteral("NumStreams"), Num(r.NumStreams())},
                       {QStringLiteral("HasVideo"), Bool(r.HasVideo())},
                       {QStringLiteral("HasAudio"), Bool(r.HasAudio())},
                       {QStringLiteral("VideoCodec"), Str(r.VideoCodec())},
                       {QStringLiteral("VideoCodec2"), Str(r.VideoCodec2())},
                       {QStringLiteral("AudioCodec"), Str(r.AudioCodec())},
                       {QStringLiteral("AudioFormat"), Str(r.AudioFormat())},
                       {QStringLiteral("KBytePerSec"), Num(r.KBytePerSec())},
                       {QStringLiteral("FileSize"), Num(r.FileSize())}});
    if (avi)
        f.insert(f.end(), {{QStringLiteral("IndexOffset"), Num(r.IndexOffset())},
                           {QStringLiteral("MovieOffset"), Num(r.MovieOffset())},
                           {QStringLiteral("PadBytes"), Num(r.PadBytes())}});
    f.push_back({QStringLiteral("HdrType"), Str(r.HdrType())});
    f.push_back({QStringLiteral("AudioStreams"), Tracks(r.AudioStreams(), true)});
    f.push_back({QStringLiteral("SubtitleStreams"), Tracks(r.SubtitleStreams(), false)});
    return f;
}

FileReport Inspect(const QString &file)
{
    FileReport report;
    report.file = file;
    clsAVIInfo reader;
    // Connected before ReadFile so that errors raised during the read are caught. A later error
    // replaces an earlier one. The lambda refers to the local report, which is declared before the
    // reader and so outlives it.
    QObject::connect(&reader, &clsAVIInfo::ReadError,
                     [&report](const QString &text) { report.error = text; });
    report.ok = reader.ReadFile(file);
    if (report.ok)
    {
        // A read can report an error and still succeed; that text is dropped so that a good report
        // carries none.
        report.error.clear();
        report.texts = MakeTechnicalTexts(reader);
        report.info = reader.InfoItems();
    }
    else if (report.error.isEmpty())
    {
        // Covers a failed read that gave no reason, so a failure always has a text to show.
        report.error = QStringLiteral("not an AVI file");
    }
    report.reader = ReaderFields(reader);
    return report;
}

QString ObjectOf(const Fields &fields, int indent)
{
    // The values are already JSON, nested arrays included, so they are added without quoting.
    JsonObject o;
    for (const auto &[name, value] : fields)
        o.Add(name, value.json);
    return o.Text(indent);
}

QString JsonReport(const FileReport &r)
{
    QStringList items;
    for (const AviInfoItem &item : r.info)
    {
        // The id is given both as a number and as its four-character code.
        items << JsonObject()
                     .Add(QStringLiteral("id"), JsonNumber(qint64(item.id)))
                     .Add(QStringLiteral("fourcc"), JsonString(clsAVIInfo::LongToFourCC(item.id)))
                     .Add(QStringLiteral("name"), JsonString(GetInfoName(item.id)))
                     .Add(QStringLiteral("text"), JsonString(item.text))
                     .Text(6);
    }
    // The key set is the same for good and failed files, so a consumer can tell them apart by "ok"
    // alone.
    return JsonObject()
        .Add(QStringLiteral("file"), JsonString(r.file))
        .Add(QStringLiteral("ok"), JsonBool(r.ok))
        .Add(QStringLiteral("error"), JsonString(r.ok ? QString() : r.error))
        .Add(QStringLiteral("texts"), ObjectOf(TextFields(r.texts), 4))
        .Add(QStringLiteral("reader"), ObjectOf(r.reader, 4))
        .Add(QStringLiteral("info"), JsonArray(items, 4))
        .Text(2);
}

QString TextReport(const FileReport &r)
{
    QString out;
    for (const auto &[name, value] : TextFields(r.texts))
        out += QStringLiteral("  ") + name + QStringLiteral(": ") + value.text + u'\n';
    for (const auto &[name, value] : r.reader)
        out += QStringLiteral("  ") + name + QStringLiteral(": ") + value.text + u'\n';
    for (const AviInfoItem &item : r.info)
    {
        // The code comes from the id's bytes and may hold control characters, hence the escaping.
        out += QStringLiteral("  ") + Escaped(clsAVIInfo::LongToFourCC(item.id)) +
               QStringLiteral(" (") + GetInfoName(item.id) + QStringLiteral("): ") +
               Escaped(item.text) + u'\n';
    }
    return out;
}
} // namespace

int RunInfo(const QStringList &args, QByteArray &out, QByteArray &err)
{
    bool json = false;
    bool options = true;
    QStringList files;
    for (const QString &a : args)
    {
        // After "--" everything is a file name, so "tvk info -- --json" inspects a file called
        // "--json". Other words starting with a dash are taken as files even before it.
        if (options && a == QStringLiteral("--json"))
            json = true;
        else if (options && a == QStringLiteral("--"))
            options = false;
        else
            files << a;
    }
    if (files.isEmpty())
    {
        err += "usage: tvk info [--json] FILE...\n";
        return 2;
    }
    int status = 0;
    QStringList reports;
    QByteArrayList texts;
    for (const QString &file : files)
    {
        const FileReport r = Inspect(file);
        if (!r.ok)
        {
            // The name as the system's bytes, as it was given.
            err += FileNameBytes(file) + (QStringLiteral(": ") + r.error + u'\n').toUtf8();
            status = 1;
        }
        // A failed file still gets its JSON object, besides the line in err; the text output
        // leaves it out.
        if (json)
            reports << JsonReport(r);
        else if (r.ok)
            texts << FileNameBytes(file) + '\n' + TextReport(r).toUtf8();
    }
    // One array is written even for a single file, and also when all files failed.
    if (json)
        out += (JsonArray(reports, 0) + u'\n').toUtf8();
    else
        out += texts.join('\n');
    return status;
}

int RunInfo(int argc, char **argv)
{
    QByteArray out;
    QByteArray err;
    const int status = RunInfo(VerbArguments(argc, argv), out, err);
    std::fwrite(out.constData(), 1, static_cast<size_t>(out.size()), stdout);
    std::fwrite(err.constData(), 1, static_cast<size_t>(err.size()), stderr);
    return status;
}
