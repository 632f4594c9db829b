#include "EditorFixture.h"
#include "VideoOracle.h"

#include "editor/TrackBar.h"
#include "media/cAVIFrameExtract.h"
#include "widgets/PictureBox.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace
{

// Frames of mpeg4_mp3.avi: 101 in the header, a key frame every 25.
const char *kFilm = "mpeg4_mp3.avi";

} // namespace

TEST_F(EditorTest, FineSliderFollowsTheCoarseOne)
{
    Go(3);
    OpenFilm(AviFile(kFilm));
    const struct
    {
        int coarse, fineMin, fineMax;
    } cases[] = {{50, 0, 100}, {0, 0, 100}, {100, 0, 100}};
    for (const auto &c : cases)
    {
        page->Controls().Position->SetValue(c.coarse);
        QTest::mouseRelease(page->Controls().Position, Qt::LeftButton);
        EXPECT_EQ(page->Controls().PositionP->minimum(), c.fineMin);
        EXPECT_EQ(page->Controls().PositionP->maximum(), c.fineMax);
        EXPECT_EQ(page->Controls().PositionP->value(), c.coarse);
        EXPECT_EQ(page->g_lFineMin, c.fineMin);
        EXPECT_EQ(page->g_lFineMax, c.fineMax);
    }
    // At 0 the preview shows frame 1.
    page->Controls().Position->SetValue(0);
    QTest::mouseRelease(page->Controls().Position, Qt::LeftButton);
    PictureBox expected;
    expected.SizeTo(224, 168);
    expected.DrawStretched(page->Frames()->FrameImage(1), 0, 0, 224, 168);
    EXPECT_EQ(page->Controls().movie->Image(), expected.Image());
}

TEST_F(EditorTest, SliderEventsDrawAsTheTableSays)
{
    Go(3);
    OpenFilm(AviFile(kFilm));
    const QImage start = page->Controls().movie->Image();
    // Dragging the coarse slider draws only with ChLockFHid.
    page->Controls().ChLockFHid->setChecked(false);
    page->Controls().Position->setSliderPosition(60);
    EXPECT_EQ(page->Controls().movie->Image(), start);
    page->Controls().ChLockFHid->setChecked(true);
    page->Controls().Position->setSliderPosition(61);
    EXPECT_NE(page->Controls().movie->Image(), start);

    // Moving the fine slider moves the coarse one; with ChLockSHid it draws.
    page->Controls().Position->SetValue(0);
    QTest::mouseRelease(page->Controls().Position, Qt::LeftButton);
    const QImage before = page->Controls().movie->Image();
    page->Controls().ChLockSHid->setChecked(false);
    page->Controls().PositionP->setSliderPosition(40);
    EXPECT_EQ(page->Controls().Position->value(), 40);
    EXPECT_EQ(page->Controls().movie->Image(), before);
    QTest::mouseRelease(page->Controls().PositionP, Qt::LeftButton); // the release always draws
    EXPECT_NE(page->Controls().movie->Image(), before);

    // Keys on the real control: a key moves the fine slider and its release draws.
    page->Controls().ChLockSHid->setChecked(true);
    page->Controls().PositionP->setFocus();
    const QImage at40 = page->Controls().movie->Image();
    QTest::keyClick(page->Controls().PositionP, Qt::Key_PageUp);
    EXPECT_EQ(page->Controls().PositionP->value(), 90);
    EXPECT_EQ(page->Controls().Position->value(), 90);
    EXPECT_NE(page->Controls().movie->Image(), at40);
    // A key released on the coarse slider re-centres the fine one.
    page->Controls().Position->setFocus();
    QTest::keyClick(page->Controls().Position, Qt::Key_End);
    EXPECT_EQ(page->Controls().Position->value(), 100);
    EXPECT_EQ(page->Controls().PositionP->value(), 100);
}

TEST_F(EditorTest, KeyFrameButtons)
{
    Go(3);
    OpenFilm(AviFile(kFilm));
    const struct
    {
        int from;
        bool next;
        int to;
    } cases[] = {
        {0, true, 25},   // first key at or after 10
        {20, true, 50},  // at or after 30
        {90, true, 0},   // none at or after 100: the start
        {60, false, 50}, // last at or before 50
        {30, false, 0},  // at or before 20: 0
        {5, false, 0},   // before the first: -1, the slider's start
    };
    for (const auto &c : cases)
    {
        page->Controls().Position->SetValue(c.from);
        if (c.next)
            QTest::mouseClick(page->Controls().ComKeyNext, Qt::LeftButton);
        else
            QTest::mouseClick(page->Controls().ComKeyPrev, Qt::LeftButton);
        EXPECT_EQ(page->Controls().Position->value(), c.to)
            << c.from << (c.next ? " next" : " prev");
        EXPECT_EQ(page->Controls().PositionP->value(), c.to);
    }
}

TEST_F(EditorTest, ManualCaptureTakesWhatThePreviewShows)
{
    Go(3);
    OpenFilm(AviFile(kFilm));
    page->Controls().Position->SetValue(30);
    QTest::mouseRelease(page->Controls().Position, Qt::LeftButton);
    SetBackColour(page->Controls().ComSaveRec, kSaveDone);
    QTest::mouseClick(page->Controls().ComCap[1], Qt::LeftButton);
    EXPECT_EQ(page->Controls().PicSS[1]->Picture(), page->Controls().movie->Image());
    EXPECT_EQ(page->Controls().PicSS[1]->size(), QSize(224, 168));
    EXPECT_EQ(page->g_lShotFrame[1], 30);
    EXPECT_TRUE(page->g_bShotChanged[1]);
    EXPECT_FALSE(State().m_bNoShot2);
    EXPECT_EQ(SaveColour(), kSavePending);
    EXPECT_FALSE(page->Controls().PicSSBig[1]->HasPicture()); // not asked for the full size

    State().m_bSaveBigPix = true;
    QTest::mouseClick(page->Controls().ComCap[2], Qt::LeftButton);
    EXPECT_EQ(page->Controls().PicSSBig[2]->Picture().size(), QSize(320, 240));
    EXPECT_EQ(page->Controls().PicSSBig[2]->Picture(), page->Frames()->FrameImage(30));

    // On the Editor page a capture starts editing the record.
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    Go(1);
    Select(1);
    Go(2);
    Rs().CancelUpdate();
    OpenFilm(AviFile(kFilm));
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditInProgress); // ComOpen starts it
    Rs().CancelUpdate();
    QTest::mouseClick(page->Controls().ComCap[0], Qt::LeftButton);
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditInProgress);
}

TEST_F(EditorTest, RandomShotsWithAFixedSeed)
{
    Go(3);
    OpenFilm(AviFile(kFilm));
    SetBackColour(page->Controls().ComSaveRec, kSaveDone);
    // Seed 1 gives 0.417022, 0.720324, 0.000114. Third = 34 (101 / 3 = 33.67):
    // 0.417 * 34 + 1 = 15.2 -> 15, next key 25, shot 26; 0.720 * 34 + 34 = 58.5 -> 58,
    // next key 75, shot 76; 0.0001 * 34 + 68 = 68 -> key 75, shot 76 again: taken,
    // and no key frame follows, so the one after the latest earlier key, 51.
    page->Random().Seed(1);
    QTest::mouseClick(page->Controls().ComAutoScrShots, Qt::LeftButton);
    EXPECT_EQ(page->g_lShotFrame, (std::array<int32_t, 3>{26, 76, 51}));
    EXPECT_NE(page->Controls().PicSS[1]->Picture(), page->Controls().PicSS[2]->Picture());
    for (int n = 0; n < 3; ++n)
    {
        EXPECT_TRUE(page->g_bShotChanged[size_t(n)]);
        EXPECT_EQ(page->Controls().PicSS[size_t(n)]->Picture().size(), QSize(224, 168));
    }
    EXPECT_FALSE(State().m_bNoShot1 || State().m_bNoShot2 || State().m_bNoShot3);
    PictureBox expected;
    expected.SizeTo(224, 168);
    expected.DrawStretched(page->Frames()->FrameImage(26), 0, 0, 224, 168);
    EXPECT_EQ(page->Controls().PicSS[0]->Picture(), expected.Image());
    // A random capture changes the film: the Save colour turns pending.
    EXPECT_EQ(SaveColour(), kSavePending);

    // One slot: 0.417022 * 101 + 1 = 43.1 -> 43, next key 50, shot 51.
    page->Random().Seed(1);
    QTest::mouseClick(page->Controls().ComRND[2], Qt::LeftButton);
    EXPECT_EQ(page->g_lShotFrame[2], 51);
    EXPECT_EQ(page->g_lShotFrame[0], 26);

    // Clicking a shot jumps to its frame; one without a frame number does nothing.
    QTest::mouseClick(page->Controls().PicSS[2], Qt::LeftButton);
    EXPECT_EQ(page->Controls().Position->value(), 51);
    page->g_lShotFrame[1] = 0;
    QTest::mouseClick(page->Controls().PicSS[1], Qt::LeftButton);
    EXPECT_EQ(page->Controls().Position->value(), 51);
    QTest::mouseClick(page->Controls().PicSS[0], Qt::LeftButton);
    EXPECT_EQ(page->Controls().Position->value(), 26);
}

TEST_F(EditorTest, RemovingAScreenshotAsksFirst)
{
    Go(3);
    OpenFilm(AviFile(kFilm));
    QTest::mouseClick(page->Controls().ComAutoScrShots, Qt::LeftButton);
    page->g_bShotChanged.fill(false);
    State().m_bNoShot3 = false;

    TestDialogs().answers.push_back(Dialogs::vbCancel);
    QTest::mouseClick(page->Controls().ComX[2], Qt::LeftButton);
    ASSERT_EQ(TestDialogs().asked.last().text, "msg 4");
    EXPECT_EQ(TestDialogs().asked.last().flags, Dialogs::vbOKCancel);
    EXPECT_TRUE(page->Controls().PicSS[2]->HasPicture());
    EXPECT_FALSE(State().m_bNoShot3);
    EXPECT_FALSE(page->g_bShotChanged[2]);

    TestDialogs().answers.push_back(Dialogs::vbOK);
    QTest::mouseClick(page->Controls().ComX[2], Qt::LeftButton);
    EXPECT_FALSE(page->Controls().PicSS[2]->HasPicture());
    EXPECT_TRUE(State().m_bNoShot3);
    EXPECT_TRUE(page->g_bShotChanged[2]);
    EXPECT_EQ(SaveColour(), kSavePending);

    // While held down the button is light red.
    QPushButton *x = page->Controls().ComX[0];
    QTest::mousePress(x, Qt::LeftButton);
    EXPECT_EQ(BackColourOf(x), kXPressed);
    TestDialogs().answers.push_back(Dialogs::vbCancel);
    QTest::mouseRelease(x, Qt::LeftButton);
    EXPECT_NE(BackColourOf(x), kXPressed);
}

TEST_F(EditorTest, PreviewMenuSavesAndCopiesTheFrame)
{
    Go(3);
    OpenFilm(AviFile(kFilm));
    page->Controls().Position->SetValue(10);
    const QString jpg = TestPath("frame.JPG");
    const QString bmp = TestPath("frame.bmp");
    TestDialogs().files.push_back(jpg);
    page->Controls().mnuMovieSaveFrame->trigger();
    const auto &request = TestDialogs().asked.last().request;
    EXPECT_EQ(request.filter, "BMP (*.bmp)|*.bmp|JPG Q=80 (*.jpg)|*.jpg");
    EXPECT_EQ(request.filterIndex, 2);
    EXPECT_EQ(request.defaultExt, "jpg");
    EXPECT_TRUE(request.overwritePrompt);
    QFile j(jpg);
    ASSERT_TRUE(j.open(QIODevice::ReadOnly));
    EXPECT_TRUE(j.read(2) == QByteArray("\xFF\xD8"));

    TestDialogs().files.push_back(bmp);
    page->Controls().mnuMovieSaveFrame->trigger();
    QFile b(bmp);
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.size(), 54 + 320 * 3 * 240);
    EXPECT_TRUE(b.read(2) == QByteArray("BM"));

    // Cancelled: nothing written.
    const QDir folder = QFileInfo(bmp).dir();
    const QStringList before = folder.entryList(QDir::Files);
    TestDialogs().files.push_back(QString());
    page->Controls().mnuMovieSaveFrame->trigger();
    EXPECT_EQ(TestDialogs().asked.last().kind, "save");
    EXPECT_EQ(folder.entryList(QDir::Files), before);

    page->Controls().mnuMovieCopyClip->trigger();
    const QImage copied = QApplication::clipboard()->image();
    EXPECT_EQ(copied.size(), QSize(320, 240));
    EXPECT_EQ(copied.convertToFormat(QImage::Format_RGB888), page->Frames()->FrameImage(10));
}

// The sliders end at the header's last frame; the file's index may hold one
// frame less. The end of the film shows (and captures) its last frame, not
// the picture of the position before.
TEST_F(EditorTest, TheEndOfTheSlidersShowsTheLastFrame)
{
    Go(3);
    OpenFilm(AviFile(kFilm));
    ASSERT_EQ(page->Controls().Position->maximum(), 100);
    cAVIFrameExtract *frames = page->Frames();
    const QImage last =
        frames->FrameImage(100).isNull() ? frames->FrameImage(99) : frames->FrameImage(100);
    ASSERT_FALSE(last.isNull());
    PictureBox expected;
    expected.SizeTo(224, 168);
    expected.DrawStretched(last, 0, 0, 224, 168);

    page->Controls().Position->SetValue(50);
    QTest::mouseRelease(page->Controls().Position, Qt::LeftButton);
    const QImage at50 = page->Controls().movie->Image();
    page->Controls().Position->SetValue(100);
    QTest::mouseRelease(page->Controls().Position, Qt::LeftButton);
    EXPECT_NE(page->Controls().movie->Image(), at50);
    EXPECT_EQ(page->Controls().movie->Image(), expected.Image());

    State().m_bSaveBigPix = true;
    QTest::mouseClick(page->Controls().ComCap[0], Qt::LeftButton);
    EXPECT_EQ(page->g_lShotFrame[0], 100);
    ASSERT_TRUE(page->Controls().PicSSBig[0]->HasPicture());
    EXPECT_EQ(page->Controls().PicSSBig[0]->Picture(), last);

    page->Controls().mnuMovieCopyClip->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().convertToFormat(QImage::Format_RGB888), last);
}

// A frame that cannot be decoded leaves its boxes empty, and Save then keeps
// the column as it was instead of storing a blank picture.
TEST_F(EditorTest, AnUndecodableRandomShotLeavesItsBoxEmpty)
{
    const QString undecodable = MakeUndecodableFilm();
    ASSERT_FALSE(undecodable.isEmpty());
    Go(3);
    OpenFilm(AviFile("mjpeg.avi")); // enables the random buttons
    OpenFilm(undecodable);
    ASSERT_FALSE(State().m_cFrames && State().m_cFrames->IsOpen());
    ASSERT_TRUE(page->Controls().ComRND[0]->isEnabled());
    State().m_bSaveBigPix = true;
    QTest::mouseClick(page->Controls().ComRND[0], Qt::LeftButton);
    EXPECT_FALSE(page->Controls().PicSS[0]->HasPicture());
    EXPECT_FALSE(page->Controls().PicSSBig[0]->HasPicture());
    EXPECT_TRUE(page->g_bShotChanged[0]);
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    EXPECT_TRUE(Rs().Field(QStringLiteral("SnapShot1")).toByteArray().isEmpty());
    EXPECT_EQ(FieldAt(1, "FileName"), undecodable);
}

// mpeg4_mp3.avi with frames 30 (a P-frame) and 50 (a key frame) garbled, as
// ffmpeg's log confirms.
class DamagedFilmTest : public EditorTest
{
protected:
    void SetUp() override
    {
        EditorTest::SetUp();
        film = VideoOracle::DamageFilm(AviFile(kFilm), TestPath("damaged.avi"), 11);
        ASSERT_FALSE(film.path.isEmpty());
        ASSERT_EQ(film.reported, (std::vector<int64_t>{30, 50}));
        Go(3);
        OpenFilm(film.path);
        ASSERT_TRUE(page->Controls().ComCap[0]->isEnabled());
        TestDialogs().clear();
    }

    QImage Preview(int32_t frame)
    {
        PictureBox expected;
        expected.SizeTo(224, 168);
        expected.DrawStretched(page->Frames()->FrameImage(frame), 0, 0, 224, 168);
        return expected.Image();
    }

    VideoOracle::DamagedFilm film;
};

TEST_F(DamagedFilmTest, ManualCaptureOfADamagedFrameSaysSoAndStoresNothing)
{
    State().m_bSaveBigPix = true;
    page->Controls().Position->SetValue(29);
    QTest::mouseRelease(page->Controls().Position, Qt::LeftButton);
    const QImage at29 = page->Controls().movie->Image();
    for (const int32_t damaged : {30, 50})
    {
        page->Controls().Position->SetValue(damaged);
        QTest::mouseRelease(page->Controls().Position, Qt::LeftButton);
        QTest::mouseClick(page->Controls().ComCap[1], Qt::LeftButton);
        ASSERT_EQ(Messages().size(), 1) << damaged;
        EXPECT_TRUE(Messages().last().contains(QString::number(damaged))) << damaged;
        EXPECT_EQ(TestDialogs().asked.last().flags,
                  int(Dialogs::vbOKOnly | Dialogs::vbInformation));
        EXPECT_FALSE(page->Controls().PicSS[1]->HasPicture());
        EXPECT_FALSE(page->Controls().PicSSBig[1]->HasPicture());
        EXPECT_FALSE(page->g_bShotChanged[1]);
        EXPECT_EQ(page->g_lShotFrame[1], 0);
        TestDialogs().clear();
    }
    // Nothing was drawn for frame 30: the preview still shows frame 29.
    page->Controls().Position->SetValue(30);
    QTest::mouseRelease(page->Controls().Position, Qt::LeftButton);
    EXPECT_EQ(page->Controls().movie->Image(), at29);

    page->Controls().Position->SetValue(31);
    QTest::mouseRelease(page->Controls().Position, Qt::LeftButton);
    QTest::mouseClick(page->Controls().ComCap[1], Qt::LeftButton);
    EXPECT_TRUE(Messages().isEmpty());
    EXPECT_EQ(page->g_lShotFrame[1], 31);
    EXPECT_EQ(page->Controls().PicSS[1]->Picture(), Preview(31));
    EXPECT_EQ(page->Controls().PicSSBig[1]->Picture(), page->Frames()->FrameImage(31));
}

TEST_F(DamagedFilmTest, RandomShotsPassOverDamagedFrames)
{
    State().m_bSaveBigPix = true;
    // Seed 1 gives frame 51 for one slot, right after the damaged key frame 50;
    // the frame after the next key frame, 76, is taken instead.
    page->Random().Seed(1);
    QTest::mouseClick(page->Controls().ComRND[2], Qt::LeftButton);
    EXPECT_EQ(page->g_lShotFrame[2], 76);
    EXPECT_EQ(page->Controls().PicSS[2]->Picture(), Preview(76));
    EXPECT_EQ(page->Controls().PicSSBig[2]->Picture(), page->Frames()->FrameImage(76));

    // Three: 26, 76, then 76 again, 51 after the damaged key, so 26 (taken)
    // and last 1, the frame after key frame 0.
    page->Random().Seed(1);
    QTest::mouseClick(page->Controls().ComAutoScrShots, Qt::LeftButton);
    EXPECT_EQ(page->g_lShotFrame, (std::array<int32_t, 3>{26, 76, 1}));
    for (size_t n = 0; n < 3; ++n)
    {
        EXPECT_EQ(page->Controls().PicSS[n]->Picture(), Preview(page->g_lShotFrame[n])) << n;
        EXPECT_TRUE(page->Controls().PicSSBig[n]->HasPicture()) << n;
    }
    EXPECT_TRUE(Messages().isEmpty());
}
