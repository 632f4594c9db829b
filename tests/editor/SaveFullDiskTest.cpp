// Storing a film where the disk has no room left: the box says so first, in
// the pack's words, with the engine's own text under it, and the film stays
// in the editor to be saved again.
#include "EditorFixture.h"
#include "FullDisk.h"

#include "settings/LangPack.h"

#include <QDir>
#include <QFile>
#include <functional>

namespace
{

QString FullSentence()
{
    return ReadLang(QStringLiteral("Engine.Full"), QStringLiteral(":/res/rus.lng"));
}

} // namespace

TEST_F(EditorTest, StoringAFilmOnAFullDiskSaysTheDiskIsFull)
{
    const struct
    {
        const char *name;
        std::function<void(EditorPage &)> store;
        // The box's lines after any summary: the sentence and the engine's text
        // on lines of their own, or on one line after the film's file.
        QString file;
    } cases[] = {
        {"Save", [](EditorPage &p) { QTest::mouseClick(p.Controls().ComSaveRec, Qt::LeftButton); },
         QString()},
        // Adding a part stores the film first.
        {"Add part",
         [](EditorPage &p) {
             TestDialogs().files.push_back(AviFile("h264.avi"));
             QTest::mouseClick(p.Controls().ComAdd, Qt::LeftButton);
         },
         QString()},
        // The films of a folder are stored with the film being added left aside.
        {"Add folder",
         [](EditorPage &p) {
             const QString folder = TestPath(QStringLiteral("disc"));
             QDir().mkpath(folder);
             QFile::copy(AviFile("h264.avi"), folder + QStringLiteral("/second.avi"));
             TestDialogs().files.push_back(folder);
             p.Controls().ComAddFolder->click();
         },
         TestPath(QStringLiteral("disc/second.avi"))},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.name);
        FullTmpfs disk;
        QString why;
        if (!disk.Mount(TestPath(QStringLiteral("full")), &why))
            GTEST_SKIP() << why.toStdString();
        State().m_rsCatalog.reset();
        State().m_dbCatalog.reset();
        catalogPath = disk.Folder() + QStringLiteral("/tvk.mdb");
        ASSERT_TRUE(WriteTemplate(kCatalogTemplate, catalogPath));
        OpenCatalogFile();
        Go(3);
        OpenFilm(AviFile("mjpeg.avi"));
        page->Controls().TextMName->setText(QStringLiteral("Фильм на полном диске"));
        ASSERT_TRUE(disk.Fill());
        TestDialogs().clear();
        c.store(*page);
        ASSERT_EQ(Messages().size(), 1) << Messages().join(u'|').toStdString();
        const QStringList lines = Messages().first().split(QStringLiteral("\r\n"));
        const QString engine = QStringLiteral("database or disk is full (13)");
        if (c.file.isEmpty())
            EXPECT_EQ(lines, QStringList({FullSentence(), engine}));
        else
            EXPECT_EQ(lines.last(), c.file + QStringLiteral(": ") + FullSentence() + u' ' + engine);
        EXPECT_EQ(TestDialogs().asked.last().flags,
                  Dialogs::vbOKOnly |
                      (c.file.isEmpty() ? Dialogs::vbCritical : Dialogs::vbExclamation));
        // Nothing was stored; the film is still being added.
        EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditAdd);
        EXPECT_EQ(Rs().RecordCount(), 1);
        EXPECT_EQ(page->Controls().TextMName->text(), QStringLiteral("Фильм на полном диске"));
        Rs().CancelUpdate();
        State().m_rsCatalog.reset();
        State().m_dbCatalog.reset();
    }
}
