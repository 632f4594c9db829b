/*
 * Feeds hand-built AVI bytes to clsAVIInfo and checks what the chunk walk extracts: header values,
 * stream formats, info items, and the places of movie list and index. Most tests write the bytes
 * to a temporary file and call ReadFile; one also reads them from memory to compare both ways. The
 * rule running through the tests is that a read succeeds once the movi type has been reached, and
 * that any earlier stop returns false with all values cleared. The ReadError signal is expected
 * only for wrong or incomplete header codes.
 */
#include "media/clsAVIInfo.h"
#include "AviBytes.h"
#include "TestSupport.h"
#include "media/FourCC.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <chrono>
#include <sys/stat.h>

using namespace avibytes;

namespace
{
// The length is given explicitly because a text literal of NULs would be taken as empty.
const QByteArray kNul4(4, '\0');

// Uses EXPECT_TRUE because ASSERT_TRUE works only in functions returning void. The QFile closes
// when it goes out of scope, so the bytes are on disk before the caller reads the path.
QString Write(const QString &name, const QByteArray &bytes)
{
    const QString path = TestPath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Reads `bytes` from a real file; `errors` collects the ReadError texts.
bool ReadBytes(clsAVIInfo &r, const QByteArray &bytes, QStringList *errors = nullptr)
{
    // The connection lasts as long as the reader, and the lambda keeps the raw errors pointer. The
    // list must therefore still exist whenever the same reader reads again, and a second call on
    // one reader adds a second connection.
    QObject::connect(&r, &clsAVIInfo::ReadError, &r, [errors](const QString &text) {
        if (errors)
            errors->append(text);
    });
    return r.ReadFile(Write(QStringLiteral("t.avi"), bytes));
}

// Describes the state after a failed read: file name and size are wiped as well, not just the
// stream values, so nothing of a half-read file shows.
void ExpectCleared(const clsAVIInfo &r)
{
    EXPECT_EQ(r.Width(), 0);
    EXPECT_EQ(r.Height(), 0);
    EXPECT_EQ(r.BitDepth(), 0);
    EXPECT_EQ(r.Channels(), QString());
    EXPECT_EQ(r.SamplesPerSec(), 0);
    EXPECT_EQ(r.FrameRate(), 0.0);
    EXPECT_EQ(r.AllAudio(), QString());
    EXPECT_EQ(r.PlayLength(), 0);
    EXPECT_EQ(r.numFrames(), 0);
    EXPECT_EQ(r.NumStreams(), 0);
    EXPECT_FALSE(r.HasVideo());
    EXPECT_FALSE(r.HasAudio());
    EXPECT_EQ(r.VideoCodec(), QString());
    EXPECT_EQ(r.AudioFormat(), QString());
    EXPECT_EQ(r.filename(), QString());
    EXPECT_EQ(r.FileSize(), 0);
    EXPECT_EQ(r.IndexOffset(), 0);
    EXPECT_EQ(r.MovieOffset(), 0);
    EXPECT_EQ(r.PadBytes(), 0);
    EXPECT_TRUE(r.InfoItems().isEmpty());
}

// Builds a video stream from two codes: the handler from the stream header, which VideoCodec
// reports, and the compression from the stream format, which VideoCodec2 reports.
QByteArray Video(const char *handler = "XVID", const char *compression = "XVID")
{
    return VideoStream(Code(handler), Code(compression));
}
} // namespace

TEST(clsAVIInfo, MinimalFileTakesValuesFromTheMainHeader)
{
    clsAVIInfo r;
    const QByteArray bytes = Avi(Avih(40000, 250, 1, 640, 480), {}, Movi());
    ASSERT_TRUE(ReadBytes(r, bytes));
    EXPECT_EQ(r.Width(), 640);
    EXPECT_EQ(r.Height(), 480);
    // 250 frames of 40000 microseconds are 10 seconds. Length and stream count come from the main
    // header, so they are filled even though no stream follows.
    EXPECT_EQ(r.PlayLength(), 10);
    EXPECT_EQ(r.NumStreams(), 1);
    EXPECT_EQ(r.FileSize(), bytes.size());
    // The head takes 12 bytes for RIFF, 12 for the hdrl list and 8 + 56 for avih, 88 in all. The
    // offset points at the movi type, 8 bytes into its list, not at the list itself.
    EXPECT_EQ(r.MovieOffset(), 88 + 8);
    EXPECT_EQ(r.filename(), TestPath(QStringLiteral("t.avi")));
    // No stream format was read: the guarded values stay empty.
    EXPECT_FALSE(r.HasVideo());
    EXPECT_EQ(r.numFrames(), 0);
    EXPECT_EQ(r.FrameRate(), 0.0);
    EXPECT_EQ(r.AllAudio(), QString());
    EXPECT_EQ(r.Channels(), QString());
}

TEST(clsAVIInfo, VideoStreamGivesCodecsRateAndFrameCount)
{
    clsAVIInfo r;
    ASSERT_TRUE(ReadBytes(r, Avi(Avih(40000, 250, 1, 720, 576), Video("divx", "DX50"), Movi())));
    EXPECT_TRUE(r.HasVideo());
    EXPECT_FALSE(r.HasAudio());
    EXPECT_EQ(r.VideoCodec(), QStringLiteral("divx"));
    EXPECT_EQ(r.VideoCodec2(), QStringLiteral("DX50"));
    EXPECT_EQ(r.BitDepth(), 24);
    EXPECT_EQ(r.FrameRate(), 25.0);
    EXPECT_EQ(r.numFrames(), 250);
    // The bit rate belongs to audio alone, so a file with only video reports 0.
    EXPECT_EQ(r.KBytePerSec(), 0);
}

TEST(clsAVIInfo, NulHandlerTakesTheCompressionCode)
{
    struct Case
    {
        // If the compression is zero too, the codec is four NUL characters and not an empty
        // string, which is why the size is checked as well.
        const char *compression;
        QString expected;
    } cases[] = {{"DIV3", QStringLiteral("DIV3")}, {"\0\0\0\0", QString(4, QChar(0))}};
    for (const Case &c : cases)
    {
        clsAVIInfo r;
        ASSERT_TRUE(ReadBytes(
            r, Avi(Avih(40000, 10, 1, 320, 240), VideoStream(kNul4, Code(c.compression)), Movi())));
        EXPECT_EQ(r.VideoCodec(), c.expected);
        EXPECT_EQ(r.VideoCodec2(), c.expected);
        EXPECT_EQ(r.VideoCodec().size(), 4);
    }
}

TEST(clsAVIInfo, RateAndLengthFromTimePerFrame)
{
    // Length is time per frame times frames, rounded to whole seconds: 41708 * 1000 is 41.708
    // seconds and gives 42. A time of zero gives rate 0 instead of a division by zero. In the last
    // row the product in microseconds is about 1.8e19, beyond a signed 64-bit integer, so the
    // order and type of the arithmetic matter.
    struct Case
    {
        quint32 usec, frames;
        double rate;
        qint64 length;
    } cases[] = {
        {40000, 1000, 25.0, 40},
        {41708, 1000, 1e6 / 41708.0, 42},
        {500000, 5, 2.0, 2},
        {500000, 7, 2.0, 4}, // 2.5 and 3.5: halves to even
        {0, 1000, 0.0, 0},
        {1, 0xFFFFFFFF, 1e6, 4295},
        {0xFFFFFFFF, 0xFFFFFFFF, 1e6 / 4294967295.0, 18446744065120},
    };
    for (const Case &c : cases)
    {
        clsAVIInfo r;
        ASSERT_TRUE(ReadBytes(r, Avi(Avih(c.usec, c.frames, 1, 320, 240), Video(), Movi())));
        EXPECT_DOUBLE_EQ(r.FrameRate(), c.rate) << c.usec;
        EXPECT_EQ(r.PlayLength(), c.length) << c.usec << " " << c.frames;
        // The count must come back unsigned: 0xFFFFFFFF is 4294967295 frames, not -1.
        EXPECT_EQ(r.numFrames(), qint64(c.frames));
    }
}

TEST(clsAVIInfo, AudioStreamsAreDescribedInFileOrder)
{
    clsAVIInfo r;
    const QByteArray streams =
        Video() + AudioStream(0x0055, 2, 44100, 16000) + AudioStream(0x0001, 1, 22050, 44100);
    ASSERT_TRUE(ReadBytes(r, Avi(Avih(40000, 25, 3, 320, 240), streams, Movi())));
    // Bit rates are cut down, not rounded: 44100 bytes per second are 352.8 kbps and appear as
    // 352.
    EXPECT_EQ(r.AllAudio(), QStringLiteral("44100 Stereo MPEG Layer-3 (~128kbps), "
                                           "22050 Mono Microsoft PCM (~352kbps)"));
    // The single values come from the last audio format.
    EXPECT_EQ(r.AudioFormat(), QStringLiteral("Microsoft PCM"));
    EXPECT_EQ(r.Channels(), QStringLiteral("Mono"));
    EXPECT_EQ(r.SamplesPerSec(), 22050);
    EXPECT_EQ(r.KBytePerSec(), 352);
    EXPECT_EQ(r.AudioCodec(), QString(4, QChar(0)));
    EXPECT_EQ(r.NumStreams(), 3);
}

TEST(clsAVIInfo, AudioNumbers)
{
    // One and two channels have names; other counts, zero included, print as the number followed
    // by Ch. 16124 bytes per second are 128.992 kbps and still give 128. The largest value times 8
    // does not fit in 32 bits, so the multiplication has to be done wider.
    struct Case
    {
        quint16 tag, channels;
        quint32 avgBytes;
        QString channelsText, format;
        qint64 kbps;
    } cases[] = {
        {0x0055, 2, 16000, QStringLiteral("Stereo"), QStringLiteral("MPEG Layer-3"), 128},
        {0x0055, 2, 16124, QStringLiteral("Stereo"), QStringLiteral("MPEG Layer-3"), 128},
        {0x2000, 6, 56000, QStringLiteral("6Ch"), QStringLiteral("Fast Multimedia AG DVM (AC3)"),
         448},
        {0x0066, 0, 0xFFFFFFFF, QStringLiteral("0Ch"), QStringLiteral("Unknown audio format"),
         34359738},
    };
    for (const Case &c : cases)
    {
        clsAVIInfo r;
        ASSERT_TRUE(ReadBytes(r, Avi(Avih(40000, 25, 1, 320, 240),
                                     AudioStream(c.tag, c.channels, 48000, c.avgBytes), Movi())));
        EXPECT_TRUE(r.HasAudio());
        EXPECT_FALSE(r.HasVideo());
        EXPECT_EQ(r.Channels(), c.channelsText);
        EXPECT_EQ(r.AudioFormat(), c.format);
        EXPECT_EQ(r.KBytePerSec(), c.kbps);
        EXPECT_EQ(r.AllAudio(), QStringLiteral("48000 ") + c.channelsText + u' ' + c.format +
                                    QStringLiteral(" (~") + QString::number(c.kbps) +
                                    QStringLiteral("kbps)"));
    }
}

TEST(clsAVIInfo, LastVideoFormatWinsAndStrayFormatIsIgnored)
{
    clsAVIInfo r;
    // A strf before any strh describes nothing.
    const QByteArray streams = AudioStrf(0x0001, 2, 8000, 100) + Video("XVID", "XVID") +
                               VideoStream(Code("MJPG"), Code("MJPG"), 16);
    ASSERT_TRUE(ReadBytes(r, Avi(Avih(40000, 25, 2, 320, 240), streams, Movi())));
    EXPECT_FALSE(r.HasAudio());
    EXPECT_EQ(r.VideoCodec(), QStringLiteral("MJPG"));
    EXPECT_EQ(r.BitDepth(), 16);
}

TEST(clsAVIInfo, InfoItemsAreReadWithPadByteAndCutAtNul)
{
    // The title has an explicit length of 11 so that its NUL is really stored. That length is odd,
    // so a pad byte follows it, but the text already ends at the NUL.
    const QByteArray info = List("INFO", Chunk("INAM", QByteArray("Test Title\0", 11)) +
                                             Chunk("ISFT", "abcde") + Chunk("ICMT", "ab\0cd"));
    QByteArray bytes = Avi(Avih(40000, 25, 1, 320, 240), Video(), info + Movi());
    // The pad byte behind the odd ISFT item is part of its text.
    const qsizetype pad = bytes.indexOf("abcde") + 5;
    // Overwriting the pad byte makes it visible: a chunk of 5 bytes is read as 6, and without a
    // NUL in between the text becomes abcdeZ.
    bytes[pad] = 'Z';
    clsAVIInfo r;
    ASSERT_TRUE(ReadBytes(r, bytes));
    ASSERT_EQ(r.InfoItems().size(), 3);
    EXPECT_EQ(r.QueryInfo(FourCCToLong(QStringLiteral("INAM"))), QStringLiteral("Test Title"));
    EXPECT_EQ(r.QueryInfo(FourCCToLong(QStringLiteral("ISFT"))), QStringLiteral("abcdeZ"));
    EXPECT_EQ(r.QueryInfo(FourCCToLong(QStringLiteral("ICMT"))), QStringLiteral("ab"));
    // An id that the file does not contain gives an empty text.
    EXPECT_EQ(r.QueryInfo(FourCCToLong(QStringLiteral("IART"))), QString());
    QList<qint32> ids;
    EXPECT_EQ(r.GetInfoList(ids), 3);
    EXPECT_EQ(ids, (QList<qint32>{FourCCToLong(QStringLiteral("INAM")),
                                  FourCCToLong(QStringLiteral("ISFT")),
                                  FourCCToLong(QStringLiteral("ICMT"))}));
    EXPECT_EQ(r.GetInfoName(ids[0]), QStringLiteral("Name/Title"));
}

TEST(clsAVIInfo, InfoRemainderEndsBehindTheList)
{
    // The remainder starts at the list's size, which counts its type field:
    // those four bytes let one more chunk behind the list be read as an item;
    // the chunk after that is skipped unread.
    const QByteArray info = List("INFO", Chunk("INAM", "Title!"));
    const QByteArray bytes =
        Avi(Avih(40000, 25, 1, 320, 240), Video(),
            info + Chunk("zzzz", "next") + Chunk("yyyy", "not an item") + Movi());
    clsAVIInfo r;
    ASSERT_TRUE(ReadBytes(r, bytes));
    ASSERT_EQ(r.InfoItems().size(), 2);
    EXPECT_EQ(r.InfoItems()[0].text, QStringLiteral("Title!"));
    EXPECT_EQ(r.InfoItems()[1].text, QStringLiteral("next"));
    // An id without a known name is shown as its decimal number.
    EXPECT_EQ(r.GetInfoName(r.InfoItems()[1].id), QString::number(FourCCToLong("zzzz")));
}

TEST(clsAVIInfo, InfoTextsInUtf8AndWindows1251)
{
    const QString title = QStringLiteral("Фильм");
    // The same word in Windows-1251. These bytes are not valid UTF-8, since 0xD4 would need a
    // continuation byte and 0xE8 is not one, so the reader can tell the two encodings apart.
    const QByteArray cp1251("\xD4\xE8\xEB\xFC\xEC", 5);
    const QByteArray info = List("INFO", Chunk("INAM", title.toUtf8()) + Chunk("ISBJ", cp1251));
    clsAVIInfo r;
    ASSERT_TRUE(ReadBytes(r, Avi(Avih(40000, 25, 1, 320, 240), Video(), info + Movi())));
    EXPECT_EQ(r.QueryInfo(FourCCToLong(QStringLiteral("INAM"))), title);
    EXPECT_EQ(r.QueryInfo(FourCCToLong(QStringLiteral("ISBJ"))), title);
}

TEST(clsAVIInfo, GetInfoListLeavesTheArrayAloneWithoutItems)
{
    clsAVIInfo r;
    ASSERT_TRUE(ReadBytes(r, Avi(Avih(40000, 25, 1, 320, 240), Video(), Movi())));
    // Filled beforehand with values no file supplies, so clearing the list would show up as well
    // as adding to it.
    QList<qint32> ids{7, 8};
    EXPECT_EQ(r.GetInfoList(ids), 0);
    EXPECT_EQ(ids, (QList<qint32>{7, 8}));
}

TEST(clsAVIInfo, IndexAndPaddingBehindTheMovieList)
{
    // The same file without anything behind the streams; its size is where the movi list will
    // start.
    const QByteArray head = Avi(Avih(40000, 25, 1, 320, 240), Video(), {});
    struct Case
    {
        QByteArray behind;
        qint64 indexAt; // offset within `behind`
        qint64 pad;
    } cases[] = {
        {Chunk("idx1", QByteArray(32, '\1')), 0, 0},
        {Chunk("JUNK", QByteArray(100, '\0')) + Chunk("idx1", QByteArray(16, '\1')), 108, 100},
        {Chunk("JUNQ", QByteArray(7, '\0')) + Chunk("JUNK", QByteArray(2, '\0')) +
             Chunk("idx1", QByteArray(16, '\1')),
         16 + 10, 10},
    };
    for (const Case &c : cases)
    {
        const QByteArray movi = Movi();
        QByteArray bytes = Avi(Avih(40000, 25, 1, 320, 240), Video(), movi + c.behind);
        clsAVIInfo r;
        ASSERT_TRUE(ReadBytes(r, bytes));
        EXPECT_EQ(r.MovieOffset(), head.size() + 8);
        EXPECT_EQ(r.IndexOffset(), head.size() + movi.size() + c.indexAt);
        // Checks the expected offset against the bytes themselves, so a mistake in the table
        // cannot pass unnoticed.
        EXPECT_EQ(bytes.mid(r.IndexOffset(), 4), QByteArray("idx1"));
        EXPECT_EQ(r.PadBytes(), c.pad);
    }
}

TEST(clsAVIInfo, NegativeSizeEndsTheWalk)
{
    const QByteArray avih = Avih(40000, 25, 1, 320, 240);
    // -3 rounds to -2 and ends the walk; -1 and -2 round to 0 and the walk goes on.
    const QByteArray bad = Code("JUNK") + U32(0xFFFFFFFD);
    const QByteArray zero = Code("JUNK") + U32(0xFFFFFFFF) + Code("JUNK") + U32(0xFFFFFFFE);
    // The same bad chunk has two outcomes. Ahead of the movi list it makes the read fail; behind
    // it the read has already succeeded and only the index stays unfound, with offset 0. Neither
    // case raises ReadError.
    struct Case
    {
        QByteArray bytes;
        bool ok;
        qint64 index;
    } cases[] = {
        {Avi(avih, Video() + bad, Movi()), false, 0},
        {Avi(avih, Video(), Movi() + bad + Chunk("idx1", "12345678")), true, 0},
        {Avi(avih, Video() + zero, Movi()), true, 0},
    };
    for (const Case &c : cases)
    {
        clsAVIInfo r;
        QStringList errors;
        EXPECT_EQ(ReadBytes(r, c.bytes, &errors), c.ok);
        EXPECT_TRUE(errors.isEmpty());
        EXPECT_EQ(r.IndexOffset(), c.index);
        if (!c.ok)
            ExpectCleared(r);
    }
}

// The size comes from the read that meets the end of the file, or from the
// file's status when the walk stops before that.
TEST(clsAVIInfo, FileSizeWhereverTheWalkStops)
{
    const QByteArray avih = Avih(40000, 25, 1, 320, 240);
    const QByteArray stop = Code("JUNK") + U32(0xFFFFFFFD);
    // The cases stop at different places: at the plain end of the file, at a bad chunk with 20000
    // bytes unread behind it, at an index after long padding, and in a movi list after a large
    // chunk.
    const QByteArray cases[] = {
        Avi(avih, Video(), Movi()),
        Avi(avih, Video(), Movi() + stop + QByteArray(20000, 'x')),
        Avi(avih, Video(),
            Movi() + Chunk("JUNK", QByteArray(8192 - 300, '\0')) +
                Chunk("idx1", QByteArray(16, '\1'))),
        Avi(avih, Video(), Chunk("JUNK", QByteArray(9000, '\0')) + Movi(3000)),
    };
    for (const QByteArray &bytes : cases)
    {
        clsAVIInfo r;
        ASSERT_TRUE(ReadBytes(r, bytes)) << bytes.size();
        EXPECT_EQ(r.FileSize(), bytes.size());
        // Reading from memory must give the same size, index offset and padding as reading from a
        // file, since the chunk walk should not depend on its source.
        AviMemorySource memory(bytes);
        clsAVIInfo m;
        ASSERT_TRUE(m.ReadFrom(memory, r.filename()));
        EXPECT_EQ(m.FileSize(), r.FileSize());
        EXPECT_EQ(m.IndexOffset(), r.IndexOffset());
        EXPECT_EQ(m.PadBytes(), r.PadBytes());
    }
}

TEST(clsAVIInfo, TruncatedFiles)
{
    const QByteArray full =
        Avi(Avih(40000, 25, 1, 320, 240), Video() + AudioStream(1, 2, 8000, 32000),
            Movi() + Chunk("idx1", QByteArray(32, '\1')));
    const qsizetype movi = full.indexOf("movi");
    // The last strf is the audio one, as the audio stream follows the video stream.
    const qsizetype strf = full.lastIndexOf("strf");
    // The boundary is the movi type: once its four letters are read the file counts as valid,
    // however much is missing behind them. At 88 bytes the main header is complete, yet the read
    // still fails because no movi list follows.
    struct Case
    {
        qsizetype length;
        bool ok;
    } cases[] = {
        {strf + 10, false},      // inside the audio format
        {strf + 3, false},       // inside a chunk header
        {movi + 2, false},       // inside the movi type
        {movi + 4, true},        // the movi list cut short
        {full.size() - 3, true}, // inside the index
        {88, false},             // nothing behind the main header
        {60, false},             // inside the main header
    };
    for (const Case &c : cases)
    {
        clsAVIInfo r;
        QStringList errors;
        EXPECT_EQ(ReadBytes(r, full.left(c.length), &errors), c.ok) << c.length;
        EXPECT_TRUE(errors.isEmpty()) << c.length;
        // A failed read must also drop the frame count that was already taken from the header.
        EXPECT_EQ(r.numFrames(), c.ok ? 25 : 0);
    }
}

TEST(clsAVIInfo, NoMovieListClearsEverything)
{
    const QByteArray info = List("INFO", Chunk("INAM", "Title"));
    clsAVIInfo r;
    QStringList errors;
    // Everything up to the end parses well, but without a movi list the values gathered so far are
    // thrown away. The failure is silent because the header codes were right.
    EXPECT_FALSE(
        ReadBytes(r,
                  Avi(Avih(40000, 25, 2, 320, 240), Video() + AudioStream(0x55, 2, 44100, 16000),
                      info + Chunk("JUNK", "xx")),
                  &errors));
    EXPECT_TRUE(errors.isEmpty());
    ExpectCleared(r);
}

TEST(clsAVIInfo, WrongHeaderCodes)
{
    const QByteArray good = Avi(Avih(40000, 25, 1, 320, 240), Video(), Movi());
    ASSERT_EQ(good.indexOf("avih"), 24);
    // Positions of the five codes the header must carry: RIFF, AVI with its trailing space, LIST,
    // hdrl and avih.
    for (const int at : {0, 8, 12, 20, 24})
    {
        QByteArray bytes = good;
        // Flipping bit 0x20 changes the case of a letter, so RIFF becomes RIFf and the check has
        // to be case-sensitive. The space in the AVI code would turn into a NUL that way, so it
        // gets an X.
        bytes[at + 3] = bytes[at + 3] == ' ' ? 'X' : char(bytes[at + 3] ^ 0x20);
        clsAVIInfo r;
        QStringList errors;
        EXPECT_FALSE(ReadBytes(r, bytes, &errors)) << at;
        EXPECT_EQ(errors, QStringList{QStringLiteral("Incorrect AVI header")}) << at;
        ExpectCleared(r);
    }
    clsAVIInfo r;
    QStringList errors;
    // The codes and sizes up to avih fill 32 bytes. With 31 they are incomplete, which counts as a
    // wrong header, whereas a cut further on, as at 60 bytes, fails without the signal.
    EXPECT_FALSE(ReadBytes(r, good.left(31), &errors));
    EXPECT_EQ(errors, QStringList{QStringLiteral("Incorrect AVI header")});
}

TEST(clsAVIInfo, UnreadableFilesGiveFalseWithoutEvent)
{
    clsAVIInfo r;
    QSignalSpy spy(&r, &clsAVIInfo::ReadError);
    EXPECT_FALSE(r.ReadFile(TestPath(QStringLiteral("missing.avi"))));
    EXPECT_FALSE(r.ReadFile(Write(QStringLiteral("empty.avi"), {})));
    EXPECT_FALSE(r.ReadFile(TestHome()));
    EXPECT_FALSE(r.ReadFile(QStringLiteral("/dev/null")));
    // A named pipe with no writer is refused at once instead of waiting.
    const QString pipe = TestPath(QStringLiteral("pipe.avi"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // An ordinary blocking open of a pipe waits until a writer appears, which would hang the
    // caller. The two seconds only separate refusing from waiting.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(r.ReadFile(pipe));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    const QString locked =
        Write(QStringLiteral("locked.avi"), Avi(Avih(40000, 25, 1, 320, 240), Video(), Movi()));
    QFile::setPermissions(locked, QFileDevice::Permissions());
    QFile probe(locked);
    // Permissions do not stop root, so a trial open decides whether the refusal can be checked at
    // all.
    if (!probe.open(QIODevice::ReadOnly)) // root reads it anyway
    {
        EXPECT_FALSE(r.ReadFile(locked));
    }
    // Counts over all the attempts above: a file that cannot be read is reported by the return
    // value alone.
    EXPECT_EQ(spy.count(), 0);
    ExpectCleared(r);
}

TEST(clsAVIInfo, EachReadStartsCleared)
{
    clsAVIInfo r;
    const QByteArray info = List("INFO", Chunk("INAM", "One"));
    ASSERT_TRUE(ReadBytes(r, Avi(Avih(40000, 25, 2, 320, 240),
                                 Video() + AudioStream(0x55, 2, 44100, 16000), info + Movi())));
    // The second file has neither audio nor info items, so whatever is left of them would come
    // from the first read.
    ASSERT_TRUE(r.ReadFile(
        Write(QStringLiteral("b.avi"), Avi(Avih(40000, 50, 1, 160, 120), Video(), Movi()))));
    EXPECT_FALSE(r.HasAudio());
    EXPECT_EQ(r.AllAudio(), QString());
    EXPECT_TRUE(r.InfoItems().isEmpty());
    EXPECT_EQ(r.numFrames(), 50);
}

TEST(clsAVIInfo, FormatTime)
{
    // The day field appears only from 86400 seconds on and has no leading zero, while hours,
    // minutes and seconds keep two digits. 90061 is 86400 + 3600 + 60 + 1, hence 1:01:01:01.
    const std::pair<qint64, const char *> cases[] = {
        {0, "00:00:00"},       {59, "00:00:59"},    {60, "00:01:00"},
        {5025, "01:23:45"},    {86399, "23:59:59"}, {86400, "1:00:00:00"},
        {90061, "1:01:01:01"}, {36000, "10:00:00"}, {864000 + 3599, "10:00:59:59"},
        {5525, "01:32:05"},
    };
    for (const auto &[seconds, text] : cases)
        EXPECT_EQ(clsAVIInfo::FormatTime(seconds), QLatin1String(text)) << seconds;
}

TEST(clsAVIInfo, FourCCConversions)
{
    EXPECT_EQ(clsAVIInfo::LongToFourCC(0x4D414E49), QStringLiteral("INAM"));
    EXPECT_EQ(clsAVIInfo::LongToFourCC(0), QString(4, QChar(0)));
    EXPECT_EQ(clsAVIInfo::LongToFourCC(0x00000031), QStringLiteral("1") + QString(3, QChar(0)));
    EXPECT_EQ(clsAVIInfo::FourCCToLong(QStringLiteral("INAM")), 0x4D414E49);
    // A text that is not exactly four characters long gives 0, which is also the value of four
    // NULs.
    EXPECT_EQ(clsAVIInfo::FourCCToLong(QStringLiteral("DIB")), 0);
    EXPECT_EQ(clsAVIInfo::FourCCToLong(QStringLiteral("XVIDX")), 0);
    // Bytes from 0x80 up must survive the round trip, so each byte maps to one character without
    // any text decoding. The negative values make sure that the sign bit is not lost.
    for (const qint32 v : {qint32(0), qint32(-1), qint32(0x80FF7F01), qint32(0x7FFFFFFF)})
        EXPECT_EQ(clsAVIInfo::FourCCToLong(clsAVIInfo::LongToFourCC(v)), v);
}
