#include "FilmsFixture.h"

#include "app/AppState.h"
#include "storage/RecordCursor.h"

#include <QAction>
#include <QFile>
#include <QXmlStreamReader>

namespace
{

QString WriteGcstar(const QString &name)
{
    const QString path = TestPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<collection type=\"GCfilms\" items=\"2\">\n"
        " <item id=\"1\" title=\"T0\" director=\"Someone\"/>\n"
        " <item id=\"2\" title=\"Новый\" date=\"2004\" director=\"Кто-то\"/>\n</collection>\n");
    return path;
}

} // namespace

// "Импорт из..." reads the kind from the file, offers to fill the films that
// are already there, and tells what it did in the pack's words.
TEST_F(FilmsPageTest, ImportFromAddsTheNewFilmsAndFillsTheOthersWhenAsked)
{
    Start(NamedFilms(2));
    const int before = Model().Count();
    // Named .csv, the file is still read as what it holds: GCstar.
    const QString file = WriteGcstar(QStringLiteral("films.csv"));
    TestDialogs().clear();
    TestDialogs().files.push_back(file);
    TestDialogs().answers.push_back(Dialogs::vbYes);
    page->Controls().mnuImportFrom->trigger();
    EXPECT_EQ(Model().Count(), before + 1);
    EXPECT_TRUE(Titles().contains(QStringLiteral("Новый")));
    ASSERT_EQ(TestDialogs().messages().size(), 2);
    EXPECT_TRUE(TestDialogs().messages()[0].startsWith(
        QStringLiteral("1 фильмов файла уже есть в каталоге")))
        << TestDialogs().messages()[0].toStdString();
    EXPECT_TRUE(TestDialogs().messages()[1].contains(
        QStringLiteral("(GCstar): добавлено фильмов: 1. Уже есть в каталоге: 1. Дополнено: 1.")))
        << TestDialogs().messages()[1].toStdString();
    // The same file again adds nothing; nothing is left to fill, so nothing is asked.
    TestDialogs().clear();
    TestDialogs().files.push_back(file);
    page->Controls().mnuImportFrom->trigger();
    EXPECT_EQ(Model().Count(), before + 1);
    ASSERT_EQ(TestDialogs().messages().size(), 1);
    EXPECT_TRUE(TestDialogs().messages()[0].contains(
        QStringLiteral("добавлено фильмов: 0. Уже есть в каталоге: 2.")));

    // A file it refuses: the message names it and the list stays.
    const QString bad = TestPath(QStringLiteral("bad.gcs"));
    {
        QFile f(bad);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version=\"1.0\"?><!DOCTYPE c [<!ENTITY e \"x\">]><collection "
                "type=\"GCfilms\"/>");
    }
    TestDialogs().clear();
    TestDialogs().files.push_back(bad);
    page->Controls().mnuImportFrom->trigger();
    EXPECT_EQ(Model().Count(), before + 1);
    ASSERT_EQ(TestDialogs().messages().size(), 1);
    EXPECT_TRUE(
        TestDialogs().messages()[0].startsWith(QStringLiteral("Фильмы не импортированы: ")));
    EXPECT_TRUE(TestDialogs().messages()[0].contains(QStringLiteral("bad.gcs")));
}

// The list menu writes the selected films to a Tellico file.
TEST_F(FilmsPageTest, TheSelectedFilmsGoToATellicoFile)
{
    Start(NamedFilms(3));
    Model().SelectAll();
    KeyUpInList(page->Controls());
    const QString file = TestPath(QStringLiteral("chosen.tc"));
    TestDialogs().clear();
    TestDialogs().files.push_back(file);
    page->Controls().mnuExportTellico->trigger();
    ASSERT_EQ(TestDialogs().messages().size(), 1);
    EXPECT_EQ(TestDialogs().messages()[0], QStringLiteral("Записано фильмов: 3. Изображений: 0."));
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(4) == "PK\x03\x04");
}
