/*
 * Drives the real window through one long story: the People page writes a card with a pasted
 * photo, a second window reads it back from the files, and the words of its name mark films that
 * the Films page then shows. Each stage relies on what the one before it left behind.
 */
#include "PeopleFixture.h"

#include <QClipboard>

// A person added with a photo survives a restart, is found as typed and
// marks their films.
TEST_F(PeopleTest, AddAPersonRestartFindAndMarkTheirFilms)
{
    Start({{QStringLiteral("Someone Else"), {}, {}, {}}},
          {{QStringLiteral("Solaris"), QString::fromUtf8("Андрей Тарковский"), QString::fromUtf8("Донатас Банионис")},
           {QStringLiteral("Other"), QStringLiteral("Nobody"), QStringLiteral("Nobody")},
           {QStringLiteral("Stalker"), QString::fromUtf8("А. Тарковский"), QString::fromUtf8("Кайдановский")}});
    Go(5);
    QTest::mouseClick(page->Controls().ComAddAct, Qt::LeftButton);
    TypeText(page->Controls().TextActName, QString::fromUtf8("Андрей Тарковский"));
    QImage photo(640, 480, QImage::Format_RGB888);
    photo.fill(QColor(30, 60, 220));
    QApplication::clipboard()->setImage(photo);
    QTest::mouseClick(page->Controls().ComActPast, Qt::LeftButton);
    QTest::mouseClick(page->Controls().ComActSave, Qt::LeftButton);
    ASSERT_TRUE(Messages().isEmpty()) << Messages().join(QLatin1Char('|')).toStdString();

    // The second window comes from Launch, not Start, because Start would write the people file
    // anew and lose the added card.
    form->close();
    form.reset();
    Launch();
    Go(5);
    EXPECT_EQ(form->FrameActer->title(), QString::fromUtf8("Люди кино (2)"));
    // Typed from the middle of the surname and in mixed case, so the search must match inside a
    // name and ignore case.
    TypeText(page->Controls().TextSearchLVActTypeHid, QString::fromUtf8("тАРк"));
    EXPECT_EQ(SelectedName(), QString::fromUtf8("Андрей Тарковский"));
    EXPECT_EQ(page->Controls().TextActName->text(), QString::fromUtf8("Андрей Тарковский"));
    EXPECT_FALSE(State().m_bNoFoto);
    EXPECT_EQ(page->Controls().PicActFoto->size(), QSize(640, 480));
    EXPECT_TRUE(page->Controls().ma_cScroll->Visible(cScrollBars::efsVertical));

    ASSERT_EQ(Words(), (QStringList{QString::fromUtf8("Андрей"), QString::fromUtf8("Тарковский")}));
    QListWidget *words = page->Controls().ListBActHid;
    // Item 1 is the surname. With "Андрей" chosen as well, Stalker would drop out, since its
    // director is "А. Тарковский".
    QTest::mouseClick(words->viewport(), Qt::LeftButton, {}, words->visualItemRect(words->item(1)).center());
    QTest::mouseClick(page->Controls().ComSelMovIcon, Qt::LeftButton);
    EXPECT_EQ(page->Controls().LActMarkCount->text(), QString::fromUtf8("Помечено:  2"));
    Go(1);
    QStringList marked;
    for (const FilmRow &row : films->m_model->Rows())
        if (row.smallIcon == 1)
            marked << row.Cell(1);
    // Sorted so that the check does not depend on the order of the film rows.
    marked.sort();
    EXPECT_EQ(marked, (QStringList{QStringLiteral("Solaris"), QStringLiteral("Stalker")}));
}
