/*
 * Runs the built program once for each kind of command and checks from the dynamic loader's own
 * trace which shared libraries entered the process. LoadedLibraries turns the trace into a set of
 * base names, and Has looks names up by their beginning. The table in the test states for each
 * command whether the decoding and container libraries must be present, while the window libraries
 * must be absent throughout.
 */
#include "TestSupport.h"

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

TEST(VerbLibraries, NoVerbMapsTheWindowLibrariesAndOnlyDecodingVerbsMapFFmpeg)
{
    struct Case
    {
        const char *what;
        QStringList args;
        // A negative status means that the exit code is not checked for that case, only the
        // libraries.
        int status;
        bool decodes;  // libavcodec and libswscale
        bool demuxes;  // libavformat too
    };
    // Each frame case has an output file of its own, so the size checks at the end cover both.
    const QString out = TestPath("verb-frame.jpg");
    const QString mkvOut = TestPath("verb-frame-mkv.jpg");
    const Case cases[] = {
        {"version", {"--version"}, 0, false, false},
        {"help", {"--help"}, 0, false, false},
        {"unknown verb", {"nosuchverb"}, 2, false, false},
        {"info", {"info", Avi("rawvideo.avi")}, 0, false, false},
        {"info --json", {"info", "--json", Avi("фильм.avi")}, 0, false, false},
        // An AVI is read by its own index: no demuxer.
        {"frame of an AVI", {"frame", Avi("фильм.avi"), "10", out}, 0, true, false},
        {"frame of a Matroska film", {"frame", Container("h264_aac.mkv"), "3", mkvOut}, 0, true,
         true},
        {"export without a catalogue", {"export", "--csv", TestPath("none.csv"), "--catalog",
                                        TestPath("no-such-catalog.tvk")},
         -1, false, false},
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
        // The trace did see the libraries the verbs are built on.
        ASSERT_TRUE(Has(names, "libQt6Core.so")) << names.size() << " libraries traced";
        for (const char *window : {"libQt6Widgets.so", "libQt6PrintSupport.so", "libQt6Network.so",
                                   "libQt6OpenGLWidgets.so"})
            EXPECT_FALSE(Has(names, window)) << window;
        // Compares in both directions: a decoding verb must load these libraries and any other
        // verb must not.
        for (const char *ffmpeg : {"libavcodec.so", "libswscale.so"})
            EXPECT_EQ(Has(names, ffmpeg), c.decodes) << ffmpeg;
        EXPECT_EQ(Has(names, "libavformat.so"), c.demuxes);
    }
    // An image with content shows that the frame commands did their work and did not just load the
    // libraries.
    EXPECT_GT(QFile(out).size(), 0);
    EXPECT_GT(QFile(mkvOut).size(), 0);
}

} // namespace
