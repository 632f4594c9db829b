// Another catalogue opened: the Films page shows nothing of the one before.
#include "FilmsFixture.h"

#include "app/SettingsPage.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>

TEST_F(FilmsPageTest, TheCellLineIsEmptiedWhenAnotherCatalogueIsOpened)
{
    Start(NamedFilms(3));
    ClickRow(1);
    ASSERT_EQ(page->TextItemHid->text(), QStringLiteral("T1"));

    std::vector<TestFilm> others = NamedFilms(2);
    for (TestFilm &film : others)
        film.fields[0] = QStringLiteral("Other ") + film.fields[0].toString();
    const QString other = TestPath(QStringLiteral("other/films.mdb"));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(other).path()));
    WriteCatalog(other, others);
    form->VerticalMenu_MenuItemClick(1, 6);
    TestDialogs().clear();
    TestDialogs().files.push_back(other);
    form->Settings().ComOpenBD->click();
    ASSERT_EQ(State().g_sCatalogPath, other);
    form->VerticalMenu_MenuItemClick(1, 1);
    EXPECT_EQ(Titles(), QStringList({"Other T0", "Other T1"}));
    EXPECT_EQ(page->TextItemHid->text(), QString());
    // A click fills it again from the list now shown.
    ClickRow(0);
    EXPECT_EQ(page->TextItemHid->text(), QStringLiteral("Other T0"));
}
