/*
 * Checks the `info` verb in two ways: Info() calls RunInfo() inside the test process, and
 * Process() starts the built program, which adds the command line's own handling. Both give an
 * Outcome with the exit status and the two output streams, which the tests parse as JSON or search
 * as raw text. Expected values are known facts of the sample films, or come from clsAVIInfo,
 * VideoDecoder or ffprobe reading the same film. Exit status 0 goes with runs where the files were
 * read, 1 with runs where a file failed and 2 with wrong usage.
 */
#include "cli/InfoVerb.h"
#include "StatusValues.h"
#include "StreamFilms.h"
#include "TestSupport.h"
#include "cli/Cli.h"
#include "media/clsAVIInfo.h"
#include "platform/VideoDecoder.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace
{
// The name is decoded as UTF-8, which the Cyrillic sample needs. TVK_AVI_DIR has to be a string
// literal, since QStringLiteral works on literals only.
QString Avi(const char *name)
{
    return QDir(QStringLiteral(TVK_AVI_DIR)).filePath(QString::fromUtf8(name));
}

// The streams stay undecoded bytes, so that a test can look for raw NULs and written escapes.
struct Outcome
{
    int status = 0;
    QByteArray out;
    QByteArray err;
};

// `args` holds what follows the verb, not the word "info" itself; Process() needs the verb as its
// first argument.
Outcome Info(const QStringList &args)
{
    Outcome r;
    r.status = RunInfo(args, r.out, r.err);
    return r;
}

// A run longer than 30 seconds is recorded as a failure but does not end the function, so the
// Outcome then holds only what had arrived by that time.
Outcome Process(const QStringList &args)
{
    QProcess p;
    p.start(QStringLiteral(TVK_EXE), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// QJsonObject hands its keys out sorted, so the order of writing can be seen only in the text.
// This relies on JSON laid out with one key to a line, and on `start` being found in it.
QStringList Keys(const QByteArray &json, const QString &start)
{
    // Keys in the order they were written, from the raw text of one object.
    const qsizetype from = json.indexOf(start.toUtf8());
    // The part ends at the first closing brace, also when that belongs to a nested object. For the
    // outer object it therefore runs on into a nested one, and the caller keeps just the first
    // three keys.
    const qsizetype to = json.indexOf('}', from);
    QStringList keys;
    const QString part = QString::fromUtf8(json.mid(from, to - from));
    // mid(1) drops the line that holds `start`, or a start such as "texts" would be listed as a
    // key of its own object.
    for (const QString &line : part.split(u'\n').mid(1))
    {
        const QString t = line.trimmed();
        // For a line `"Time": "00:00:04",` the second quote is at index 5, so mid(1, 4) gives
        // Time. Lines that begin with a bracket are passed over.
        if (t.startsWith(u'"'))
            keys << t.mid(1, t.indexOf(u'"', 1) - 1);
    }
    return keys;
}
} // namespace

TEST(InfoVerb, JsonHoldsTextsReaderValuesAndInfoItems)
{
    const QString file = Avi("msmpeg4_2audio.avi");
    const Outcome r = Info({QStringLiteral("--json"), file});
    EXPECT_EQ(r.status, 0);
    EXPECT_TRUE(r.err.isEmpty());
    QJsonParseError error;
    const QJsonArray files = QJsonDocument::fromJson(r.out, &error).array();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << r.out.toStdString();
    ASSERT_EQ(files.size(), 1);
    const QJsonObject o = files[0].toObject();
    EXPECT_EQ(o[QStringLiteral("file")].toString(), file);
    EXPECT_TRUE(o[QStringLiteral("ok")].toBool());
    EXPECT_EQ(o[QStringLiteral("error")].toString(), QString());

    // A second, direct read of the same film supplies the values that are not written here as
    // constants, so the JSON is held to what the reader itself reports.
    clsAVIInfo reader;
    ASSERT_TRUE(reader.ReadFile(file));
    const QJsonObject texts = o[QStringLiteral("texts")].toObject();
    EXPECT_EQ(texts[QStringLiteral("Video")].toString(),
              QStringLiteral("DIV3 - DivX ;-) MPEG-4 Low-Motion (DIV3)"));
    EXPECT_EQ(texts[QStringLiteral("AudioFormat")].toString(), reader.AllAudio());
    EXPECT_EQ(texts[QStringLiteral("Resolution")].toString(), QStringLiteral("320 x 240"));
    // Integer division cuts the size down to whole units of 1024 bytes: 2047 bytes would give 1,
    // not 2.
    EXPECT_EQ(texts[QStringLiteral("FileLen")].toString(),
              QString::number(QFile(file).size() / 1024));
    const QJsonObject values = o[QStringLiteral("reader")].toObject();
    EXPECT_EQ(values[QStringLiteral("numFrames")].toInteger(), reader.numFrames());
    EXPECT_EQ(values[QStringLiteral("FrameRate")].toDouble(), 25.0);
    EXPECT_EQ(values[QStringLiteral("HasAudio")].toBool(), true);
    EXPECT_EQ(values[QStringLiteral("NumStreams")].toInteger(), 3);
    EXPECT_EQ(values[QStringLiteral("IndexOffset")].toInteger(), reader.IndexOffset());
    // Four characters are expected, code 1 and then three NULs, so the NULs have to survive both
    // the escaping and the parsing.
    EXPECT_EQ(values[QStringLiteral("AudioCodec")].toString(),
              QStringLiteral("\1") + QString(3, QChar(0)));

    const QJsonArray info = o[QStringLiteral("info")].toArray();
    ASSERT_EQ(info.size(), 2);
    const QJsonObject title = info[0].toObject();
    EXPECT_EQ(title[QStringLiteral("fourcc")].toString(), QStringLiteral("INAM"));
    EXPECT_EQ(title[QStringLiteral("id")].toInteger(), 0x4D414E49);
    EXPECT_EQ(title[QStringLiteral("name")].toString(), QStringLiteral("Name/Title"));
    EXPECT_EQ(title[QStringLiteral("text")].toString(), QStringLiteral("Test Title"));
}

TEST(InfoVerb, JsonKeysInTheirOrderAndNulAsEscape)
{
    // Here the option follows the file name, while the other tests put it first; both orders have
    // to work.
    const Outcome r = Info({Avi("rawvideo.avi"), QStringLiteral("--json")});
    EXPECT_EQ(r.status, 0);
    // The search text pins the layout as well: a bracket, a new line, two spaces and a brace. A
    // change of indentation breaks this lookup even if the keys are right.
    EXPECT_EQ(Keys(r.out, QStringLiteral("[\n  {")).mid(0, 3),
              (QStringList{"file", "ok", "error"}));
    EXPECT_EQ(
        Keys(r.out, QStringLiteral("\"texts\"")),
        (QStringList{"Time", "TimeMS", "FPS", "FileLen", "AudioFormat", "Video", "Resolution"}));
    EXPECT_EQ(Keys(r.out, QStringLiteral("\"reader\"")),
              (QStringList{"Width",         "Height",      "BitDepth",     "Channels",
                           "SamplesPerSec", "FrameRate",   "AllAudio",     "PlayLength",
                           "numFrames",     "NumStreams",  "HasVideo",     "HasAudio",
                           "VideoCodec",    "VideoCodec2", "AudioCodec",   "AudioFormat",
                           "KBytePerSec",   "FileSize",    "IndexOffset",  "MovieOffset",
                           "PadBytes",      "HdrType",     "AudioStreams", "SubtitleStreams"}));
    // In a raw string literal the backslashes are kept, so this looks for the written escapes. The
    // next check makes sure that no NUL byte reached the output unescaped.
    EXPECT_TRUE(r.out.contains(R"("VideoCodec": "\u0000\u0000\u0000\u0000")"));
    EXPECT_FALSE(r.out.contains('\0'));
}

TEST(InfoVerb, JsonHasStreamDetails)
{
    QTemporaryDir dir;
    // MakeAll() answers with an error text, which is empty when the films were made; comparing it
    // with an empty string prints that text on failure.
    ASSERT_EQ(StreamFilms::MakeAll(dir.path()), QString());
    const QString mkv = QDir(dir.path()).filePath(QStringLiteral("hevc_langs.mkv"));
    const QString hdr = QDir(dir.path()).filePath(QStringLiteral("hlg.mp4"));
    // The results are looked up by position below, so the array has to follow the order of the
    // arguments: mkv, mp4, avi.
    const Outcome r = Info({QStringLiteral("--json"), mkv, hdr, Avi("mpeg4_mp3.avi")});
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonArray files = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(files.size(), 3);
    const QJsonObject langs = files[0][QStringLiteral("reader")].toObject();
    EXPECT_EQ(langs[QStringLiteral("HdrType")].toString(), QString());
    const QJsonArray audio = langs[QStringLiteral("AudioStreams")].toArray();
    ASSERT_EQ(audio.size(), 2);
    EXPECT_EQ(audio[0][QStringLiteral("Codec")].toString(), QStringLiteral("aac"));
    // isDouble() is true for any JSON number, whole ones too, so this tells the number 6 from a
    // string "6".
    EXPECT_TRUE(audio[1][QStringLiteral("Channels")].isDouble());
    EXPECT_EQ(audio[1][QStringLiteral("Channels")].toInt(), 6);
    EXPECT_EQ(audio[0][QStringLiteral("Language")].toString(), QStringLiteral("rus"));
    EXPECT_EQ(audio[1][QStringLiteral("Language")].toString(), QStringLiteral("eng"));
    const QJsonArray subtitles = langs[QStringLiteral("SubtitleStreams")].toArray();
    ASSERT_EQ(subtitles.size(), 1);
    // keys() is sorted and complete, so this also shows that a subtitle has no Channels key.
    EXPECT_EQ(subtitles[0].toObject().keys(), (QStringList{"Codec", "Language"}));
    EXPECT_EQ(subtitles[0][QStringLiteral("Language")].toString(), QStringLiteral("fre"));
    EXPECT_EQ(files[1][QStringLiteral("reader")][QStringLiteral("HdrType")].toString(),
              QStringLiteral("hlg"));
    const QJsonObject avi = files[2][QStringLiteral("reader")].toObject();
    const QJsonArray mp3 = avi[QStringLiteral("AudioStreams")].toArray();
    ASSERT_EQ(mp3.size(), 1);
    EXPECT_EQ(mp3[0][QStringLiteral("Codec")].toString(), QStringLiteral("mp3"));
    EXPECT_EQ(mp3[0][QStringLiteral("Channels")].toInt(), 2);
    // toString() gives an empty string for a missing key as well, so this accepts both an empty
    // Language and none.
    EXPECT_EQ(mp3[0][QStringLiteral("Language")].toString(), QString());
    EXPECT_EQ(avi[QStringLiteral("SubtitleStreams")].toArray().size(), 0);
}

// A good film stands between two bad ones, to show that a failure does not stop the run. Each file
// keeps its place in the JSON, and one failure is enough for exit status 1.
TEST(InfoVerb, FailedFilesGoToStandardError)
{
    const QString text = TestPath(QStringLiteral("notes.avi"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just some text, long enough to hold the header codes of a real file");
    // Closing flushes the buffered text, so the bytes are in the file before the verb opens it.
    f.close();
    const QString missing = TestPath(QStringLiteral("missing.avi"));
    const Outcome r = Info({QStringLiteral("--json"), text, Avi("mjpeg.avi"), missing});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(QString::fromUtf8(r.err), text + QStringLiteral(": Incorrect AVI header\n") +
                                            missing + QStringLiteral(": not an AVI file\n"));
    const QJsonArray files = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(files.size(), 3);
    EXPECT_FALSE(files[0][QStringLiteral("ok")].toBool());
    EXPECT_EQ(files[0][QStringLiteral("error")].toString(), QStringLiteral("Incorrect AVI header"));
    // toInteger() falls back to 0, so this holds whether numFrames is written as 0 or left out for
    // a failed file.
    EXPECT_EQ(files[0][QStringLiteral("reader")][QStringLiteral("numFrames")].toInteger(), 0);
    EXPECT_TRUE(files[1][QStringLiteral("ok")].toBool());
    EXPECT_EQ(files[2][QStringLiteral("error")].toString(), QStringLiteral("not an AVI file"));
}

// The text form puts the file name on a line of its own and under it indented "key: value" lines,
// so whole lines are compared, indentation included.
TEST(InfoVerb, TextOutput)
{
    const Outcome r = Info({Avi("mpeg4_mp3.avi"), Avi("rawvideo.avi")});
    EXPECT_EQ(r.status, 0);
    const QStringList lines = QString::fromUtf8(r.out).split(u'\n');
    EXPECT_EQ(lines[0], Avi("mpeg4_mp3.avi"));
    EXPECT_TRUE(lines.contains(QStringLiteral("  Video: XVID - XviD open source MPEG-4 (XVID)")));
    EXPECT_TRUE(
        lines.contains(QStringLiteral("  AudioFormat: 44100 Stereo MPEG Layer-3 (~128kbps)")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  numFrames: 101")));
    // The space after the colon belongs to the expected line: an empty value still gets its key
    // and separator.
    EXPECT_TRUE(lines.contains(QStringLiteral("  HdrType: ")));
    // A stream is written as codec and channel count; this one has no language, and nothing trails
    // the 2.
    EXPECT_TRUE(lines.contains(QStringLiteral("  AudioStreams: mp3 2")));
    EXPECT_TRUE(lines.contains(QStringLiteral("  SubtitleStreams: ")));
    // Each doubled backslash here is one in the output, so the text form escapes NULs just as the
    // JSON does.
    EXPECT_TRUE(lines.contains(QStringLiteral("  VideoCodec: \\u0000\\u0000\\u0000\\u0000")));
    EXPECT_TRUE(lines.contains(Avi("rawvideo.avi")));
    // Only the start is compared, because a Lavf tag goes on with the version of the library that
    // wrote the film.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &l) {
        return l.startsWith(QStringLiteral("  ISFT (Software): Lavf"));
    }));
}

TEST(InfoVerb, Usage)
{
    // Without a file name the run counts as wrong usage. Even with --json nothing goes to standard
    // output, so a caller gets no empty array to mistake for a result.
    for (const QStringList &args : {QStringList{}, QStringList{QStringLiteral("--json")}})
    {
        const Outcome r = Info(args);
        EXPECT_EQ(r.status, 2);
        EXPECT_TRUE(r.err.startsWith("usage: tvk info"));
        EXPECT_TRUE(r.out.isEmpty());
    }
    // After "--" a name that looks like an option is a file.
    const Outcome r = Info({QStringLiteral("--"), QStringLiteral("--json")});
    // Status 1 rather than 2 shows that the name got as far as being opened as a film.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, QByteArray("--json: not an AVI file\n"));
}

TEST(InfoVerb, RunsAsTheProgramWithACyrillicName)
{
    // Starting the program covers what Info() leaves out: finding the verb and decoding a
    // non-ASCII name from the command line.
    const Outcome ok =
        Process({QStringLiteral("info"), QStringLiteral("--json"), Avi("фильм.avi")});
    EXPECT_EQ(ok.status, 0) << ok.err.toStdString();
    const QJsonArray files = QJsonDocument::fromJson(ok.out).array();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0][QStringLiteral("file")].toString(), Avi("фильм.avi"));
    EXPECT_EQ(files[0][QStringLiteral("texts")][QStringLiteral("Video")].toString(),
              QStringLiteral("MJPG - Motion JPEG (MJPG)"));

    // The program's own binary serves as a file that surely exists and is no AVI, so the message
    // is about the header. Without --json a failed file leaves standard output empty.
    const Outcome bad = Process({QStringLiteral("info"), QStringLiteral(TVK_EXE)});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(QString::fromUtf8(bad.err),
              QStringLiteral(TVK_EXE) + QStringLiteral(": Incorrect AVI header\n"));
    EXPECT_TRUE(bad.out.isEmpty());
}

// Reading headers needs no video library: `tvk info` starts without loading
// FFmpeg (and its hundred dependencies), `tvk frame` loads it when it opens the video.
TEST(InfoVerb, StartsWithoutTheVideoLibraries)
{
    // With LD_DEBUG=files the glibc loader reports on standard error each library it opens, so
    // that stream is the trace to search. The variable is added to a copy of the present
    // environment, as the program may need the rest of it.
    const auto loaded = [](const QStringList &args) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TVK_EXE), args);
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << args.join(u' ').toStdString();
        return p.readAllStandardError();
    };
    // The Qt check comes first because the two negative checks would also pass on an empty trace.
    const QByteArray info = loaded({QStringLiteral("info"), Avi("mjpeg.avi")});
    EXPECT_TRUE(info.contains("file=libQt6Core.so")); // the trace works
    EXPECT_FALSE(info.contains("file=libavformat.so"));
    EXPECT_FALSE(info.contains("file=libavcodec.so"));
    // The counterpart: the same trace does name libavcodec once a video is opened, so its absence
    // above means something.
    const QByteArray frame =
        loaded({QStringLiteral("frame"), Avi("mjpeg.avi"), QStringLiteral("3"), TestPath("f.bmp")});
    EXPECT_TRUE(frame.contains("file=libavcodec.so"));
}

TEST(InfoVerb, FileNamesThatAreNotUtf8AreReadAsTheirBytes)
{
    // "фильм" in windows-1251, as discs written on older systems name films.
    const QByteArray folder = QFile::encodeName(TestHome());
    // These bytes are not valid UTF-8. The last hex escape ends at the dot; a hex digit right
    // after it would be taken into the escape.
    const QByteArray name = folder + "/\xF4\xE8\xEB\xFC\xEC.avi";
    ASSERT_TRUE(QFile::copy(Avi("mjpeg.avi"), TestPath(QStringLiteral("plain.avi"))));
    // The copy is made under a plain name and then renamed through the C call, which takes the
    // name as bytes, so no conversion from QString can alter it.
    ASSERT_EQ(::rename(QFile::encodeName(TestPath(QStringLiteral("plain.avi"))).constData(),
                       name.constData()),
              0);
    char verb[] = "info";
    QByteArray file = name;
    // The array is shaped like the one main() receives, with the verb at index 0 and a closing
    // null that the count of 2 leaves out. `file` is a QByteArray of its own because argv needs
    // writable characters.
    char *argv[] = {verb, file.data(), nullptr};
    const QStringList args = VerbArguments(2, argv);
    QByteArray out;
    QByteArray err;
    EXPECT_EQ(RunInfo(args, out, err), 0) << err.toStdString();
    EXPECT_TRUE(out.contains("Resolution: 320 x 240")) << out.toStdString();

    VideoDecoder decoder;
    // args[0] is the film, as the verb is not among the returned arguments. The same string must
    // open in the decoder too, which goes to the file by another way than the header reader.
    const Status opened = decoder.Open(args[0]);
    EXPECT_TRUE(opened.IsOk()) << opened.error.toStdString();
    EXPECT_FALSE(DecodedFrame(decoder, 0).isNull());
}

// Every container is read; the JSON keeps its keys and `reader` holds the
// values such a container has.
TEST(InfoVerb, ReadsEveryContainer)
{
    const QDir folder(QString::fromUtf8(TVK_CONTAINER_DIR));
    QStringList films;
    for (const QString &name : folder.entryList(QDir::Files))
        films << folder.filePath(name);
    // A wrong or empty folder would make the loop below pass without checking a film, so a minimum
    // count is asked for first.
    ASSERT_GE(films.size(), 13);
    const Outcome r =
        Process(QStringList{QStringLiteral("info"), QStringLiteral("--json")} + films);
    EXPECT_EQ(r.status, 0) << r.err.toStdString();
    const QJsonArray files = QJsonDocument::fromJson(r.out).array();
    ASSERT_EQ(files.size(), films.size());
    for (const QJsonValue &file : files)
    {
        const QJsonObject o = file.toObject();
        SCOPED_TRACE(o[QStringLiteral("file")].toString().toStdString());
        // keys() sorts, so this checks which keys there are and not their order; the raw text test
        // does that for AVI.
        EXPECT_EQ(o.keys(), (QStringList{"error", "file", "info", "ok", "reader", "texts"}));
        EXPECT_TRUE(o[QStringLiteral("ok")].toBool());
        const QJsonObject texts = o[QStringLiteral("texts")].toObject();
        EXPECT_EQ(texts[QStringLiteral("Resolution")].toString(), QStringLiteral("320 x 240"));
        EXPECT_EQ(texts[QStringLiteral("FPS")].toString(), QStringLiteral("25"));
        EXPECT_EQ(texts[QStringLiteral("Time")].toString(), QStringLiteral("00:00:04"));
        const QJsonObject reader = o[QStringLiteral("reader")].toObject();
        EXPECT_FALSE(reader[QStringLiteral("Container")].toString().isEmpty());
        // The AVI key list tested above has MovieOffset and neither Container nor FramesDerived;
        // for these films it is the other way round.
        EXPECT_FALSE(reader.contains(QStringLiteral("MovieOffset")));
        EXPECT_TRUE(reader.contains(QStringLiteral("FramesDerived")));
    }
}

// Matroska and MP4 headers are read without the video libraries; the other
// containers load them.
TEST(InfoVerb, MatroskaAndMp4StartWithoutTheVideoLibraries)
{
    // True when the loader's trace shows that libavformat was opened during the run, by the same
    // LD_DEBUG means as in the test above.
    const auto loads = [](const char *name) {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral(TVK_EXE),
                {QStringLiteral("info"), QString::fromUtf8(TVK_CONTAINER_DIR) + u'/' + name});
        EXPECT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), 0) << name;
        return p.readAllStandardError().contains("file=libavformat.so");
    };
    EXPECT_FALSE(loads("h264_aac.mkv"));
    EXPECT_FALSE(loads("h264_aac.mp4"));
    EXPECT_FALSE(loads("gst_mjpeg.mov"));
    // The case that must load the library shows that the three negative results are not just a
    // trace that failed to appear.
    EXPECT_TRUE(loads("h264_mp2.ts"));
}

// Matroska, FLV, Ogg, MPEG and ASF state no frame count, and their length is
// the longest stream's (the audio here outlasts the video): the count
// `tvk info` prints is the frame source's, the frames ffmpeg decodes.
TEST(InfoVerb, DerivedFrameCountsAreTheFrameSourcesCounts)
{
    const QString made = TestPath(QStringLiteral("two-seconds.mkv"));
    QProcess ffmpeg;
    // Two seconds at 25 pictures a second make 50 frames, with B-frames stored out of display
    // order. That number is not written into the test: ffprobe's count is used for this film as
    // for the others.
    ffmpeg.start(
        QStringLiteral("ffmpeg"),
        {"-nostdin", "-loglevel", "error",   "-y",
         "-f",       "lavfi",     "-i",      "testsrc2=size=320x240:rate=25:duration=2",
         "-f",       "lavfi",     "-i",      "sine=frequency=440:duration=2:sample_rate=48000",
         "-c:v",     "libx264",   "-preset", "veryfast",
         "-g",       "25",        "-bf",     "2",
         "-pix_fmt", "yuv420p",   "-c:a",    "aac",
         "-ac",      "2",         made});
    // waitForFinished() is false also when the program could not be started, so a machine without
    // ffmpeg fails here.
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().constData();
    const QDir fixtures(QString::fromUtf8(TVK_CONTAINER_DIR));
    QStringList films = {made};
    for (const char *name : {"h264_aac.mkv", "vp9_opus.webm", "gst_vp8.mkv", "flv1_mp3.flv",
                             "wmv2_wmav2.wmv", "theora_vorbis.ogv", "h264_mp2.ts", "mpeg1_mp2.mpg"})
        films << fixtures.filePath(QString::fromLatin1(name));
    for (const QString &film : films)
    {
        SCOPED_TRACE(film.toStdString());
        QProcess probe;
        // -count_frames makes ffprobe decode the whole stream, and nb_read_frames is then a true
        // count and not a number taken from the header.
        probe.start(QStringLiteral("ffprobe"),
                    {"-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
                     "stream=nb_read_frames", "-of", "csv=p=0", film});
        ASSERT_TRUE(probe.waitForFinished(60000));
        // MPEG's programs add lines and separators of their own.
        qint64 decoded = 0;
        // The largest first field of all lines is taken. Lines "100,", "" and "100" give 100, 0
        // and 100, so empty lines and trailing commas do no harm.
        for (const QByteArray &line : probe.readAllStandardOutput().split('\n'))
            decoded = std::max(decoded, line.split(',').first().trimmed().toLongLong());
        ASSERT_GT(decoded, 0);

        const Outcome r = Info({QStringLiteral("--json"), film});
        ASSERT_EQ(r.status, 0) << r.err.constData();
        const QJsonObject reader = QJsonDocument::fromJson(r.out)
                                       .array()
                                       .at(0)
                                       .toObject()[QStringLiteral("reader")]
                                       .toObject();
        EXPECT_EQ(qint64(reader[QStringLiteral("numFrames")].toDouble()), decoded);
        EXPECT_TRUE(reader[QStringLiteral("FramesDerived")].toBool());
        clsAVIInfo info;
        ASSERT_TRUE(info.ReadFile(film));
        EXPECT_EQ(info.numFrames(), decoded);
        // The decoder's count is compared on its own, so the JSON, the reader and the frame source
        // are each held to ffprobe's number and not just to one another.
        VideoDecoder frames;
        ASSERT_TRUE(frames.Open(film));
        EXPECT_EQ(frames.FrameCount(), decoded);
    }
}
