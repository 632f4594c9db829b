/*
 * Imports a small CSV file through the Films page's menu action and checks the list, the
 * catalogue's record count and the message shown afterwards.
 */
#include "FilmsFixture.h"

#include "app/AppState.h"

#include <QAction>
#include <QFile>

// "Импорт из CSV..." adds the file's films to the list and tells what it did
// in the pack's words; a cancelled dialog does nothing.
TEST_F(FilmsPageTest, TheFilmsOfACsvFileJoinTheList)
{
    Start(NamedFilms(2));
    const int before = Model().Count();
    const QString csv = TestPath(QStringLiteral("films.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The header has a column that is not imported, "Рейтинг". The second film has a year of
        // 25 digits, over the limit of 20 characters, and its line ends before the third column;
        // it is still added, with the year cut.
        file.write(QStringLiteral("Название;Год;Рейтинг\r\nСолярис;1972;9\r\nДолгий фильм;")
                       .toUtf8() +
                   QByteArray(25, '1') + "\r\n");
    }
    TestDialogs().clear();
    page->mnuImportCSV->trigger(); // cancelled
    EXPECT_EQ(Model().Count(), before);
    EXPECT_TRUE(TestDialogs().messages().isEmpty());

    TestDialogs().files.push_back(csv);
    page->mnuImportCSV->trigger();
    ASSERT_EQ(Model().Count(), before + 2);
    EXPECT_TRUE(Titles().contains(QStringLiteral("Солярис")));
    EXPECT_EQ(State().m_rsCatalog->RecordCount(), before + 2);
    ASSERT_EQ(TestDialogs().messages().size(), 1);
    const QString said = TestDialogs().messages().first();
    EXPECT_TRUE(said.startsWith(QStringLiteral("Добавлено фильмов: 2. Пропущено строк: 0. "
                                               "Сокращено значений: 1.")))
        << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Пропущены столбцы: Рейтинг")));
    EXPECT_TRUE(said.contains(QStringLiteral("строка 3, Год: сокращено до 20 знаков")));
}
