// Every way off the editor with a typed film: keys, the window's close box,
// changes made after a Save, and films whose headers hold odd values.
#include "EditorFixture.h"

#include "widgets/PictureBox.h"

#include <QAbstractItemView>
#include <QtEndian>

namespace
{

// A copy of `name` with main-header values replaced: each pair is the byte
// offset into the 'avih' data and the 32-bit value put there.
QString PatchedFilm(const char *name, const char *copy,
                    std::initializer_list<std::pair<int, quint32>> values)
{
    QFile source(AviFile(name));
    // A null name stands for failure here and below. The caller asserts that the name is not empty
    // before it opens the film.
    if (!source.open(QIODevice::ReadOnly))
        return QString();
    QByteArray bytes = source.readAll();
    // A RIFF chunk is a four-byte tag, a four-byte size and then the data, so the data starts 8
    // bytes after the tag. Offset 16, for example, is written at avih + 24.
    const qsizetype avih = bytes.indexOf("avih");
    if (avih < 0)
        return QString();
    // AVI stores its numbers little-endian, so the bytes are put in that order whatever the
    // machine uses. The values are overwritten in place and the file keeps its length.
    for (const auto &[offset, value] : values)
        qToLittleEndian<quint32>(value, bytes.data() + avih + 8 + offset);
    const QString file = TestPath(QString::fromLatin1(copy));
    QFile out(file);
    // Opening for writing empties a file left by an earlier call with the same copy name. A short
    // write counts as a failure, so a cut-off film is never handed to a test.
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return QString();
    return file;
}

// Offsets into the main header.
constexpr int kMicroSecPerFrame = 0;
constexpr int kTotalFrames = 16;
constexpr int kWidth = 32;
constexpr int kHeight = 36;

} // namespace

class LeavingTest : public EditorTest
{
protected:
    // A new film with a title typed, on the New page.
    void TypeNewFilm(const char *title)
    {
        Go(3);
        page->Controls().TextMName->setFocus();
        page->Controls().TextMName->setText(QString::fromUtf8(title));
    }

    // How many films have `title`, read from the file after the window closed.
    int FilmsTitled(const QString &title)
    {
        // Each comparison adds 1 or 0 to the count. The walk ends past the last film, so a caller
        // has to move the cursor before it reads a field again.
        int found = 0;
        Rs().MoveFirst();
        for (; !Rs().IsEOF(); Rs().MoveNext())
            found += Rs().Field(QStringLiteral("MovieName")).toString() == title;
        return found;
    }
};

// With a list open, Escape belongs to the list alone: the page, the typed title and the pending
// addition must all survive it, and no question may come up.
TEST_F(LeavingTest, EscapeOnAnOpenListOnlyClosesTheList)
{
    TypeNewFilm("Typed");
    // A combo box without items shows no popup, so both get some first.
    page->Controls().ComboGenre->addItems({"Драма", "Комедия"});
    page->Controls().ComboCountry->addItems({"Франция", "Италия"});
    for (QComboBox *combo : {page->Controls().ComboGenre, page->Controls().ComboCountry})
    {
        SCOPED_TRACE(combo->objectName().toStdString());
        combo->setFocus();
        combo->showPopup();
        QTRY_VERIFY_WITH_TIMEOUT(combo->view()->isVisible(), 2000);
        // The key goes to the list's view and not to the combo box, because the open popup is what
        // receives the keyboard.
        QTest::keyClick(combo->view(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!combo->view()->isVisible(), 2000);
        // Whatever the key left in the event queue runs now, so a page switch that comes late
        // would still be caught by the checks.
        QApplication::processEvents();
        EXPECT_EQ(State().g_iCurPage, 3);
        EXPECT_EQ(page->Controls().TextMName->text(), "Typed");
        EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditAdd);
        EXPECT_TRUE(Messages().isEmpty());
    }
}

// Escape outside a list is a way off the page, so it raises the save question. Yes stores the film
// and leaves, No drops it and leaves, Cancel does neither.
TEST_F(LeavingTest, EscapeElsewhereAsksWhetherToSave)
{
    const struct
    {
        int answer;
        int landsOn;
        int stored; // films titled "Typed" once the question is answered
    } cases[] = {{Dialogs::vbYes, 1, 1}, {Dialogs::vbNo, 1, 0}, {Dialogs::vbCancel, 3, 0}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.answer);
        TypeNewFilm("Typed");
        TestDialogs().clear();
        // The answer is queued before the key is sent, since the question is asked and answered
        // while the key is being handled.
        TestDialogs().answers = {c.answer};
        QTest::keyClick(page->Controls().TextMName, Qt::Key_Escape);
        EXPECT_EQ(Messages(), QStringList({"msg 6"}));
        ASSERT_FALSE(TestDialogs().asked.isEmpty());
        EXPECT_EQ(TestDialogs().asked[0].flags, int(Dialogs::vbYesNoCancel));
        EXPECT_EQ(State().g_iCurPage, c.landsOn);
        if (c.answer == Dialogs::vbCancel)
        {
            EXPECT_EQ(page->Controls().TextMName->text(), "Typed");
            EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditAdd);
            // Cancel left the addition open. It is dropped here, before FilmsTitled moves the
            // cursor the addition belongs to.
            Rs().CancelUpdate();
        }
        EXPECT_EQ(FilmsTitled("Typed"), c.stored);
        // Start the next case from the Films page with only the blank film.
        Go(1);
        Rs().MoveFirst();
        // Films go from the end until one is left, which spares the blank film at the front. After
        // Yes that is one deletion, from 2 records to 1; after the other answers the loop does
        // nothing.
        while (Rs().RecordCount() > 1)
        {
            Rs().MoveLast();
            EXPECT_TRUE(Rs().Delete());
        }
    }
}

// Once saved, the film needs no question. The count of exactly 1 also shows that Escape neither
// loses the stored film nor stores it a second time.
TEST_F(LeavingTest, EscapeWithNothingPendingLeavesWithoutAQuestion)
{
    TypeNewFilm("Saved");
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    TestDialogs().clear();
    QTest::keyClick(page->Controls().TextMName, Qt::Key_Escape);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(State().g_iCurPage, 1);
    EXPECT_EQ(FilmsTitled("Saved"), 1);
}

// The cases run in this order for a reason: Cancel keeps the window, so No can use the same one,
// and only Yes needs a new window. Yes also comes last so that its stored film cannot disturb the
// count of another case.
TEST_F(LeavingTest, ClosingTheWindowAsksWhetherToSave)
{
    const struct
    {
        int answer;
        bool closed;
        int stored;
    } cases[] = {{Dialogs::vbCancel, false, 0}, {Dialogs::vbNo, true, 0}, {Dialogs::vbYes, true, 1}};
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.answer);
        if (!main->isVisible())
        {
            // The last case closed the window: a fresh one on the same file.
            TearDown();
            main = std::make_unique<FrmMain>();
            // RegisterPage takes over the page, so the test keeps only a plain pointer to it. The
            // page serves two numbers, 2 for editing a film and 3 for a new one.
            page = static_cast<EditorPage *>(
                main->RegisterPage(std::make_unique<EditorPage>(*main), {2, 3}));
            // The new window needs its numbered message texts again, or the check for "msg 6"
            // below would not match. The entry at index 0 is left as it is.
            for (size_t i = 1; i < State().g_asMsg.size(); ++i)
                State().g_asMsg[i] = QStringLiteral("msg %1").arg(i);
            OpenCatalogFile();
            main->show();
        }
        TypeNewFilm("Typed");
        TestDialogs().clear();
        TestDialogs().answers = {c.answer};
        EXPECT_EQ(main->close(), c.closed);
        EXPECT_EQ(Messages(), QStringList({"msg 6"}));
        // This has to hold before going on: the first branch uses the open cursor, and the second
        // expects the databases to be closed.
        ASSERT_EQ(main->isVisible(), !c.closed);
        if (!c.closed)
        {
            ASSERT_TRUE(State().m_rsCatalog);
            EXPECT_EQ(page->Controls().TextMName->text(), "Typed");
            EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditAdd);
            Rs().CancelUpdate();
            Go(1);
        }
        else
        {
            EXPECT_FALSE(State().m_rsCatalog); // shut down: the databases are closed
            // Closing shut the databases, so the file is opened again to see what really reached
            // it.
            OpenCatalogFile();
            EXPECT_EQ(FilmsTitled("Typed"), c.stored);
        }
    }
}

// Yes to the question is not enough to close. When the save fails the window has to stay, since
// closing would lose what was typed.
TEST_F(LeavingTest, ClosingAfterAFailedSaveStays)
{
    TypeNewFilm("Typed");
    page->m_sTime = QString(40, QLatin1Char('9')); // wider than any Time column
    TestDialogs().answers = {Dialogs::vbYes};
    EXPECT_FALSE(main->close());
    ASSERT_TRUE(main->isVisible());
    // value(0) gives an empty string for an empty list, so a missing question fails the check
    // instead of reading out of range.
    EXPECT_EQ(Messages().value(0), "msg 6");
    EXPECT_EQ(Messages().size(), 2); // the question and the failed save's own box
    EXPECT_EQ(page->Controls().TextMName->text(), "Typed");
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditAdd);
}

// Each change is made to a film that has just been saved. It must turn the save button back to
// pending and make leaving ask again.
TEST_F(LeavingTest, ChangesAfterASaveArePendingAgain)
{
    // These are added out of order: the box sorts them, so Италия is row 0 and Франция row 1.
    page->Controls().ComboCountry->addItems({"Франция", "Италия"});
    const struct
    {
        const char *change;
        std::function<void(EditorPage &)> make;
    } changes[] = {
        {"random screenshots",
         [](EditorPage &p) { QTest::mouseClick(p.Controls().ComAutoScrShots, Qt::LeftButton); }},
        {"one random screenshot",
         [](EditorPage &p) { QTest::mouseClick(p.Controls().ComRND[1], Qt::LeftButton); }},
        {"a country picked from the list",
         [](EditorPage &p) {
             p.Controls().ComboCountry->setFocus();
             p.Controls().ComboCountry->showPopup();
             QTRY_VERIFY_WITH_TIMEOUT(p.Controls().ComboCountry->view()->isVisible(), 2000);
             QAbstractItemView *view = p.Controls().ComboCountry->view();
             // Setting the view's index only highlights the row; Return is what picks it, as a
             // user would. Calling setCurrentIndex on the combo box itself would not count as a
             // change.
             view->setCurrentIndex(view->model()->index(1, 0)); // sorted: Франция
             QTest::keyClick(view, Qt::Key_Return);
         }},
    };
    for (const auto &c : changes)
    {
        SCOPED_TRACE(c.change);
        Go(3);
        OpenFilm(AviFile("mpeg4_mp3.avi"));
        QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
        // Without this starting state the checks after the change would prove nothing, as the
        // button could have been pending all along.
        ASSERT_EQ(SaveColour(), kSaveDone);
        ASSERT_FALSE(page->HasPendingEdit());
        c.make(*page);
        EXPECT_EQ(SaveColour(), kSavePending);
        EXPECT_TRUE(page->HasPendingEdit());
        TestDialogs().clear();
        TestDialogs().answers = {Dialogs::vbYes};
        Go(1);
        EXPECT_EQ(Messages(), QStringList({"msg 6"}));
        if (QLatin1String(c.change).startsWith(QLatin1String("a country")))
        {
            // Each round adds its own film at the end, so the last record is the one just saved
            // with Yes.
            Rs().MoveLast();
            EXPECT_EQ(Rs().Field(QStringLiteral("Country")).toString(), "Франция");
        }
    }
}

// Header values that a real film never has still give a film that can be
// saved, with its screenshots.
TEST_F(LeavingTest, OddHeadersStillGiveASaveableFilm)
{
    const struct
    {
        const char *what;
        std::initializer_list<std::pair<int, quint32>> values;
        // As signed numbers 0xFFFFFFFF is -1 and 0xFFFFFF00 is -256, and such sizes are stored as
        // question marks. A height of 0 is still written as a number.
        const char *resolution; // stored text; nullptr: not looked at
        // For the last case 4000000 microseconds times 300000 frames is 1200000 seconds: 13 days,
        // 21 hours, 20 minutes and 0 seconds, stored as 13:21:20:00.
        const char *time;
    } cases[] = {
        {"frame height 0", {{kHeight, 0}}, "640 x 0", nullptr},
        {"100000 x 100000", {{kWidth, 100000}, {kHeight, 100000}}, "100000 x 100000", nullptr},
        {"sizes that are negative as signed numbers",
         {{kWidth, 0xFFFFFFFFu}, {kHeight, 0xFFFFFF00u}},
         "? x ?",
         nullptr},
        {"two weeks", {{kMicroSecPerFrame, 4000000}, {kTotalFrames, 300000}}, nullptr, "13:21:20:00"},
    };
    // Screenshots are to be stored at full size, so that their dimensions can be compared with the
    // decoded frame.
    State().m_bSaveBigPix = true;
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.what);
        const QString film = PatchedFilm("h264.avi", "odd.avi", c.values);
        ASSERT_FALSE(film.isEmpty());
        Go(3);
        OpenFilm(film);
        // The case's name doubles as the title, which proves further down that the last record is
        // this film.
        page->Controls().TextMName->setText(QString::fromUtf8(c.what));
        QTest::mouseClick(page->Controls().ComAutoScrShots, Qt::LeftButton);
        TestDialogs().clear();
        QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
        EXPECT_TRUE(Messages().isEmpty()) << Messages().join(" | ").toStdString();
        EXPECT_EQ(SaveColour(), kSaveDone);
        EXPECT_FALSE(page->HasPendingEdit());
        Rs().MoveLast();
        EXPECT_EQ(Rs().Field(QStringLiteral("MovieName")).toString(), QString::fromUtf8(c.what));
        // These three columns hold the three screenshots; the cover has column 22.
        for (int column : {19, 20, 21})
        {
            QImage stored;
            EXPECT_TRUE(stored.loadFromData(Rs().FieldBytes(column), "JPEG")) << column;
            // The frame as the video decodes it, not the header's claim.
            EXPECT_EQ(stored.size(), QSize(640, 360)) << column;
        }
        const QString resolution = Rs().Field(QStringLiteral("Resolution")).toString();
        EXPECT_FALSE(resolution.isEmpty());
        if (c.resolution)
        {
            EXPECT_EQ(resolution, c.resolution);
        }
        if (c.time)
        {
            EXPECT_EQ(Rs().Field(QStringLiteral("Time")).toString(), c.time);
        }
        Go(1);
    }
}

// Adding a part first stores the film, so the No that follows cannot just cancel an edit: it has
// to take a stored record out again. This is tried for three ways of leaving.
TEST_F(LeavingTest, NoAfterAddingPartsLeavesNoEmptyFilm)
{
    const struct
    {
        const char *way;
        std::function<void()> leave;
    } ways[] = {
        {"page switch", [this] { Go(1); }},
        {"Escape",
         [this] {
             page->Controls().TextMName->setFocus();
             QTest::keyClick(page->Controls().TextMName, Qt::Key_Escape);
         }},
        {"New again", [this] { Go(3); }},
    };
    for (const auto &w : ways)
    {
        SCOPED_TRACE(w.way);
        Go(3);
        OpenFilm(AviFile("mpeg4_mp3.avi"));
        TestDialogs().files.push_back(AviFile("mjpeg.avi"));
        QTest::mouseClick(page->Controls().ComAdd, Qt::LeftButton);
        ASSERT_EQ(Rs().RecordCount(), 2); // the part went to a stored film
        EXPECT_EQ(page->Controls().TextCDN->text(), "2");
        TestDialogs().clear();
        TestDialogs().answers = {Dialogs::vbNo};
        w.leave();
        EXPECT_EQ(Messages(), QStringList({"msg 6"}));
        // Only the blank film is left. This holds for New again too, because the addition it
        // starts is not counted until it is saved.
        EXPECT_EQ(Rs().RecordCount(), 1);
        if (State().g_iCurPage == 3)
        {
            // New again: the fresh film is an addition still to be saved.
            EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditAdd);
            Rs().CancelUpdate();
            Go(1);
        }
        EXPECT_EQ(Rs().RecordCount(), 1);
    }

    // Yes keeps the film, with its parts.
    Go(3);
    OpenFilm(AviFile("mpeg4_mp3.avi"));
    TestDialogs().files.push_back(AviFile("mjpeg.avi"));
    QTest::mouseClick(page->Controls().ComAdd, Qt::LeftButton);
    TestDialogs().answers = {Dialogs::vbYes};
    Go(1);
    ASSERT_EQ(Rs().RecordCount(), 2);
    EXPECT_EQ(FieldAt(1, "CDN"), "2");
}

// A picture that no JPEG can hold (wider than 65535 pixels) is said to be
// unstorable; the rest of the film is saved and the column keeps its value.
TEST_F(LeavingTest, APictureThatCannotBeStoredIsSaidSo)
{
    Go(3);
    page->Controls().TextMName->setText("Wide cover");
    // Two rows are enough to pass the width limit and keep the picture small, about 560000 bytes.
    QImage wide(70000, 2, QImage::Format_RGB32);
    wide.fill(Qt::red);
    // The picture goes straight into the control, so the two flags that a paste would set are set
    // by hand: there is a cover, and it has changed.
    page->Controls().PicFrontFace->SetPicture(wide);
    State().m_bNoCover = false;
    page->g_bCoverChanged = true;
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    ASSERT_EQ(TestDialogs().asked.size(), 1);
    // An exclamation box goes with a save that went through without the picture. A save that fails
    // as a whole shows a critical one.
    EXPECT_EQ(TestDialogs().asked[0].flags, Dialogs::vbOKOnly | Dialogs::vbExclamation);
    EXPECT_FALSE(TestDialogs().asked[0].text.isEmpty());
    EXPECT_EQ(SaveColour(), kSaveDone);
    Rs().MoveLast();
    EXPECT_EQ(Rs().Field(QStringLiteral("MovieName")).toString(), "Wide cover");
    EXPECT_EQ(Rs().FieldSize(22), 0);
}
