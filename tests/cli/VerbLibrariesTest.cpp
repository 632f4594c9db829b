#include "TestSupport.h"
#include "cli/InfoVerb.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <set>

namespace
{
QString Avi(const char *name)
{
    return QDir(QStringLiteral(TVK_AVI_DIR)).filePath(QString::fromUtf8(name));
}

// The base names of every library the dynamic loader mapped into the verb's
// process, linked or opened at run time, as its own trace names them.
std::set<QString> LoadedLibraries(const QStringList &args, int *status)
{
    // The loader adds the process id to the name given in LD_DEBUG_OUTPUT, so the exact file name
    // is not known beforehand and the whole folder is read. The folder goes away with this object.
    QTemporaryDir trace;
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("LD_DEBUG", "files");
    env.insert("LD_DEBUG_OUTPUT", trace.filePath("ld"));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TVK_EXE), args);
    EXPECT_TRUE(p.waitForFinished(30000));
    *status = p.exitCode();
    std::set<QString> names;
    const QRegularExpression file(QStringLiteral("\\bfile=(\\S+)"));
    for (const QString &entry : QDir(trace.path()).entryList(QDir::Files))
    {
        QFile f(trace.filePath(entry));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        const QString text = QString::fromLocal8Bit(f.readAll());
        // Keeps the part after the last slash, so a path ending in /libQt6Core.so.6 becomes
        // libQt6Core.so.6. The set merges repeated mentions.
        for (auto it = file.globalMatch(text); it.hasNext();)
            names.insert(it.next().captured(1).section(u'/', -1));
    }
    return names;
}

// Compares beginnings because the traced names usually end in a version number, as in
// libavcodec.so.N.
bool Has(const std::set<QString> &names, const char *prefix)
{
    for (const QString &name : names)
    {
        if (name.startsWith(QLatin1String(prefix)))
            return true;
    }
    return false;
}

QString Container(const char *name)
{
    return QDir(QStringLiteral(TVK_CONTAINER_DIR)).filePath(QString::fromUtf8(name));
}

TEST(VerbLibraries, NoVerbMapsTheWindowLibrariesAndOnlyPictureVerbsMapQtGuiAndFFmpeg)
{
    enum Qt
    {
        None, // `tvk` alone: no Qt at all
        Core,
        Gui,
    };
    struct Case
    {
        const char *what;
        QStringList args;
        int status;
        Qt qt;
        bool decodes; // libavcodec and libswscale
        bool demuxes; // libavformat too
    };
    const QString out = TestPath("verb-frame.jpg");
    const QString mkvOut = TestPath("verb-frame-mkv.jpg");
    const QString mp4Out = TestPath("verb-frame-mp4.jpg");
    const QString noCatalog = TestPath("no-such-catalog.tvk");
    const Case cases[] = {
        {"version", {"--version"}, 0, None, false, false},
        {"help", {"--help"}, 0, Core, false, false},
        {"verb help", {"frame", "--help"}, 0, Core, false, false},
        {"unknown verb", {"nosuchverb"}, 2, Core, false, false},
        {"info", {"info", Avi("rawvideo.avi")}, 0, Core, false, false},
        {"info --json", {"info", "--json", Avi("фильм.avi")}, 0, Core, false, false},
        // Matroska and MP4 headers are read by the program's own readers.
        {"info of Matroska and MP4",
         {"info", Container("h264_aac.mkv"), Container("h264_aac.mp4")},
         0,
         Core,
         false,
         false},
        // An MPEG stream's frames are counted by decoding it: the picture program reads it.
        {"info of an MPEG stream", {"info", Container("mpeg1_mp2.mpg")}, 0, Gui, true, true},
        {"stats without a catalogue", {"stats", "--catalog", noCatalog}, -1, Core, false, false},
        {"check of a folder without a catalogue",
         {"check", "--catalog", noCatalog, QStringLiteral(TVK_AVI_DIR)},
         -1,
         Core,
         false,
         false},
        {"duplicates without a catalogue",
         {"duplicates", "--catalog", noCatalog},
         -1,
         Core,
         false,
         false},
        {"loans without a catalogue", {"loans", "--catalog", noCatalog}, -1, Core, false, false},
        {"export --tellico without a catalogue",
         {"export", "--tellico", TestPath("none.tc"), "--catalog", noCatalog},
         -1,
         Core,
         false,
         false},
        {"import --imdb without a catalogue",
         {"import", "--imdb", TestPath("none-imdb.csv"), "--catalog", noCatalog},
         -1,
         Core,
         false,
         false},
        // Tellico and GCstar files bring pictures that may need converting.
        {"import --tellico without a catalogue",
         {"import", "--tellico", TestPath("none.tc"), "--catalog", noCatalog},
         -1,
         Gui,
         false,
         false},
        {"export --csv without a catalogue",
         {"export", "--csv", TestPath("none.csv"), "--catalog", noCatalog},
         -1,
         Core,
         false,
         false},
        {"export --html without a catalogue",
         {"export", "--html", TestPath("none-html"), "--catalog", noCatalog},
         -1,
         Gui,
         false,
         false},
        // An AVI is read by its own index: no demuxer.
        {"frame of an AVI", {"frame", Avi("фильм.avi"), "10", out}, 0, Gui, true, false},
        // So is a Matroska film, by its clusters, and an MP4 film, by its
        // sample tables.
        {"frame of a Matroska film",
         {"frame", Container("h264_aac.mkv"), "3", mkvOut},
         0,
         Gui,
         true,
         false},
        {"frame of an MP4 film",
         {"frame", Container("h264_aac.mp4"), "57", mp4Out},
         0,
         Gui,
         true,
         false},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.what);
        int status = 0;
        const std::set<QString> names = LoadedLibraries(c.args, &status);
        if (c.status >= 0)
        {
            EXPECT_EQ(status, c.status);
        }
        // The trace did see the program's own start.
        ASSERT_TRUE(Has(names, "libc.so")) << names.size() << " libraries traced";
        EXPECT_EQ(Has(names, "libQt6Core.so"), c.qt != None);
        EXPECT_EQ(Has(names, "libQt6Gui.so"), c.qt == Gui);
        for (const char *window : {"libQt6Widgets.so", "libQt6PrintSupport.so", "libQt6Network.so",
                                   "libQt6OpenGLWidgets.so"})
            EXPECT_FALSE(Has(names, window)) << window;
        for (const char *ffmpeg : {"libavcodec.so", "libswscale.so"})
            EXPECT_EQ(Has(names, ffmpeg), c.decodes) << ffmpeg;
        EXPECT_EQ(Has(names, "libavformat.so"), c.demuxes);
    }
    EXPECT_GT(QFile(out).size(), 0);
    EXPECT_GT(QFile(mkvOut).size(), 0);
    EXPECT_GT(QFile(mp4Out).size(), 0);
}

// `tvk-verbs` hands an MPEG stream's `info` on to the picture program, which
// counts its frames: the output is the one the verb gives in-process.
TEST(VerbLibraries, InfoHandedToThePictureProgramPrintsWhatTheVerbPrints)
{
    const QStringList args = {"info", "--json", Avi("rawvideo.avi"), Container("mpeg1_mp2.mpg"),
                              Container("h264_aac.mkv")};
    QByteArray expected;
    QByteArray err;
    ASSERT_EQ(RunInfo(args.mid(1), expected, err), 0) << err.constData();
    QProcess p;
    p.start(QStringLiteral(TVK_EXE), args);
    ASSERT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0);
    EXPECT_EQ(p.readAllStandardOutput(), expected);
    EXPECT_TRUE(expected.contains("mpeg1_mp2.mpg"));
}

} // namespace
