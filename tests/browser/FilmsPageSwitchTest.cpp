/*
 * Checks what the Films page keeps and what it builds anew when the user leaves it and comes back,
 * and how it reacts to the mouse with one or several films selected. ShowPage does the switching,
 * and State().g_bListDirty decides the return: when set, the list is rebuilt from the catalogue;
 * when clear, rows, order and selection stay. Selections made through the model are followed by
 * KeyUpInList, after which the page's multi-selection flag is checked or relied on.
 */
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
    // None of the titles T0 to T4 contains this text, so the filter empties the list. The dirty
    // flag set above is what brings all five films back on the next entry.
    page->DelFilterItems(texts);
    ASSERT_EQ(Model().Count(), 0);
    form->ShowPage(PageId::Settings);
    EXPECT_FALSE(page->Controls().Timer2->isActive());
    EXPECT_FALSE(form->FrameView->isVisible());
    form->ShowPage(PageId::Films);
    EXPECT_EQ(Model().Count(), 5);
    // The film that was current at the start, record 3, is current again although its row had been
    // filtered out.
    EXPECT_EQ(CurrentRecNo(), 3);
    EXPECT_EQ(page->Controls().ComFilter->styleSheet(), QString());
    EXPECT_TRUE(form->FrameView->isVisible());
    EXPECT_TRUE(page->Controls().Timer2->isActive());
}

TEST_F(FilmsPageTest, AnEntryWithoutChangesKeepsTheListAndItsOrder)
{
    Start(NamedFilms(4), 2);
    ClickColumnHeader(page->Controls(), 18);
    // The first click sorts the column upwards and the second turns it round, giving 3, 2, 1, 0.
    // Row 3 therefore holds record 0, and a silent rebuild would show in the order.
    ClickColumnHeader(page->Controls(), 18);
    ClickRow(3); // record 0
    form->ShowPage(PageId::Settings);
    form->ShowPage(PageId::Films);
    EXPECT_EQ(Column(18), QStringList({"3", "2", "1", "0"}));
    EXPECT_EQ(CurrentRecNo(), 0);
}

TEST_F(FilmsPageTest, ADoubleClickOpensTheEditorButNotForSeveralFilms)
{
    Start(NamedFilms(3));
    QTest::mouseDClick(page->Controls().ListView->viewport(), Qt::LeftButton, {}, CellCentre(1, 0));
    EXPECT_EQ(State().g_iCurPage, 2);
    form->ShowPage(PageId::Films);
    Model().SelectAll();
    KeyUpInList(page->Controls());
    ASSERT_TRUE(State().g_bMultiSel);
    // Control is held so that the press does not reduce the selection to the film under the mouse.
    QTest::mouseDClick(page->Controls().ListView->viewport(), Qt::LeftButton, Qt::ControlModifier,
                       CellCentre(1, 0));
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
    // The open menu holds up the mouse press until it is closed. The closing call must therefore
    // be queued before the press, to run while the menu is up.
    QTimer::singleShot(0, closeMenu);
    QTest::mousePress(page->Controls().ListView->viewport(), Qt::RightButton, {}, CellCentre(0, 0));
    Model().SelectAll();
    KeyUpInList(page->Controls());
    QTimer::singleShot(0, closeMenu);
    QTest::mousePress(page->Controls().ListView->viewport(), Qt::RightButton, {}, CellCentre(1, 0));
    EXPECT_EQ(shown, QStringList({"popLVHid", "popLVHid"}));
    QStringList items;
    for (QAction *action : page->Controls().popLVHid->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->objectName());
    EXPECT_EQ(items, QStringList({"mnuPlayM", "-", "mnuEditMov", "mnuAddNewMov", "-", "mnuCopyLV",
                                  "mnuHTML", "mnuCSV", "mnuImportCSV", "mnuImportFrom",
                                  "mnuExportTellico", "mnuExportGcstar", "mnuStats", "mnuWriteNfo",
                                  "mnuCheckDisc", "mnuDuplicates", "mnuFileStates", "-",
                                  "mnuLend", "mnuLendDisc", "mnuReturn", "mnuLoans"}));
}

TEST_F(FilmsPageTest, TheEditorAndNewPagesTurnMultipleSelectionOff)
{
    Start(NamedFilms(3));
    ASSERT_TRUE(page->Controls().ListView->MultiSelect());
    form->ShowPage(PageId::Editor);
    EXPECT_FALSE(page->Controls().ListView->MultiSelect());
    form->ShowPage(PageId::Settings);
    form->ShowPage(PageId::Films); // nothing changed: no rebuild
    EXPECT_FALSE(page->Controls().ListView->MultiSelect());
    // Multiple selection is still off at this point, so finding it on at the end can only be the
    // work of the rebuild.
    State().g_bListDirty = true;
    form->ShowPage(PageId::New);
    form->ShowPage(PageId::Films);
    EXPECT_TRUE(page->Controls().ListView->MultiSelect()); // the rebuild turns it on again
}

} // namespace
