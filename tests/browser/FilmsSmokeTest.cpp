#include "FilmsFixture.h"

#include "app/AppState.h"
#include "browser/FilmSort.h"
#include "platform/Sqlite.h"
#include "StatusValues.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

namespace
{

// A large catalogue written in one transaction: every text field filled.
void WriteLargeCatalog(const QString &path, int films)
{
    ASSERT_TRUE(WriteTemplate(kCatalogTemplate, path));
    auto connection = OpenedConnection(path, false);
    ASSERT_TRUE(connection);
    SqliteTransaction transaction(*connection);
    ASSERT_TRUE(transaction.Begin());
    ASSERT_TRUE(connection->Execute("DELETE FROM Storage"));
    auto insert = Prepared(
        *connection,
        "INSERT INTO Storage (MovieName, Label, Janr, Year, Country, Regisser, Role, Time, "
        "Resolution, AudioFormat, FPS, FileLen, CDN, Video, FileName, User, Annotation) "
        "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)");
    ASSERT_TRUE(insert);
    const QStringList genres = {"драма", "Комедия", "фантастика; драма", "Триллер"};
    for (int n = 0; n < films; ++n)
    {
        const int k = (n * 7919) % films; // scattered values
        insert->BindText(1, QStringLiteral("Фильм %1").arg(k));
        insert->BindText(2, QStringLiteral("m%1").arg(k % 13));
        insert->BindText(3, genres[k % genres.size()]);
        insert->BindText(4, k % 50 == 0 ? QStringLiteral("1999-2001")
                                        : QString::number(1950 + k % 70));
        insert->BindText(5, k % 2 ? QStringLiteral("США") : QStringLiteral("Россия"));
        insert->BindText(6, QStringLiteral("Режиссёр %1").arg(k % 300));
        insert->BindText(7, QStringLiteral("Актёр %1, Актриса %2").arg(k % 97).arg(k % 89));
        insert->BindText(
            8, QStringLiteral("%1:%2:07").arg(k % 30).arg(k % 60, 2, 10, QLatin1Char('0')));
        insert->BindText(9, QStringLiteral("720 x 304"));
        insert->BindText(10, QStringLiteral("MP3"));
        insert->BindText(11, k % 3 ? QStringLiteral("25.000") : QStringLiteral("23.976"));
        insert->BindInt64(12, 500000 + (k * 31) % 900000);
        insert->BindText(13, QString::number(k % 400));
        insert->BindText(14, QStringLiteral("XviD"));
        insert->BindText(15, QStringLiteral("film_%1.avi").arg(k));
        insert->BindText(16, k % 9 ? QString() : QStringLiteral("Петров"));
        insert->BindText(17, QStringLiteral("Описание %1.").arg(k));
        ASSERT_EQ(insert->Step(), SqliteStep::Done);
        insert->Reset();
    }
    ASSERT_TRUE(transaction.Commit());
}

TEST_F(FilmsPageTest, ALargeCatalogueSortsSearchesAndFilters)
{
    constexpr int kFilms = 20000;
    WriteLargeCatalog(ProgramFile(QStringLiteral("tvk.mdb")), kFilms);
    form = std::make_unique<FrmMain>();
    auto owned = std::make_unique<FilmsPage>(*form);
    page = owned.get();
    form->RegisterPage(std::move(owned), {1});
    form->show();
    form->Form_Load();
    ASSERT_EQ(Model().Count(), kFilms);
    EXPECT_TRUE(form->FrameView->title().endsWith(QStringLiteral(" 20000)")));

    const FilmSort::Context context = FilmSort::Context::System();
    for (int column : {1, 3, 4, 9, 12, 13, 17, 18})
    {
        ClickColumnHeader(page->Controls(), column);
        // Sorting the sorted rows again in the same direction changes nothing.
        const std::vector<int> again =
            FilmSort::SortOrder(Model().Rows(), column, page->SortDescending(), context);
        for (size_t i = 0; i < again.size(); ++i)
            ASSERT_EQ(again[i], static_cast<int>(i)) << "column " << column;
    }

    ClickColumnHeader(page->Controls(), 18);
    if (page->SortDescending())
        ClickColumnHeader(page->Controls(), 18);
    page->Controls().CombFind->setCurrentIndex(0);
    page->Controls().TextFind->setText(QStringLiteral("фильм %1").arg(kFilms - 1));
    QTest::mouseClick(page->Controls().ComFind, Qt::LeftButton);
    EXPECT_EQ(Model().Row(Model().Current()).CellView(1),
              QStringLiteral("Фильм %1").arg(kFilms - 1));

    FilmFilter::BoxTexts texts;
    texts[0] = QStringLiteral("ДРАМА");
    texts[1] = QStringLiteral("россия");
    page->DelFilterItems(texts);
    EXPECT_GT(Model().Count(), 0);
    EXPECT_LT(Model().Count(), kFilms);
    for (const FilmRow &row : Model().Rows())
    {
        ASSERT_TRUE(row.CellView(3).contains(QStringLiteral("драма")));
        ASSERT_EQ(row.CellView(5), QStringLiteral("Россия"));
    }
    page->CommShowAll();
    EXPECT_EQ(Model().Count(), kFilms);
}

} // namespace
