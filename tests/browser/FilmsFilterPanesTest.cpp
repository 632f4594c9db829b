/*
 * Tests how the filter window, the film list and the picture panes of the films page act on each
 * other. The filter window is modal, so most of its tests hand their steps to WithFilter(), which
 * runs them inside the window's event loop and closes the window afterwards. Applying a filter
 * takes rows out of the list, and the annotation, screenshot and cover panes then have to follow
 * the film that is current. The picture tests tell screenshots from covers by colour and step the
 * screenshot timer by hand. The last tests send keys and clicks to the native window, so an open
 * completion list gets them first.
 */
#include "FilmsFixture.h"

#include "app/AppState.h"
#include "browser/FrmFilter.h"
#include "widgets/cScrollBars.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QCompleter>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <cerrno>

namespace
{

std::vector<TestFilm> FilterFilms()
{
    // The genres mix separators and letter case on purpose: "Драма; Война" and "драма, Комедия"
    // must split into single genres and meet as one "Драма". T3 has an empty format, which must
    // not become an entry.
    std::vector<TestFilm> films = NamedFilms(4);
    const char *genres[] = {"Драма; Война", "комедия", "драма, Комедия", "Ужасы"};
    const char *countries[] = {"СССР", "США, СССР", "Франция", "США"};
    const char *formats[] = {"720x576; 640x480", "640x480", "720x576", ""};
    for (int i = 0; i < 4; ++i)
    {
        films[i].fields[2] = QString::fromUtf8(genres[i]);
        films[i].fields[4] = QString::fromUtf8(countries[i]);
        films[i].fields[9] = QString::fromUtf8(formats[i]);
        // Stored with a point, whatever separator the list shows.
        films[i].fields[11] = QStringLiteral("25.000");
        films[i].fields[17] = QStringLiteral("note %1").arg(i);
    }
    return films;
}

QStringList Entries(QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    return items;
}

// Runs `inside` while the modal filter window is open, then closes it.
void WithFilter(FilmsPage &page, const std::function<void(FrmFilter &)> &inside)
{
    // Queued before the click below, which returns only when the window has closed. `inside` is
    // copied into the lambda, while `page` is held by reference and outlives the call.
    QTimer::singleShot(0, [&page, inside] {
        FrmFilter *filter = page.Filter();
        ASSERT_TRUE(filter);
        inside(*filter);
        // `inside` may have closed the window itself, for instance with Escape, so the page is
        // asked again instead of using `filter`.
        if (page.Filter())
            page.Filter()->ComXFilter_Click();
    });
    QTest::mouseClick(page.Controls().ComFilter, Qt::LeftButton);
}

TEST_F(FilmsPageTest, TheFilterWindowOffersEveryValueOnce)
{
    Start(FilterFilms());
    SetDecimalSeparator(QStringLiteral(","));
    // The list has to be rebuilt after the separator changes, so that its cells and the filter
    // entries both read 25,000.
    page->AddChildItems();
    WithFilter(*page, [&](FrmFilter &filter) {
        EXPECT_TRUE(filter.isModal());
        EXPECT_EQ(filter.windowTitle(), QStringLiteral("TVK Filter"));
        // Five genre words give four entries: "драма" joins "Драма" and "Комедия" joins "комедия",
        // the first spelling is kept, and the result is sorted without regard to case.
        EXPECT_EQ(Entries(filter.Box(0)), QStringList({"Война", "Драма", "комедия", "Ужасы"}));
        EXPECT_EQ(Entries(filter.Box(1)), QStringList({"СССР", "США", "Франция"}));
        // Formats are not split: "720x576; 640x480" stays one entry beside the two single formats.
        EXPECT_EQ(Entries(filter.Box(5)), QStringList({"640x480", "720x576", "720x576; 640x480"}));
        EXPECT_TRUE(Entries(filter.Box(4)).isEmpty());
        // The FPS entry is the value as the list shows it, so it keeps its films.
        EXPECT_EQ(Entries(filter.Box(7)), QStringList({"25,000"}));
        for (int b = 0; b < 10; ++b)
            EXPECT_EQ(filter.Box(b)->currentText(), QString());
        // Typing offers the entries that begin so.
        QCompleter *completer = filter.Box(1)->completer();
        ASSERT_TRUE(completer);
        // A small "с" finds СССР and США, so completion ignores case.
        completer->setCompletionPrefix(QStringLiteral("с"));
        EXPECT_EQ(completer->completionCount(), 2);
    });
    EXPECT_FALSE(page->Filter());
}

TEST(FrmFilterTest, FillingAgainReplacesTheEntriesAndWhatTheCompleterOffers)
{
    FrmFilter filter(nullptr, QString(), {});
    FilmFilter::BoxEntries first;
    first[2] = QStringList({"Бондарчук", "Тарковский", "Тодоровский"});
    filter.Fill(first);
    // Leaves text in the box, so that the second Fill() has something to clear.
    filter.Box(2)->setEditText(QStringLiteral("Тар"));
    FilmFilter::BoxEntries second;
    second[2] = QStringList({"Данелия", "Рязанов"});
    second[3] = QStringList({"1965"});
    filter.Fill(second);
    EXPECT_EQ(Entries(filter.Box(2)), second[2]);
    EXPECT_EQ(Entries(filter.Box(3)), second[3]);
    EXPECT_TRUE(Entries(filter.Box(0)).isEmpty());
    for (int b = 0; b < FilmFilter::kBoxCount; ++b)
    {
        // A combo box selects its first entry when it is filled from empty. Here nothing may be
        // selected, because a preset value would narrow the filter unasked.
        EXPECT_EQ(filter.Box(b)->currentIndex(), -1) << b;
        EXPECT_EQ(filter.Box(b)->currentText(), QString()) << b;
    }
    QCompleter *completer = filter.Box(2)->completer();
    ASSERT_TRUE(completer);
    completer->setCompletionPrefix(QStringLiteral("т"));
    // The first list had two names under this letter; none now means that the completer follows
    // the new entries.
    EXPECT_EQ(completer->completionCount(), 0);
    completer->setCompletionPrefix(QStringLiteral("р"));
    ASSERT_EQ(completer->completionCount(), 1);
    EXPECT_EQ(completer->currentCompletion(), QStringLiteral("Рязанов"));
}

// Typed text is taken as typed (no completion into the box) and offered entries
// carry no blank from before a comma, so picking one keeps every film it names.
TEST_F(FilmsPageTest, TheFilterTakesTheTypedTextAndOffersTrimmedEntries)
{
    std::vector<TestFilm> films = FilterFilms();
    // The blank before the comma must not survive into the entry: "драма " would fail to match the
    // plain "драма" of T1.
    films[0].fields[2] = QStringLiteral("драма , комедия");
    films[1].fields[2] = QStringLiteral("драма");
    // USSR and 1994 are there so that the "U" and "199" typed below begin an entry, which inline
    // completion would extend.
    films[2].fields[4] = QStringLiteral("USSR");
    films[3].fields[3] = QStringLiteral("1994");
    Start(films);
    WithFilter(*page, [&](FrmFilter &filter) {
        EXPECT_EQ(Entries(filter.Box(0)), QStringList({"драма", "комедия", "Ужасы"}));
        // Keyboard focus works only in the active window, and the focus calls below depend on it.
        QApplication::setActiveWindow(&filter);
        filter.Box(1)->setFocus();
        QTest::keyClicks(filter.Box(1)->lineEdit(), QStringLiteral("U"));
        EXPECT_EQ(filter.Box(1)->currentText(), QStringLiteral("U"));
        filter.Box(3)->setFocus();
        QTest::keyClicks(filter.Box(3)->lineEdit(), QStringLiteral("199"));
        EXPECT_EQ(filter.Box(3)->currentText(), QStringLiteral("199"));
        // The boxes work together, so the typed country and year are emptied to let the genre
        // alone decide.
        filter.Box(1)->setEditText(QString());
        filter.Box(3)->setEditText(QString());
        filter.Box(0)->setEditText(filter.Box(0)->itemText(0));
        filter.CommApplyFilter_Click();
        // Entry 0 is "драма", which T0, T1 and T2 contain; only T3 falls out.
        EXPECT_EQ(Titles(), QStringList({"T0", "T1", "T2"}));
    });
}

TEST_F(FilmsPageTest, ApplyingRemovesTheRowsThatDoNotMatchAndShowAllBringsThemBack)
{
    Start(FilterFilms(), 2);
    // The button's usual look is kept to compare with, since an active filter changes it.
    const QString normal = page->Controls().ComFilter->styleSheet();
    WithFilter(*page, [&](FrmFilter &filter) {
        filter.CommApplyFilter_Click(); // all boxes empty: nothing goes
        EXPECT_EQ(Model().Count(), 4);
        EXPECT_EQ(page->Controls().ComFilter->styleSheet(), normal);
        // A fragment in capitals: the filter looks for it anywhere in the field and ignores case.
        filter.Box(0)->setEditText(QStringLiteral("ДРАМ"));
        QTest::keyClick(filter.Box(0)->lineEdit(), Qt::Key_Return);
        EXPECT_TRUE(filter.isVisible());
        EXPECT_EQ(Titles(), QStringList({"T0", "T2"}));
        // T2 is now the second row but still record 2, so the number follows the film and not its
        // place in the list.
        EXPECT_EQ(CurrentRecNo(), 2);
        EXPECT_TRUE(State().g_bListDirty);
        EXPECT_NE(page->Controls().ComFilter->styleSheet(), normal);
        EXPECT_EQ(page->Controls().TextVAnnot->toPlainText(), QStringLiteral("note 2"));
        // The genre box still holds its text and both conditions must hold. T2 is from Франция,
        // which leaves T0.
        filter.Box(1)->setEditText(QStringLiteral("сср"));
        filter.CommApplyFilter_Click();
        EXPECT_EQ(Titles(), QStringList({"T0"}));
        EXPECT_EQ(CurrentRecNo(), 0);
        // The current film was removed and T0 took over. This index counts rows from 1, unlike the
        // record number above.
        EXPECT_EQ(State().g_lListIndex, 1);
        filter.CommClearFilter_Click();
        EXPECT_EQ(filter.Box(0)->currentText(), QString());
        // Clearing empties the typed text only; the four genres stay on offer.
        EXPECT_EQ(filter.Box(0)->count(), 4);
        // Escape leaves the whole list behind, whereas closing with ComXFilter keeps the filtered
        // rows.
        QTest::keyClick(filter.Box(2)->lineEdit(), Qt::Key_Escape);
    });
    EXPECT_EQ(Model().Count(), 4);
    EXPECT_EQ(CurrentRecNo(), 0);
    EXPECT_EQ(page->Controls().ComFilter->styleSheet(), normal);
    EXPECT_FALSE(page->Filter());
}

TEST_F(FilmsPageTest, AFilterThatKeepsNothingEmptiesThePanes)
{
    Start(FilterFilms());
    FilmFilter::BoxTexts texts;
    // No film has a value for box 4, so whatever is typed there matches nothing.
    texts[4] = QStringLiteral("Бельмондо");
    page->DelFilterItems(texts);
    EXPECT_EQ(Model().Count(), 0);
    EXPECT_EQ(page->Controls().TextVAnnot->toPlainText(), QString());
    // Keys and search buttons still work on the empty list, where there is no current film to
    // start from.
    KeyUpInList(page->Controls());
    QTest::mouseClick(page->Controls().ComFind, Qt::LeftButton);
    QTest::mouseClick(page->Controls().ComNext, Qt::LeftButton);
    EXPECT_EQ(Model().Count(), 0);
}

// Each screenshot has its own colour, so the colour in the viewer tells which step the cycle has
// reached.
const QColor kShot1(220, 30, 30), kShot2(30, 200, 30), kShot3(30, 30, 220), kCover(240, 200, 0);

std::vector<TestFilm> PictureFilms()
{
    std::vector<TestFilm> films = NamedFilms(3);
    films[0].pictures = {{19, {kShot1, QSize(320, 240)}},
                         {20, {kShot2, QSize(320, 240)}},
                         {21, {kShot3, QSize(320, 240)}},
                         {22, {kCover, QSize(900, 700)}}};
    // T1 has the first screenshot only and a cover that fits the pane; T2 has no pictures at all.
    films[1].pictures = {{19, {kShot1, QSize(224, 168)}}, {22, {kCover, QSize(100, 80)}}};
    return films;
}

TEST_F(FilmsPageTest, TheScreenshotCycleAfterARebuildAndAfterAClick)
{
    Start(PictureFilms());
    // Entering the page shows SnapShot3 without touching the cycle.
    EXPECT_TRUE(Near(Shown(page->Controls().Image0), kShot3));
    // A rebuild shows the second screenshot and leaves the state at 2, so the ticks go on with the
    // third and then wrap round to the first.
    page->AddChildItems();
    EXPECT_TRUE(Near(Shown(page->Controls().Image0), kShot2));
    EXPECT_EQ(page->g_iShotState, 2);
    const QColor afterRebuild[] = {kShot3, kShot1, kShot2, kShot3};
    for (const QColor &expected : afterRebuild)
    {
        // The tick is given by hand, so the test does not wait out the 1200 ms interval.
        TickTimer2(page->Controls());
        EXPECT_TRUE(Near(Shown(page->Controls().Image0), expected));
    }
    ClickRow(0);
    EXPECT_TRUE(Near(Shown(page->Controls().Image0), kShot1));
    EXPECT_TRUE(page->Controls().Timer2->isActive());
    EXPECT_EQ(page->Controls().Timer2->interval(), 1200);
    // After a click the first tick goes from screenshot 1 to 3 and not to 2; the second one comes
    // up only on the third tick.
    const QColor afterClick[] = {kShot3, kShot1, kShot2};
    for (const QColor &expected : afterClick)
    {
        TickTimer2(page->Controls());
        EXPECT_TRUE(Near(Shown(page->Controls().Image0), expected));
    }
    // The hidden box keeps the screenshot at its full 320 x 240, while the visible one stays at
    // 224 x 168.
    EXPECT_EQ(page->Controls().PicTempHid->Picture().size(), QSize(320, 240));
    EXPECT_EQ(page->Controls().Image0->size(), QSize(224, 168));
    // Only SnapShot1 stored: it stays through the cycle.
    ClickRow(1);
    // Four ticks take the cycle through all three steps and once more into the first.
    for (int i = 0; i < 4; ++i)
    {
        TickTimer2(page->Controls());
        EXPECT_TRUE(Near(Shown(page->Controls().Image0), kShot1)) << i;
    }
    // A key released in the list stops the cycle and clicks again.
    QTest::keyRelease(page->Controls().ListView, Qt::Key_Down);
    // The same state a rebuild leaves, so the cycle goes on from there in the same way.
    EXPECT_EQ(page->g_iShotState, 2);
}

TEST_F(FilmsPageTest, ALargeCoverGetsScrollBarsOfItsOverflow)
{
    Start(PictureFilms());
    QTest::mouseClick(page->Controls().ComShowFa, Qt::LeftButton);
    EXPECT_TRUE(page->Controls().picScrollBoxV->isVisible());
    EXPECT_FALSE(page->Controls().TextVAnnot->isVisible());
    EXPECT_TRUE(page->Controls().ComShowAn->isVisible());
    EXPECT_FALSE(page->Controls().ComShowFa->isVisible());
    EXPECT_EQ(page->Controls().PicFaceV->size(), QSize(900, 700));
    const QSize inner = page->Controls().picScrollBoxV->viewport()->size();
    cScrollBars &bars = *page->m_cScroll;
    ASSERT_TRUE(bars.Visible(cScrollBars::efsVertical));
    ASSERT_TRUE(bars.Visible(cScrollBars::efsHorizontal));
    // The range is the part of the cover that does not fit: a pane 300 high leaves 700 - 300 =
    // 400.
    EXPECT_EQ(bars.Max(cScrollBars::efsVertical), 700 - inner.height());
    EXPECT_EQ(bars.Max(cScrollBars::efsHorizontal), 900 - inner.width());
    const int overflow = 700 - inner.height();
    // The overflow is divided into pages no larger than the pane. With 400 over and a pane 300
    // high, 400 / 300 + 1 is 2 in whole numbers, and the page step is 200.
    EXPECT_EQ(bars.LargeChange(cScrollBars::efsVertical),
              overflow / (overflow / inner.height() + 1));
    bars.SetValue(cScrollBars::efsVertical, 25);
    bars.SetValue(cScrollBars::efsHorizontal, 40);
    EXPECT_EQ(page->Controls().PicFaceV->pos(), QPoint(-40, -25));
    EXPECT_TRUE(Near(Shown(page->Controls().PicFaceV), kCover));
    // A picture of the page for the eye, left in the build folder.
    form->grab().save(QStringLiteral(TVK_TEST_BUILD_DIR "/films-page.png"));

    ClickRow(1); // a small cover: no bars, at 0,0
    EXPECT_EQ(page->Controls().PicFaceV->size(), QSize(100, 80));
    EXPECT_FALSE(bars.Visible(cScrollBars::efsVertical));
    EXPECT_FALSE(bars.Visible(cScrollBars::efsHorizontal));
    EXPECT_EQ(page->Controls().PicFaceV->pos(), QPoint(0, 0));

    ClickRow(2); // no cover at all: a 0 x 0 box and no menu
    EXPECT_TRUE(State().m_bNoCover);
    EXPECT_EQ(page->Controls().PicFaceV->size(), QSize(0, 0));
}

TEST_F(FilmsPageTest, TheFittedViewFillsThePaneAndComesBack)
{
    Start(PictureFilms());
    QTest::mouseClick(page->Controls().ComShowFa, Qt::LeftButton);
    // trigger() flips the check before it signals, so setting the opposite first decides where it
    // ends: on here, and off again further down.
    page->Controls().mnuFaceFit->setChecked(false);
    page->Controls().mnuFaceFit->trigger();
    const QSize pane = page->Controls().picScrollBoxV->viewport()->size();
    EXPECT_TRUE(page->m_bFaceFit);
    EXPECT_EQ(page->Controls().PicFaceV->size(), pane);
    EXPECT_EQ(page->Controls().PicFaceV->pos(), QPoint(0, 0));
    EXPECT_FALSE(page->m_cScroll->Visible(cScrollBars::efsVertical));
    EXPECT_FALSE(page->m_cScroll->Visible(cScrollBars::efsHorizontal));
    EXPECT_TRUE(Near(Shown(page->Controls().PicFaceV), kCover));
    ClickRow(1); // the fitted view stays on for the next film
    EXPECT_EQ(page->Controls().PicFaceV->size(), pane);
    page->Controls().mnuFaceFit->setChecked(true);
    page->Controls().mnuFaceFit->trigger();
    EXPECT_FALSE(page->m_bFaceFit);
    EXPECT_EQ(page->Controls().PicFaceV->size(), QSize(100, 80));
    // Switching the fit on and off leaves the screenshot cycle running.
    EXPECT_TRUE(page->Controls().Timer2->isActive());
}

TEST_F(FilmsPageTest, ShowingTheCoverIsRefusedInMultiSelectionAndTheAnnotationCannotBeTyped)
{
    Start(PictureFilms());
    Model().SelectAll();
    // SelectAll() changes only the model; the key release is what makes the page take notice of
    // the selection.
    KeyUpInList(page->Controls());
    QTest::mouseClick(page->Controls().ComShowFa, Qt::LeftButton);
    EXPECT_FALSE(page->Controls().picScrollBoxV->isVisible());
    ClickRow(0);
    // Text set by the program goes in, while typed letters and Backspace must leave it as it is.
    page->Controls().TextVAnnot->setPlainText(QStringLiteral("fixed"));
    page->Controls().TextVAnnot->setFocus();
    QTest::keyClicks(page->Controls().TextVAnnot, QStringLiteral("abc"));
    QTest::keyClick(page->Controls().TextVAnnot, Qt::Key_Backspace);
    EXPECT_EQ(page->Controls().TextVAnnot->toPlainText(), QStringLiteral("fixed"));
}

TEST_F(FilmsPageTest, TheCoverCommandsSaveAndCopyTheCover)
{
    Start(PictureFilms());
    ClickRow(0);
    const QSize shot = page->Controls().PicTempHid->Picture().size();
    ASSERT_FALSE(shot.isEmpty());
    QTest::mouseClick(page->Controls().ComShowFa, Qt::LeftButton);
    const QString jpg = TestPath(QStringLiteral("cover"));
    // One answer for each save below: a jpg, a bmp with its extension in capitals, a png that the
    // dialog does not offer and that must write nothing, and an empty name for a cancelled dialog.
    TestDialogs().files = {jpg + QStringLiteral(".jpg"), TestPath(QStringLiteral("cover.BMP")),
                           TestPath(QStringLiteral("cover.png")), QString()};
    for (int i = 0; i < 4; ++i)
        page->Controls().mnuSaveFace->trigger();
    QImage saved(jpg + QStringLiteral(".jpg"));
    EXPECT_EQ(saved.size(), QSize(900, 700));
    // Naming the format makes Qt read the file as a BMP whatever its extension, so the content is
    // checked too.
    QImage bmp(TestPath(QStringLiteral("cover.BMP")), "BMP");
    EXPECT_EQ(bmp.size(), QSize(900, 700));
    EXPECT_FALSE(QFile::exists(TestPath(QStringLiteral("cover.png"))));
    // The viewer's full-size screenshot survives saving the cover.
    EXPECT_EQ(page->Controls().PicTempHid->Picture().size(), shot);
    QList<FakeDialogs::Asked> saves;
    for (const FakeDialogs::Asked &asked : TestDialogs().asked)
        if (asked.kind == QLatin1String("save"))
            saves << asked;
    // All four saves asked for a name, the refused one and the cancelled one included.
    ASSERT_EQ(saves.size(), 4);
    // The filter index counts from 1, so 2 is the JPG entry and agrees with the default extension.
    EXPECT_EQ(saves[0].request.filterIndex, 2);
    EXPECT_EQ(saves[0].request.defaultExt, QStringLiteral("jpg"));
    EXPECT_TRUE(saves[0].request.overwritePrompt);
    EXPECT_EQ(saves[0].request.filter, QStringLiteral("BMP (*.bmp)|*.bmp|JPG Q=80 (*.jpg)|*.jpg"));
    page->Controls().mnuCopyFace->trigger();
    const QImage copied = QGuiApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(900, 700));
}

// A cover that cannot be written is reported with the system's reason.
TEST_F(FilmsPageTest, SavingTheCoverWhereItCannotBeWrittenSaysWhy)
{
    Start(PictureFilms());
    ClickRow(0);
    QTest::mouseClick(page->Controls().ComShowFa, Qt::LeftButton);
    const QString folder = TestPath(QStringLiteral("no such folder"));
    TestDialogs().clear();
    // Both formats are tried, so each way of writing has to report its failure.
    TestDialogs().files = {folder + QStringLiteral("/cover.jpg"),
                           folder + QStringLiteral("/cover.bmp")};
    page->Controls().mnuSaveFace->trigger();
    page->Controls().mnuSaveFace->trigger();
    QList<FakeDialogs::Asked> told;
    // `asked` also records the save dialogs; only the messages are wanted here.
    for (const FakeDialogs::Asked &asked : TestDialogs().asked)
        if (asked.kind == QLatin1String("msg"))
            told << asked;
    ASSERT_EQ(told.size(), 2);
    for (const FakeDialogs::Asked &asked : told)
    {
        EXPECT_EQ(asked.flags, Dialogs::vbCritical);
        // The expected words are taken from the system at run time, so the check holds in any
        // system language.
        EXPECT_TRUE(asked.text.contains(qt_error_string(ENOENT))) << asked.text.toStdString();
    }
    // A failed save must not create the folder either.
    EXPECT_FALSE(QFileInfo::exists(folder));
}

} // namespace

// Keys and clicks as the window system delivers them, so that an open list of
// offered entries gets them first, as it does for the user.
void TypeInto(QWidget *window, const QString &text)
{
    // Only the text counts, so the key code stays unknown. windowHandle() is null until the window
    // has been created natively, so it has to be shown first.
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, window->windowHandle(), Qt::Key_unknown, QString(c),
                            Qt::NoModifier);
}

void ClickOn(QWidget *window, QWidget *button)
{
    // The click is sent to the window, so the button's centre is translated into window
    // coordinates.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      button->mapTo(window, button->rect().center()));
}

TEST_F(FilmsPageTest, TypedTextFiltersWhetherAppliedByTheButtonOrByEnter)
{
    // The cases cover a full word, a beginning in small letters and a word that no film has, by
    // button and by Enter. "сша" keeps T1 and T3, since T1 lists "США, СССР"; "Вестерн" opens no
    // list and keeps nothing.
    const struct
    {
        int box;
        const char16_t *typed;
        bool enter;   // else the button
        bool offered; // the typed text begins an entry, so the list of entries is open
        QStringList kept;
    } cases[] = {
        {0, u"Драма", false, true, {"T0", "T2"}}, {0, u"драм", false, true, {"T0", "T2"}},
        {0, u"Драма", true, true, {"T0", "T2"}},  {1, u"Франц", true, true, {"T2"}},
        {1, u"сша", false, true, {"T1", "T3"}},   {0, u"Вестерн", false, false, {}},
        {0, u"Вестерн", true, false, {}},
    };
    Start(FilterFilms());
    for (const auto &c : cases)
    {
        const QString typed = QString::fromUtf16(c.typed);
        SCOPED_TRACE(typed.toStdString() + (c.enter ? " + Enter" : " + click"));
        // The case before took rows away; the rebuild brings all four films back, so the cases do
        // not depend on each other.
        page->AddChildItems();
        WithFilter(*page, [&](FrmFilter &filter) {
            QApplication::setActiveWindow(&filter);
            QComboBox *box = filter.Box(c.box);
            box->setFocus();
            TypeInto(&filter, typed);
            EXPECT_EQ(box->currentText(), typed);
            // Whether the list of entries is open decides who gets the next key or click first, so
            // it is made sure of before applying.
            EXPECT_EQ(box->completer()->popup()->isVisible(), c.offered);
            if (c.enter)
                QTest::sendKeyEvent(QTest::Click, filter.windowHandle(), Qt::Key_Return, QString(),
                                    Qt::NoModifier);
            else
                ClickOn(&filter, filter.CommApplyFilter);
            // A single Enter or click must apply the filter even with the list open; if it only
            // closed the list, all four films would still be here.
            EXPECT_EQ(Titles(), c.kept);
            EXPECT_FALSE(box->completer()->popup()->isVisible());
            EXPECT_TRUE(filter.isVisible());
        });
    }
}
