/*
 * Loads a generated catalogue of 20000 films into the main form and drives the Films page through
 * sorting, searching and filtering at that size. The catalogue has to be in place before the form
 * loads. The steps share one list model, so each starts from the rows and order the previous one
 * left: sort by eight columns, return to ascending record order, find one title, then filter and
 * show everything again.
 */
#include "FilmsFixture.h"

#include "app/AppState.h"
#include "browser/FilmSort.h"
#include "StatusValues.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>

namespace
{

// A large catalogue in place of the template's blank record: every field but
// Company, TimeMS and the pictures filled.
void WriteLargeCatalog(int count)
{
    const QStringList genres = {"драма", "Комедия", "фантастика; драма", "Триллер"};
    std::vector<Film> films(static_cast<size_t>(count));
    for (int n = 0; n < count; ++n)
    {
        // 7919 shares no factor with 20000, so k takes each value from 0 to 19999 once: n = 0, 1,
        // 2, 3 give 0, 7919, 15838, 3757. The product fits an int up to about n = 271000.
        const int k = (n * 7919) % count; // scattered values
        Film &film = films[size_t(n)];
        film.MovieName = QStringLiteral("Фильм %1").arg(k);
        film.Label = QStringLiteral("m%1").arg(k % 13);
        film.Janr = genres[k % genres.size()];
        film.Year = k % 50 == 0 ? QStringLiteral("1999-2001") : QString::number(1950 + k % 70);
        film.Country = k % 2 ? QStringLiteral("США") : QStringLiteral("Россия");
        film.Regisser = QStringLiteral("Режиссёр %1").arg(k % 300);
        film.Role = QStringLiteral("Актёр %1, Актриса %2").arg(k % 97).arg(k % 89);
        film.Time = QStringLiteral("%1:%2:07").arg(k % 30).arg(k % 60, 2, 10, QLatin1Char('0'));
        film.Resolution = QStringLiteral("720 x 304");
        film.AudioFormat = QStringLiteral("MP3");
        film.FPS = k % 3 ? QStringLiteral("25.000") : QStringLiteral("23.976");
        film.FileLen = 500000 + (k * 31) % 900000;
        film.CDN = QString::number(k % 400);
        film.Video = QStringLiteral("XviD");
        film.FileName = QStringLiteral("film_%1.avi").arg(k);
        film.User = k % 9 ? QString() : QStringLiteral("Петров");
        film.Annotation = QStringLiteral("Описание %1.").arg(k);
    }
    using namespace FilmColumn;
    PlaceProgramCatalog(
        films, BlankRecord::Removed,
        FilmColumns({MovieName, Label, Janr, Year, Country, Regisser, Role, Time, Resolution,
                     AudioFormat, FPS, FileLen, CDN, Video, FileName, User, Annotation}));
}

TEST_F(FilmsPageTest, ALargeCatalogueSortsSearchesAndFilters)
{
    constexpr int kFilms = 20000;
    WriteLargeCatalog(kFilms);
    form = std::make_unique<FrmMain>();
    auto owned = std::make_unique<FilmsPage>(*form);
    // Ownership passes to the form below, and this raw pointer does not keep the page alive.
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
        // An unchanged order also needs ties to keep their places: k = 1 and k = 71 both have the
        // year 1951.
        for (size_t i = 0; i < again.size(); ++i)
            ASSERT_EQ(again[i], static_cast<int>(i)) << "column " << column;
    }

    ClickColumnHeader(page->Controls(), 18);
    // Each click flips the direction, so a second one is needed if the first ended descending.
    if (page->SortDescending())
        ClickColumnHeader(page->Controls(), 18);
    page->Controls().CombFind->setCurrentIndex(0);
    // Only n = 2321 has k = 19999, and the lower-case text must still find its capitalised title.
    page->Controls().TextFind->setText(QStringLiteral("фильм %1").arg(kFilms - 1));
    QTest::mouseClick(page->Controls().ComFind, Qt::LeftButton);
    EXPECT_EQ(Model().Row(Model().Current()).CellView(1),
              QStringLiteral("Фильм %1").arg(kFilms - 1));

    FilmFilter::BoxTexts texts;
    // Even k have Россия and a genre with драма, odd k have neither, so 10000 of the films meet
    // both conditions.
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
