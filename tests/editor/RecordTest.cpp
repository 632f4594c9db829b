/*
 * Follows one film record through the editor: created or loaded, changed, saved, deleted, or left
 * with a question. The tests work the page's controls and then read the record back through Rs(),
 * the same cursor the page edits with. An edit therefore has to be saved or cancelled before a
 * test moves on to another record. Answers to message boxes are queued before the click that
 * raises them. The catalogue starts with one blank film as record 0, so films added by a test
 * count from 1.
 */
#include "EditorFixture.h"

#include "editor/CoverCanvas.h"
#include "editor/TrackBar.h"
#include "platform/Sqlite.h"
#include "settings/LangPack.h"
#include "widgets/PictureBox.h"
#include "StatusValues.h"

#include <QAbstractItemView>
#include <QBuffer>
#include <QClipboard>
#include <QTest>

// A film can be saved with a title and no video. The save ends the addition but the page stays
// open on the stored film.
TEST_F(EditorTest, NewFilmSavedWithoutAFile)
{
    Go(3);
    EXPECT_TRUE(State().g_bNewPage);
    EXPECT_FALSE(State().g_bEditPage);
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditAdd);
    // All four flags say "no picture", so the save leaves the three screenshot columns and the
    // cover column empty.
    EXPECT_TRUE(State().m_bNoCover && State().m_bNoShot1 && State().m_bNoShot2 &&
                State().m_bNoShot3);
    EXPECT_EQ(SaveColour(), kSavePending);
    EXPECT_TRUE(page->Controls().movie->isVisible());
    EXPECT_FALSE(page->Controls().ComDel->isVisible());
    EXPECT_FALSE(page->Controls().ComAdd->isEnabled());
    EXPECT_EQ(page->Controls().TextCDN->text(), "0");

    page->Controls().TextMName->setText("Без файла");
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    EXPECT_EQ(SaveColour(), kSaveDone);
    EXPECT_TRUE(State().g_bListDirty);
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditNone);
    // The blank film and the new one.
    ASSERT_EQ(Rs().RecordCount(), 2);
    Select(1);
    EXPECT_EQ(Rs().Field("MovieName").toString(), "Без файла");
    // Without a file the measured values are stored as zeros, while the descriptive texts further
    // down stay empty.
    EXPECT_EQ(Rs().Field("FileLen").toLongLong(), 0);
    EXPECT_EQ(Rs().Field("Time").toString(), "00:00:00");
    EXPECT_EQ(Rs().Field("FPS").toString(), "0");
    EXPECT_EQ(Rs().Field("TimeMS").toString(), "0");
    EXPECT_EQ(Rs().Field("CDN").toString(), "0");
    EXPECT_EQ(Rs().Field("Video").toString(), "");
    EXPECT_EQ(Rs().Field("Resolution").toString(), "");
    EXPECT_EQ(Rs().Field("AudioFormat").toString(), "");
    for (int column : {19, 20, 21, 22})
        EXPECT_EQ(Rs().FieldSize(column), 0);
}

// The page still counts as the New page after the first save, yet a second save must not add
// another film. Four records are right: the blank one, A, B and the new one.
TEST_F(EditorTest, SecondSaveOnTheNewPageEditsTheNewFilm)
{
    AddFilms({"A", "B"});
    Select(1);
    Go(3);
    page->Controls().TextMName->setText("New");
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    // Changing the title and saving again changes that film and no other.
    page->Controls().TextMName->setText("New 2");
    // Changing the text is enough to open an edit on the stored film. The first save had closed
    // the addition, so this is an edit and not another addition.
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditInProgress);
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    ASSERT_EQ(Rs().RecordCount(), 4);
    EXPECT_EQ(FieldAt(0, "MovieName"), "");
    EXPECT_EQ(FieldAt(1, "MovieName"), "A");
    EXPECT_EQ(FieldAt(2, "MovieName"), "B");
    EXPECT_EQ(FieldAt(3, "MovieName"), "New 2");
}

// Follows three captured screenshots into the record, with the middle one removed before the save,
// and then back onto the page.
TEST_F(EditorTest, SaveAfterCaptureStoresTheScreenshots)
{
    Go(3);
    OpenFilm(AviFile("mpeg4_mp3.avi"));
    QTest::mouseClick(page->Controls().ComAutoScrShots, Qt::LeftButton);
    // Removing a picture asks for confirmation, so the OK has to be waiting before the click.
    TestDialogs().answers.push_back(Dialogs::vbOK);
    QTest::mouseClick(page->Controls().ComX[1], Qt::LeftButton); // removed: SnapShot2 stays empty
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    Select(1);
    // Columns 19 to 21 belong to screenshots 1 to 3. Number 2 was removed, which leaves 19 and 21
    // to hold pictures and 20 to be empty.
    for (int column : {19, 21})
    {
        const QByteArray jpeg = Rs().FieldBytes(column);
        ASSERT_GT(jpeg.size(), 4) << column;
        // A JPEG begins with the bytes FF D8 and ends with FF D9. Checking both ends would show up
        // data that was cut short on its way into the column.
        EXPECT_TRUE(jpeg.startsWith("\xFF\xD8"));
        EXPECT_TRUE(jpeg.endsWith("\xFF\xD9"));
    }
    EXPECT_EQ(Rs().FieldSize(20), 0);
    EXPECT_EQ(Rs().Field("FileName").toString(), AviFile("mpeg4_mp3.avi"));
    EXPECT_EQ(Rs().Field("Resolution").toString(), "320 x 240");
    EXPECT_EQ(Rs().Field("CDN").toString(), "1");

    // Back on the Editor page the screenshots load at the preview size.
    Go(1);
    Select(1);
    Go(2);
    EXPECT_TRUE(page->Controls().ComAdd->isEnabled()); // the film has a size: parts can be added
    EXPECT_EQ(page->Controls().PicSS[0]->size(), QSize(224, 168));
    EXPECT_TRUE(page->Controls().PicSS[0]->HasPicture() ||
                !page->Controls().PicSS[0]->Image().isNull());
    EXPECT_EQ(page->g_lShotFrame, (std::array<int32_t, 3>{0, 0, 0})); // loaded: no frame numbers
}

// With the setting on, the stored screenshot has the size of the video frame, 640 x 360, and not
// that of the preview on the page.
TEST_F(EditorTest, FullSizeScreenshotsAreStoredWhenAsked)
{
    State().m_bSaveBigPix = true;
    Go(3);
    OpenFilm(AviFile("h264.avi"));
    QTest::mouseClick(page->Controls().ComRND[0], Qt::LeftButton);
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    Select(1);
    QImage stored;
    ASSERT_TRUE(stored.loadFromData(Rs().FieldBytes(19), "JPEG"));
    EXPECT_EQ(stored.size(), QSize(640, 360));
}

// Takes a cover through its whole life: pasted, saved, loaded again, left alone by a useless
// paste, and removed.
TEST_F(EditorTest, PastedCoverIsStoredAndReadBack)
{
    Go(3);
    QImage cover(300, 400, QImage::Format_RGB888);
    cover.fill(QColor(200, 30, 30));
    QApplication::clipboard()->setImage(cover);
    // A new film is already pending, so the button is first painted as saved. Only then does the
    // pending colour after the click prove that the paste counted as a change.
    SetBackColour(page->Controls().ComSaveRec, kSaveDone);
    QTest::mouseClick(page->Controls().ComFrontFace, Qt::LeftButton);
    EXPECT_FALSE(State().m_bNoCover);
    EXPECT_TRUE(page->g_bCoverChanged);
    EXPECT_EQ(SaveColour(), kSavePending);
    EXPECT_EQ(page->Controls().PicFrontFace->Picture().size(), QSize(300, 400));
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);

    Go(1);
    Select(1);
    Go(2);
    EXPECT_EQ(page->Controls().PicFrontFace->Picture().size(), QSize(300, 400));
    const QColor shown = page->Controls().picCanvas->Surface().pixelColor(10, 10);
    // JPEG does not keep colours exactly, so the red and green that come back may differ by up to
    // 8 from the 200 and 30 that went in.
    EXPECT_NEAR(shown.red(), 200, 8);
    EXPECT_NEAR(shown.green(), 30, 8);

    // A clipboard without a picture changes nothing.
    QApplication::clipboard()->setText("no picture");
    // The flag is cleared by hand, so if it is set afterwards, the failed paste must have done it.
    page->g_bCoverChanged = false;
    QTest::mouseClick(page->Controls().ComFrontFace, Qt::LeftButton);
    EXPECT_FALSE(page->g_bCoverChanged);
    EXPECT_EQ(page->Controls().PicFrontFace->Picture().size(), QSize(300, 400));

    // Removing the cover and saving empties the column.
    TestDialogs().answers.push_back(Dialogs::vbOK);
    QTest::mouseClick(page->Controls().ComX[3], Qt::LeftButton);
    EXPECT_TRUE(State().m_bNoCover);
    EXPECT_FALSE(page->Controls().PicFrontFace->HasPicture());
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    Select(1);
    // The cover was stored earlier, so an empty column means the save wrote the removal and did
    // not just skip the cover.
    EXPECT_EQ(Rs().FieldSize(22), 0);
}

// A cover larger than its canvas can be dragged, but only until its far edges meet the edges of
// the canvas.
TEST_F(EditorTest, CoverPanStopsAtTheEdgesOfALargeCover)
{
    Go(3);
    QImage cover(400, 600, QImage::Format_RGB888);
    cover.fill(Qt::blue);
    QApplication::clipboard()->setImage(cover);
    QTest::mouseClick(page->Controls().ComFrontFace, Qt::LeftButton);
    QWidget *canvas = page->Controls().picCanvas;
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(60, 60));
    // The event is built by hand so that it reports the left button as held while no button
    // changes state. The jump from 60 to -900 is far more than the cover can move.
    QMouseEvent move(QEvent::MouseMove, QPointF(-900, -900),
                     canvas->mapToGlobal(QPointF(-900, -900)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(canvas, &move);
    // The offset is the canvas size less the cover size, hence negative. On a canvas 150 wide, for
    // example, a cover 400 wide would stop at -250.
    EXPECT_FLOAT_EQ(page->m_cPan.m_sngFaceX, float(canvas->width() - 400));
    EXPECT_FLOAT_EQ(page->m_cPan.m_sngFaceY, float(canvas->height() - 600));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(0, 0));
    EXPECT_FALSE(page->m_cPan.m_bDragFace);
}

// Showing a film opens an edit at once, before anything is typed. That explains both the pending
// colour right after loading and the question on leaving.
TEST_F(EditorTest, LoadingARecordStartsAnEdit)
{
    AddFilms({"Солярис"});
    Select(1);
    Go(2);
    EXPECT_TRUE(State().g_bEditPage);
    EXPECT_FALSE(State().g_bNewPage);
    EXPECT_EQ(page->Controls().TextMName->text(), "Солярис");
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditInProgress);
    EXPECT_EQ(SaveColour(), kSavePending);
    EXPECT_TRUE(page->Controls().ComDel->isVisible());
    EXPECT_EQ(State().g_lLastItem, 1);
    EXPECT_FALSE(page->Controls().ComAdd->isEnabled()); // a record without a size

    // Leaving asks message 6 although nothing was typed.
    TestDialogs().answers.push_back(Dialogs::vbNo);
    Go(1);
    ASSERT_FALSE(Messages().isEmpty());
    EXPECT_EQ(Messages().last(), "msg 6");
    EXPECT_EQ(TestDialogs().asked.last().flags, Dialogs::vbYesNoCancel);
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditNone);
}

// A country set from code does not mark the film as changed, yet Save stores whatever the box
// shows. Typing in the box does open an edit.
TEST_F(EditorTest, CountryPickedFromTheListIsNoChangeButIsSaved)
{
    AddFilms({"X"});
    Select(1);
    Go(2);
    // Loading opened an edit. Saving ends it, so that the mode can show whether the steps below
    // start a new one.
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton); // nothing pending now
    ASSERT_EQ(Rs().EditMode(), RecordCursor::dbEditNone);
    page->Controls().ComboCountry->addItems({"Франция", "Италия"});
    page->Controls().ComboCountry->setCurrentIndex(
        page->Controls().ComboCountry->findText("Италия"));
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditNone);
    EXPECT_EQ(SaveColour(), kSaveDone);
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    EXPECT_EQ(FieldAt(1, "Country"), "Италия");
    // Typing is a change.
    Select(1);
    page->Controls().ComboCountry->lineEdit()->setFocus();
    QTest::keyClicks(page->Controls().ComboCountry->lineEdit(), "x");
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditInProgress);
    // The box takes at most the column's 50 characters.
    page->Controls().ComboCountry->setEditText(QString());
    // The line edit cuts text to its maximum length even when it is set from code, so 60
    // characters become 50.
    page->Controls().ComboCountry->lineEdit()->setText(QString(60, 'c'));
    EXPECT_EQ(page->Controls().ComboCountry->currentText().size(), 50);
}

// Lists pasted with one name per line are turned into a single line with commas once the field
// loses the focus. The focus is moved before each check for that reason.
TEST_F(EditorTest, ListsAreTidiedOnLeavingAndPickersSorted)
{
    Go(3);
    page->Controls().TextRole->setFocus();
    page->Controls().TextRole->setText("Иванов\nПетров\r\nСидоров");
    page->Controls().TextUser->setFocus();
    // Both kinds of line break, the bare one and the one with a carriage return, end up as a comma
    // and a space.
    EXPECT_EQ(page->Controls().TextRole->text(), "Иванов, Петров, Сидоров");
    // The country box too.
    page->Controls().ComboCountry->setFocus();
    // The line break becomes a comma here too, and the semicolon at the end is dropped.
    page->Controls().ComboCountry->setEditText("Франция\nИталия;");
    page->Controls().TextUser->setFocus();
    EXPECT_EQ(page->Controls().ComboCountry->currentText(), "Франция, Италия");
    // TextUser is not tidied.
    page->Controls().TextUser->setText("a\r\nb");
    page->Controls().TextMName->setFocus();
    EXPECT_EQ(page->Controls().TextUser->text(), "a\r\nb");

    page->Controls().ComboGenre->addItems({"Триллер", "Драма", "Комедия"});
    // Added as Триллер, Драма, Комедия, the items are kept as Драма, Комедия, Триллер. Index 1
    // below is therefore Комедия and index 0 is Драма.
    EXPECT_EQ(page->Controls().ComboGenre->itemText(0), "Драма");
    EXPECT_EQ(page->Controls().ComboGenre->itemText(2), "Триллер");
    page->Controls().ComboGenre->setCurrentIndex(1);
    // Blanks alone count as an empty field, so the first genre replaces them and gets no comma
    // before it. The second one is joined on with a comma.
    page->Controls().TextGenre->setText("   ");
    QTest::mouseClick(page->Controls().ComPlusHid, Qt::LeftButton);
    EXPECT_EQ(page->Controls().TextGenre->text(), "Комедия");
    page->Controls().ComboGenre->setCurrentIndex(0);
    QTest::mouseClick(page->Controls().ComPlusHid, Qt::LeftButton);
    EXPECT_EQ(page->Controls().TextGenre->text(), "Комедия, Драма");
}

TEST_F(EditorTest, LongFileNameAndVideoTextAreCut)
{
    Go(3);
    const QString longName = "/films/" + QString(293, 'x') + ".avi"; // 304 characters
    // Set this way the name is shown whole, although typing stops at 255. The cut comes only with
    // the save, which also updates the box.
    page->SetFileNameText(longName);
    EXPECT_EQ(page->Controls().TextFileName->text(), longName);
    State().g_sVideo = QString(60, 'v');
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    Select(1);
    // The end of the path is kept, since it carries the file's own name and extension. Of 304
    // characters the first 49 go: "/films/" and 42 of the x's.
    EXPECT_EQ(Rs().Field("FileName").toString(), longName.right(255));
    EXPECT_EQ(page->Controls().TextFileName->text(), longName.right(255));
    EXPECT_EQ(Rs().Field("Video").toString(), QString(50, 'v'));
    // Typing stops at 255 characters.
    EXPECT_EQ(page->Controls().TextFileName->maxLength(), 255);
}

// A refused save must lose nothing: the edit stays open, the title stays in its box and the button
// stays pending, so that the same edit can be saved once the cause is gone.
TEST_F(EditorTest, FailedUpdateKeepsEverythingTyped)
{
    AddFilms({"Film"});
    Select(1);
    Go(2);
    page->Controls().TextMName->setText("Typed title");
    // The value is put straight into the page's field, as no control is needed to bring in a text
    // too long for the column.
    page->m_sTime = QString(31, u'1'); // wider than the Time column
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    ASSERT_FALSE(TestDialogs().asked.isEmpty());
    const auto &box = TestDialogs().asked.last();
    EXPECT_EQ(box.kind, "msg");
    EXPECT_EQ(box.flags, Dialogs::vbOKOnly | Dialogs::vbCritical);
    EXPECT_FALSE(box.text.isEmpty());
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditInProgress);
    EXPECT_EQ(page->Controls().TextMName->text(), "Typed title");
    EXPECT_EQ(SaveColour(), kSavePending);
    // Mended and saved again, it goes through.
    page->m_sTime = "01:00:00";
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    EXPECT_EQ(FieldAt(1, "MovieName"), "Typed title");
}

// After a deletion the page shows the following film, or the one before it when the last film was
// deleted, and remembers its place for the list.
TEST_F(EditorTest, DeleteShowsANeighbour)
{
    AddFilms({"A", "B", "C"}); // records 1..3 after the blank record 0
    // Cancel keeps the film.
    Select(2);
    Go(2);
    TestDialogs().answers.push_back(Dialogs::vbCancel);
    QTest::mouseClick(page->Controls().ComDel, Qt::LeftButton);
    EXPECT_EQ(TestDialogs().asked.last().text, "msg 15");
    EXPECT_EQ(TestDialogs().asked.last().flags, Dialogs::vbOKCancel);
    EXPECT_EQ(Rs().RecordCount(), 4);
    // A film in the middle: the one after it.
    TestDialogs().answers.push_back(Dialogs::vbOK);
    QTest::mouseClick(page->Controls().ComDel, Qt::LeftButton);
    // Without B the records are blank, A, C. C has moved up from 3 to 2, the place B had, so the
    // remembered position is 2.
    EXPECT_EQ(Rs().RecordCount(), 3);
    EXPECT_EQ(page->Controls().TextMName->text(), "C");
    EXPECT_TRUE(State().g_bListDirty);
    EXPECT_EQ(State().g_lLastItem, 2); // the list comes back on the film shown
    // The last film: the one before it.
    TestDialogs().answers.push_back(Dialogs::vbOK);
    QTest::mouseClick(page->Controls().ComDel, Qt::LeftButton);
    // C was the last record, so the page steps back to A at position 1. A is still a real film,
    // and the delete button stays enabled.
    EXPECT_EQ(page->Controls().TextMName->text(), "A");
    EXPECT_EQ(State().g_lLastItem, 1);
    EXPECT_TRUE(page->Controls().ComDel->isEnabled());
}

// The catalogue is never left empty by a deletion: a blank film takes the place of the last one,
// and the delete button is switched off while it is shown.
TEST_F(EditorTest, DeletingTheOnlyFilmLeavesABlankOne)
{
    Select(0);
    // The blank record is given a title, which makes it the only film without adding a second
    // record.
    EXPECT_TRUE(Rs().Edit());
    Rs().SetField(QStringLiteral("MovieName"), "Only");
    ASSERT_TRUE(Rs().Update());
    Select(0);
    Go(2);
    EXPECT_EQ(page->Controls().TextMName->text(), "Only");
    TestDialogs().answers.push_back(Dialogs::vbOK);
    QTest::mouseClick(page->Controls().ComDel, Qt::LeftButton);
    EXPECT_EQ(Rs().RecordCount(), 1);
    EXPECT_EQ(page->Controls().TextMName->text(), "");
    EXPECT_FALSE(page->Controls().ComDel->isEnabled());
    // Any edit the page opened on the blank film is dropped before the cursor is moved.
    Rs().CancelUpdate();
    Rs().MoveFirst();
    EXPECT_FALSE(Rs().IsEOF());
    EXPECT_FALSE(Rs().Field("MovieName").isValid() &&
                 !Rs().Field("MovieName").toString().isEmpty());
    // The next visit of the Editor page can delete again.
    Go(1);
    AddFilms({"Next"});
    Select(1);
    Go(2);
    EXPECT_EQ(page->Controls().TextMName->text(), "Next");
    EXPECT_TRUE(page->Controls().ComDel->isEnabled());
}

// The blank record that keeps the catalogue from being empty can fail to be
// written; the user is told, with the engine's text.
TEST_F(EditorTest, AFailedBlankRecordAfterTheLastDeleteIsReported)
{
    Select(0);
    Go(2);
    {
        // A second connection to the same file plants the trigger. The block closes it again
        // before the delete, so that it cannot get in the way.
        auto connection = OpenedConnection(catalogPath, false);
        ASSERT_TRUE(connection);
        // The trigger stays in the file and turns down every new row in Storage. Deleting is not
        // affected, so only the blank replacement fails.
        ASSERT_TRUE(connection->Execute("CREATE TRIGGER refuse BEFORE INSERT ON Storage "
                                        "BEGIN SELECT RAISE(ABORT, 'no room for a film'); END"));
    }
    TestDialogs().answers.push_back(Dialogs::vbOK);
    QTest::mouseClick(page->Controls().ComDel, Qt::LeftButton);
    // The deletion itself went through, and nothing took the film's place.
    EXPECT_EQ(Rs().RecordCount(), 0);
    // The confirmation comes first and the report of the failure second.
    ASSERT_EQ(TestDialogs().asked.size(), 2);
    EXPECT_EQ(TestDialogs().asked[0].text, "msg 15");
    EXPECT_TRUE(TestDialogs().asked[1].text.contains("no room for a film"))
        << TestDialogs().asked[1].text.toStdString();
    EXPECT_EQ(TestDialogs().asked[1].flags, Dialogs::vbCritical);
    EXPECT_FALSE(page->Controls().ComDel->isEnabled());
}

// Goes through the three answers to the save question. Yes stores and leaves, No leaves the old
// title in the record, and Cancel stays on the page with the edit still open.
TEST_F(EditorTest, LeavingWithAPendingEdit)
{
    AddFilms({"Film"});
    const struct
    {
        int answer;
        bool left;
        const char *stored;
    } cases[] = {
        {Dialogs::vbYes, true, "Changed"},
        {Dialogs::vbNo, true, "Film"},
        {Dialogs::vbCancel, false, "Film"},
    };
    for (const auto &c : cases)
    {
        // Each round writes the title "Film" again, because the Yes round has changed it. Without
        // this the later rounds would find the wrong title.
        Select(1);
        EXPECT_TRUE(Rs().Edit());
        Rs().SetField(QStringLiteral("MovieName"), "Film");
        ASSERT_TRUE(Rs().Update());
        Go(1);
        Select(1);
        Go(2);
        page->Controls().TextMName->setText("Changed");
        TestDialogs().answers.push_back(c.answer);
        // Cleared before leaving, so that after Yes it can only have been set by the save.
        State().g_bListDirty = false;
        Go(1);
        EXPECT_EQ(Messages().last(), "msg 6");
        EXPECT_EQ(State().g_iCurPage, c.left ? 1 : 2) << c.answer;
        EXPECT_EQ(page->Controls().FrameAdd->isVisible(), !c.left);
        if (!c.left)
        {
            // Cancel: the page and its pending edit stay.
            EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditInProgress);
            EXPECT_EQ(page->Controls().TextMName->text(), "Changed");
            Rs().CancelUpdate();
        }
        else
        {
            EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditNone);
        }
        if (c.answer == Dialogs::vbYes)
        {
            EXPECT_TRUE(State().g_bListDirty);
        }
        Rs().CancelUpdate();
        // After Cancel the stored title is the old one too: the new title was only on the page and
        // in the edit that was dropped above.
        EXPECT_EQ(FieldAt(1, "MovieName"), c.stored) << c.answer;
        Go(1);
    }
}

// Escape on a new film with No as the answer. The record count stays at 1, since an addition that
// is never saved leaves nothing behind.
TEST_F(EditorTest, EscapeCancelsAndShowsTheFilms)
{
    Go(3);
    page->Controls().TextMName->setFocus();
    page->Controls().TextMName->setText("Dropped");
    TestDialogs().answers = {Dialogs::vbNo};
    QTest::keyClick(page->Controls().TextMName, Qt::Key_Escape);
    EXPECT_EQ(Messages(), QStringList({"msg 6"})); // asked first, as on every way off the page
    EXPECT_EQ(State().g_iCurPage, 1);
    EXPECT_FALSE(State().g_bNewPage);
    EXPECT_EQ(Rs().RecordCount(), 1);
}

TEST_F(EditorTest, AnnotationSelectsAllWithCtrlA)
{
    Go(3);
    page->Controls().TextAnnotation->setPlainText("line one\nline two");
    page->Controls().TextAnnotation->setFocus();
    QTest::keyClick(page->Controls().TextAnnotation, Qt::Key_A, Qt::ControlModifier);
    // Both lines have 8 characters, and the break between them counts as one, which makes 17.
    EXPECT_EQ(page->Controls().TextAnnotation->textCursor().selectedText().size(), 17);
}

// An address is opened only when it starts as a web address. A local path or a file address must
// bring message 17 and must not reach the shell.
TEST_F(EditorTest, WebLookupOpensOnlyWebAddresses)
{
    Go(3);
    const struct
    {
        const char *text;
        bool opened;
    } cases[] = {
        {"https://www.kinopoisk.ru/index.php?kp_query=", true},
        {"http://www.imdb.com/find?q=", true},
        {"/etc/passwd", false},
        {"file:///home/user/film.avi", false},
        {"", false},
    };
    for (const auto &c : cases)
    {
        // Both records are emptied for each case, or an address opened by an earlier one would
        // still be counted.
        TestShell().opened.clear();
        TestDialogs().clear();
        page->Controls().ComboSites->setEditText(c.text);
        QTest::mouseClick(page->Controls().ComInterGoHid, Qt::LeftButton);
        EXPECT_EQ(TestShell().opened.size(), c.opened ? 1 : 0) << c.text;
        // The two checks mirror each other: either the address is opened or the message appears,
        // never both and never neither.
        EXPECT_EQ(Messages().contains("msg 17"), !c.opened) << c.text;
    }
}

// A letter key on either combo box opens its list. In the country box, which also takes typed
// text, the letters must not be lost to the list.
TEST_F(EditorTest, AKeyOpensTheDropDownLists)
{
    Go(3);
    page->Controls().ComboGenre->addItems({"Драма", "Комедия"});
    page->Controls().ComboCountry->addItems({"Франция", "Италия"});
    for (QComboBox *combo : {page->Controls().ComboGenre, page->Controls().ComboCountry})
    {
        combo->setFocus();
        QTest::keyClick(combo, Qt::Key_K);
        QTRY_VERIFY_WITH_TIMEOUT(combo->view()->isVisible(), 2000);
        combo->hidePopup();
    }
    // Typing goes on in the country box while its list is open.
    page->Controls().ComboCountry->setEditText(QString());
    page->Controls().ComboCountry->setFocus();
    QTest::keyClick(page->Controls().ComboCountry, Qt::Key_A, Qt::NoModifier);
    QTRY_VERIFY_WITH_TIMEOUT(page->Controls().ComboCountry->view()->isVisible(), 2000);
    // The open list has the keyboard, so the second letter is sent to its view. It must still
    // arrive in the box, after the "a" that opened the list: "ab".
    QTest::keyClick(page->Controls().ComboCountry->view(), Qt::Key_B, Qt::NoModifier);
    EXPECT_EQ(page->Controls().ComboCountry->currentText(), "ab");
    page->Controls().ComboCountry->hidePopup();
}

// Answering Yes does not let the user off the page when the save fails. The page, the typed title
// and the edit all stay, and the last box shown is the error and not the question.
TEST_F(EditorTest, FailedSaveOnLeavingKeepsThePage)
{
    AddFilms({"Film"});
    Select(1);
    Go(2);
    page->Controls().TextMName->setText("Typed");
    page->m_sTime = QString(31, u'1'); // wider than the Time column: the save fails
    TestDialogs().answers.push_back(Dialogs::vbYes);
    Go(1);
    EXPECT_EQ(TestDialogs().asked.last().flags, Dialogs::vbOKOnly | Dialogs::vbCritical);
    EXPECT_EQ(State().g_iCurPage, 2);
    EXPECT_TRUE(page->Controls().FrameAdd->isVisible());
    EXPECT_EQ(page->Controls().TextMName->text(), "Typed");
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditInProgress);
}

// Capturing into a slot that was just emptied must undo the removal, or the save would clear the
// column in place of storing the new picture.
TEST_F(EditorTest, RemovedThenRecapturedScreenshotIsStored)
{
    Go(3);
    OpenFilm(AviFile("mjpeg.avi"));
    QTest::mouseClick(page->Controls().ComAutoScrShots, Qt::LeftButton);
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    Select(1);
    const QByteArray before = Rs().FieldBytes(20);
    ASSERT_FALSE(before.isEmpty());
    TestDialogs().answers.push_back(Dialogs::vbOK);
    QTest::mouseClick(page->Controls().ComX[1], Qt::LeftButton);
    // The slider is set to another frame, and the release that ends a drag is then sent to it
    // before the capture.
    page->Controls().Position->SetValue(5);
    QTest::mouseRelease(page->Controls().Position, Qt::LeftButton);
    QTest::mouseClick(page->Controls().ComCap[1], Qt::LeftButton);
    EXPECT_FALSE(State().m_bNoShot2);
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    Select(1);
    const QByteArray after = Rs().FieldBytes(20);
    ASSERT_TRUE(after.startsWith("\xFF\xD8"));
    // Slot 2 was filled again from another frame, so its bytes have to differ from those of the
    // first save.
    EXPECT_NE(after, before);
    // Untouched slots keep what they had.
    EXPECT_FALSE(Rs().FieldBytes(19).isEmpty());
}

// Removing a screenshot and the cover and then deleting the film: the film
// shown next keeps its own pictures through the next Save.
TEST_F(EditorTest, DeleteDoesNotHandItsPicturesToTheNeighbour)
{
    AddFilms({"A", "B"});
    QImage picture(64, 48, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(picture.save(&buffer, "JPG"));
    // Record 2 is B, the film that moves up when A is deleted. It gets a screenshot and a cover in
    // the same two places that are about to be emptied on A.
    Select(2);
    EXPECT_TRUE(Rs().Edit());
    Rs().SetField(QStringLiteral("SnapShot2"), jpeg);
    Rs().SetField(QStringLiteral("FrontFace"), jpeg);
    ASSERT_TRUE(Rs().Update());

    Select(1);
    Go(2);
    // Button 1 removes the second screenshot and button 3 the cover. Each asks for confirmation,
    // so an OK is queued for each click.
    for (int x : {1, 3})
    {
        TestDialogs().answers.push_back(Dialogs::vbOK);
        QTest::mouseClick(page->Controls().ComX[x], Qt::LeftButton);
    }
    ASSERT_TRUE(State().m_bNoShot2 && State().m_bNoCover);
    TestDialogs().answers.push_back(Dialogs::vbOK);
    QTest::mouseClick(page->Controls().ComDel, Qt::LeftButton);
    ASSERT_EQ(page->Controls().TextMName->text(), "B");
    EXPECT_TRUE(page->Controls().PicSS[1]->HasPicture());
    // Had the "changed" marks from A outlived the deletion, the next save would have emptied the
    // same columns of B.
    EXPECT_FALSE(page->g_bShotChanged[1]);
    EXPECT_FALSE(page->g_bCoverChanged);
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    // The bytes must be the very same. Packing the pictures as JPEG anew could alter them, so this
    // also shows that untouched pictures are not written again from the screen.
    EXPECT_EQ(Rs().Field(QStringLiteral("SnapShot2")).toByteArray(), jpeg);
    EXPECT_EQ(Rs().Field(QStringLiteral("FrontFace")).toByteArray(), jpeg);
    EXPECT_EQ(FieldAt(1, "MovieName"), "B");
}

// Save clicked (or Yes on leaving) while a list field still has the focus
// stores the field tidied, as leaving it would have.
TEST_F(EditorTest, SaveTidiesTheFieldThatHasTheFocus)
{
    Go(3);
    page->Controls().TextRole->setFocus();
    // Nothing moves the focus by hand after this, so the tidying has to come about through the
    // save itself.
    page->Controls().TextRole->setText("Иванов\r\nПетров\r\nСидоров");
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    ASSERT_EQ(SaveColour(), kSaveDone);
    EXPECT_EQ(FieldAt(1, "Role"), "Иванов, Петров, Сидоров");
    EXPECT_EQ(page->Controls().TextRole->text(), "Иванов, Петров, Сидоров");

    // The country box, and leaving the page with Yes.
    Select(1);
    page->Controls().ComboCountry->lineEdit()->setFocus();
    // The semicolon at the end has to be gone from the stored value, which shows that a save
    // through the question tidies the field as well.
    QTest::keyClicks(page->Controls().ComboCountry->lineEdit(), "Utopia;");
    TestDialogs().answers.push_back(Dialogs::vbYes);
    Go(1);
    EXPECT_EQ(TestDialogs().asked.last().text, "msg 6");
    EXPECT_EQ(FieldAt(1, "Country"), "Utopia");
}

// Another program holding the catalogue: the box says so in the pack's words,
// the engine's text under it, and everything typed stays.
TEST_F(EditorTest, ASaveIntoALockedCatalogueSaysSoInThePacksWords)
{
    AddFilms({"Film"});
    Select(1);
    Go(2);
    State().g_sLangFile = QStringLiteral(":/res/rus.lng");
    page->Controls().TextMName->setText("Typed title");
    QString error;
    auto other = OpenedConnection(catalogPath, false, error);
    ASSERT_TRUE(other) << error.toStdString();
    // In SQLite an exclusive transaction keeps every other connection from writing, so the page's
    // save meets a locked file.
    ASSERT_TRUE(KeepError(error, other->Execute("BEGIN EXCLUSIVE"))) << error.toStdString();
    TestDialogs().clear();
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    (void)other->Execute("ROLLBACK"); // nothing to undo when it failed
    ASSERT_EQ(Messages().size(), 1);
    // The box holds two lines: the sentence from the language pack, looked up in the same file as
    // the page uses, and below it the engine's own text.
    const QStringList lines = Messages()[0].split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2) << Messages()[0].toStdString();
    EXPECT_EQ(lines[0], ReadLang(QStringLiteral("Engine.Locked"), State().g_sLangFile));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("database is locked"))) << lines[1].toStdString();
    EXPECT_EQ(page->Controls().TextMName->text(), "Typed title");
    EXPECT_EQ(SaveColour(), kSavePending);
    // The lock is released by now, and the same edit is saved without typing anything again.
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    EXPECT_EQ(FieldAt(1, "MovieName"), "Typed title");
}
