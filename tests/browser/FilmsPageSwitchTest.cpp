#include "FilmsFixture.h"

#include "app/AppState.h"

#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTimer>

namespace
{

TEST_F(FilmsPageTest, AFilteredListComesBackWholeOnTheNextEntry)
{
    Start(NamedFilms(5), 3);
    FilmFilter::BoxTexts texts;
    texts[0] = QStringLiteral("nothing");
    State().g_bListDirty = true; // as "Применить фильтр" does
    page->DelFilterItems(texts);
    ASSERT_EQ(Model().Count(), 0);
    form->ShowPage(PageId::Settings);
    EXPECT_FALSE(page->Timer2->isActive());
    EXPECT_FALSE(form->FrameView->isVisible());
    form->ShowPage(PageId::Films);
    EXPECT_EQ(Model().Count(), 5);
    EXPECT_EQ(CurrentRecNo(), 3);
    EXPECT_EQ(page->ComFilter->styleSheet(), QString());
    EXPECT_TRUE(form->FrameView->isVisible());
    EXPECT_TRUE(page->Timer2->isActive());
}

TEST_F(FilmsPageTest, AnEntryWithoutChangesKeepsTheListAndItsOrder)
{
    Start(NamedFilms(4), 2);
    page->ListView_ColumnClick(18);
    page->ListView_ColumnClick(18);
    ClickRow(3); // record 0
    form->ShowPage(PageId::Settings);
    form->ShowPage(PageId::Films);
    EXPECT_EQ(Column(18), QStringList({"3", "2", "1", "0"}));
    EXPECT_EQ(CurrentRecNo(), 0);
}

TEST_F(FilmsPageTest, ADoubleClickOpensTheEditorButNotForSeveralFilms)
{
    Start(NamedFilms(3));
    QTest::mouseDClick(page->ListView->viewport(), Qt::LeftButton, {}, CellCentre(1, 0));
    EXPECT_EQ(State().g_iCurPage, 2);
    form->ShowPage(PageId::Films);
    Model().SelectAll();
    page->ListView_Click();
    ASSERT_TRUE(State().g_bMultiSel);
    page->ListView_DblClick();
    EXPECT_EQ(State().g_iCurPage, 1);
}

TEST_F(FilmsPageTest, TheRightButtonOpensTheListMenuAlsoInMultiSelection)
{
    Start(NamedFilms(3));
    QStringList shown;
    const auto closeMenu = [&shown] {
        if (QWidget *popup = QApplication::activePopupWidget())
        {
            shown << popup->objectName();
            popup->close();
        }
    };
    QTimer::singleShot(0, closeMenu);
    QTest::mousePress(page->ListView->viewport(), Qt::RightButton, {}, CellCentre(0, 0));
    Model().SelectAll();
    page->ListView_Click();
    QTimer::singleShot(0, closeMenu);
    page->ListView_MouseDown(2, CellCentre(1, 0));
    EXPECT_EQ(shown, QStringList({"popLVHid", "popLVHid"}));
    QStringList items;
    for (QAction *action : page->popLVHid->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    EXPECT_EQ(items, QStringList({"mnuPlayM", "-", "mnuEditMov", "mnuAddNewMov", "-", "mnuCopyLV",
                                  "mnuHTML", "mnuCSV", "mnuImportCSV", "mnuImportFrom", "mnuExportTellico",
                                  "mnuExportGcstar", "mnuStats"}));
}

TEST_F(FilmsPageTest, TheEditorAndNewPagesTurnMultipleSelectionOff)
{
    Start(NamedFilms(3));
    ASSERT_TRUE(page->ListView->MultiSelect());
    form->ShowPage(PageId::Editor);
    EXPECT_FALSE(page->ListView->MultiSelect());
    form->ShowPage(PageId::Settings);
    form->ShowPage(PageId::Films); // nothing changed: no rebuild
    EXPECT_FALSE(page->ListView->MultiSelect());
    State().g_bListDirty = true;
    form->ShowPage(PageId::New);
    form->ShowPage(PageId::Films);
    EXPECT_TRUE(page->ListView->MultiSelect()); // the rebuild turns it on again
}

} // namespace
