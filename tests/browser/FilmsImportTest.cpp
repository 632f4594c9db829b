#include "FilmsFixture.h"
#include "StopProgress.h"

#include "app/AppState.h"
#include "platform/Sqlite.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"

#include <QAction>
#include <QFile>
#include <QGroupBox>
#include <QProgressDialog>

// "Импорт из CSV..." adds the file's films to the list and tells what it did
// in the pack's words; a cancelled dialog does nothing.
TEST_F(FilmsPageTest, TheFilmsOfACsvFileJoinTheList)
{
    Start(NamedFilms(2));
    const int before = Model().Count();
    EXPECT_EQ(form->FrameView->title(),
              State().m_sViewCaption + QStringLiteral(" %1)").arg(before));
    const QString csv = TestPath(QStringLiteral("films.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QStringLiteral("Название;Год;Рейтинг\r\nСолярис;1972;9\r\nДолгий фильм;")
                       .toUtf8() +
                   QByteArray(25, '1') + "\r\n");
    }
    TestDialogs().clear();
    page->Controls().mnuImportCSV->trigger(); // cancelled
    EXPECT_EQ(Model().Count(), before);
    EXPECT_TRUE(TestDialogs().messages().isEmpty());

    TestDialogs().files.push_back(csv);
    page->Controls().mnuImportCSV->trigger();
    ASSERT_EQ(Model().Count(), before + 2);
    // The page stays shown, so its caption counts the films that came in.
    EXPECT_EQ(form->FrameView->title(),
              State().m_sViewCaption + QStringLiteral(" %1)").arg(before + 2));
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

namespace
{

// The films the catalogue holds, uncommitted ones of the connection's own
// transaction too; -1 when they cannot be counted.
int StoredCount(SqliteConnection &connection)
{
    auto count = Prepared(connection, "SELECT count(*) FROM Storage");
    return count && count->Step() == SqliteStep::Row ? int(count->ColumnInt64(0)) : -1;
}

} // namespace

// A long import shows its progress, titled as its command, soon; Cancel, Esc
// or the close button stop it and roll it back whole: no film of the file is
// added, and the message says so. Not stopped, the same file comes in whole.
TEST_F(FilmsPageTest, AnImportStoppedFromItsProgressDialogAddsNothing)
{
    Start(NamedFilms(2));
    constexpr int kRows = 3000;
    const QString csv = TestPath(QStringLiteral("many.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray text = QStringLiteral("Название;Год\r\n").toUtf8();
        for (int n = 1; n <= kRows; ++n)
            text += "Imported " + QByteArray::number(n) + ";1999\r\n";
        file.write(text);
    }
    SqliteConnection &connection = *State().m_dbCatalog->Connection();
    const int before = StoredCount(connection);
    ASSERT_GE(before, 0);
    const int listed = Model().Count();
    for (const Stop stop : {Stop::CancelButton, Stop::EscapeKey, Stop::CloseButton})
    {
        SCOPED_TRACE(int(stop));
        TestDialogs().clear();
        TestDialogs().files.push_back(csv);
        int storedAtStop = 0;
        const auto ready = [&] {
            storedAtStop = StoredCount(connection);
            return storedAtStop >= before + 128;
        };
        ASSERT_TRUE(StopProgressWhen(*form, ready, stop, QStringLiteral("Импорт из CSV..."),
                                     [this] { page->Controls().mnuImportCSV->trigger(); }));
        ASSERT_LT(storedAtStop, before + kRows) << "every row was stored before the stop";
        EXPECT_EQ(StoredCount(connection), before);
        EXPECT_EQ(State().m_rsCatalog->RecordCount(), before);
        EXPECT_EQ(Model().Count(), listed);
        EXPECT_EQ(form->findChild<QProgressDialog *>(), nullptr);
        EXPECT_EQ(TestDialogs().messages(),
                  QStringList{QStringLiteral("Импорт остановлен; фильмы не добавлены.")});
        ASSERT_FALSE(TestDialogs().asked.isEmpty());
        EXPECT_EQ(TestDialogs().asked.last().flags, Dialogs::vbOKOnly | Dialogs::vbInformation);
    }
    TestDialogs().clear();
    TestDialogs().files.push_back(csv);
    page->Controls().mnuImportCSV->trigger();
    EXPECT_EQ(StoredCount(connection), before + kRows);
    EXPECT_EQ(Model().Count(), listed + kRows);
    ASSERT_EQ(TestDialogs().messages().size(), 1);
    EXPECT_TRUE(TestDialogs().messages().first().startsWith(
        QStringLiteral("Добавлено фильмов: %1. ").arg(kRows)));
}

// Cancel pressed while the last rows go in, when every row is stored but not
// yet committed, still leaves the catalogue as it was.
TEST_F(FilmsPageTest, AnImportStoppedAtItsLastRowsAddsNothing)
{
    Start(NamedFilms(2));
    constexpr int kRows = 1000;
    const QString csv = TestPath(QStringLiteral("last.csv"));
    {
        QFile file(csv);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QByteArray text = QStringLiteral("Название\r\n").toUtf8();
        for (int n = 1; n <= kRows; ++n)
            text += "Late " + QByteArray::number(n) + "\r\n";
        file.write(text);
    }
    SqliteConnection &connection = *State().m_dbCatalog->Connection();
    const int before = StoredCount(connection);
    ASSERT_GE(before, 0);
    const int listed = Model().Count();
    TestDialogs().clear();
    TestDialogs().files.push_back(csv);
    const auto allStored = [&] { return StoredCount(connection) == before + kRows; };
    ASSERT_TRUE(StopProgressWhen(*form, allStored, Stop::CancelButton,
                                 QStringLiteral("Импорт из CSV..."),
                                 [this] { page->Controls().mnuImportCSV->trigger(); }));
    EXPECT_EQ(StoredCount(connection), before);
    EXPECT_EQ(Model().Count(), listed);
    EXPECT_EQ(TestDialogs().messages(),
              QStringList{QStringLiteral("Импорт остановлен; фильмы не добавлены.")});
}
