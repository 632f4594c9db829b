/*
 * Takes an uncompressed AVI through the built program by way of add, CSV export and CSV import,
 * and checks that its Video text stays readable and unchanged. Each step works on the result of
 * the one before, so the steps stop at the first failed command. The stored text is read by the
 * sqlite3 program and not by the program under test, which must therefore be installed.
 */
#include "CatalogBuilder.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

#include <algorithm>

namespace
{

struct Outcome
{
    int status;
    QString out, err;
};

// TVK_HOME makes the program use the settings of the test folder and not those of the user who
// runs the tests.
Outcome Tvk(const QStringList &args)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TVK_HOME"), TestHome());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(TVK_EXE), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    return {p.exitCode(), QString::fromLocal8Bit(p.readAllStandardOutput()),
            QString::fromLocal8Bit(p.readAllStandardError())};
}

// The Video field of every film, as the sqlite3 program reads it (hex, so
// that a NUL does not end the text).
QStringList VideoFields(const QString &catalog)
{
    // Rows without a file name are left out, so a blank record does not count as a film.
    QProcess p;
    p.start(QStringLiteral("sqlite3"),
            {catalog, QStringLiteral("SELECT hex(CAST(Video AS BLOB)) FROM Storage "
                                     "WHERE FileName IS NOT NULL ORDER BY key")});
    EXPECT_TRUE(p.waitForFinished(30000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().constData();
    QStringList fields;
    // A film whose Video is empty or NULL prints an empty line, which is skipped here. The check
    // for one entry in the test therefore also fails if the film was stored without a Video text.
    for (const QString &hex :
         QString::fromLatin1(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts))
        fields << QString::fromUtf8(QByteArray::fromHex(hex.toLatin1()));
    return fields;
}

bool HasControlCharacters(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

// Uncompressed AVI video (a FourCC of four zero bytes, as ffmpeg writes
// rawvideo) is taken in with a Video text free of control characters, and
// the CSV export of such a film imports again.
TEST(UncompressedFilm, TakenInExportedAndImportedAgain)
{
    const QString folder = TestPath(QStringLiteral("raw"));
    // Leftovers of an earlier run have to go, as QFile::copy does not overwrite and another film
    // in the folder would be added too.
    QDir(folder).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(QStringLiteral(TVK_AVI_DIR "/rawvideo.avi"),
                            folder + QStringLiteral("/raw.avi")));
    const QString catalog = BuildCatalog(TestPath(QStringLiteral("raw.mdb")), std::vector<Film>{});
    const Outcome add = Tvk({QStringLiteral("add"), QStringLiteral("--catalog"), catalog, folder});
    ASSERT_EQ(add.status, 0) << qPrintable(add.out + add.err);
    const QStringList stored = VideoFields(catalog);
    ASSERT_EQ(stored.size(), 1);
    EXPECT_FALSE(HasControlCharacters(stored[0])) << qPrintable(stored[0].toUtf8().toHex());
    EXPECT_EQ(stored[0], QStringLiteral("Uncompressed"));

    const QString csv = TestPath(QStringLiteral("raw.csv"));
    // Removed first so that the file read below can only come from this export.
    QFile::remove(csv);
    const Outcome exported = Tvk({QStringLiteral("export"), QStringLiteral("--csv"), csv,
                                  QStringLiteral("--catalog"), catalog});
    ASSERT_EQ(exported.status, 0) << qPrintable(exported.err);
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    EXPECT_FALSE(bytes.contains('\0'));
    EXPECT_TRUE(bytes.contains("Uncompressed"));

    // A second, empty catalogue, so whatever VideoFields finds in it came from the CSV.
    const QString again =
        BuildCatalog(TestPath(QStringLiteral("raw-again.mdb")), std::vector<Film>{});
    const Outcome imported = Tvk({QStringLiteral("import"), QStringLiteral("--csv"), csv,
                                  QStringLiteral("--catalog"), again});
    ASSERT_EQ(imported.status, 0) << qPrintable(imported.out + imported.err);
    // Compares whole lists, so a film lost or doubled on import fails as well as a changed text.
    EXPECT_EQ(VideoFields(again), stored);
}
