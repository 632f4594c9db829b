#include "EditorFixture.h"
#include "media/FilmIntake.h"

#include "app/PackText.h"

#include "editor/TrackBar.h"
#include "media/cAVIFrameExtract.h"
#include "platform/Sqlite.h"
#include "settings/LangPack.h"
#include "widgets/PictureBox.h"

#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include "StatusValues.h"

namespace
{

// Asks ffprobe for the count so that the expected number does not come from the code under test.
// If the tool is absent or prints nothing, the empty text converts to 0 and the caller's
// comparison with 101 fails.
int ProbeFrameCount(const QString &file)
{
    QProcess probe;
    probe.start("ffprobe", {"-v", "error", "-select_streams", "v:0", "-show_entries",
                            "stream=nb_frames", "-of", "default=nw=1:nk=1", file});
    probe.waitForFinished(30000);
    return probe.readAllStandardOutput().trimmed().toInt();
}

} // namespace

TEST_F(EditorTest, OpeningAFilmFillsTheTechnicalValuesAndSliders)
{
    Go(3);
    ASSERT_TRUE(page->Controls().FrameAdd->isVisible());
    const QString file = AviFile("mpeg4_mp3.avi");
    OpenFilm(file);

    const auto &asked = TestDialogs().asked;
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].kind, "open");
    EXPECT_EQ(asked[0].request.filter, FilmOpenFilter(State()));
    EXPECT_EQ(asked[0].request.filterIndex, 1);
    EXPECT_EQ(asked[0].request.defaultExt, "AVI");
    EXPECT_TRUE(asked[0].request.fileMustExist);
    // The video files (in the pack's words) first, then AVI alone, then all files. The system's
    // patterns are case-sensitive: "*.AVI" must find "film.avi" too.
    const QStringList filters = QtFilterList(asked[0].request.filter);
    ASSERT_EQ(filters.size(), 3);
    EXPECT_TRUE(filters[0].startsWith(QStringLiteral("Видеофайлы ("))) << filters[0].toStdString();
    EXPECT_TRUE(filters[1].startsWith("AVI Files ("));
    const auto matches = [](const QString &filter, const char *name) {
        const QString patterns = filter.mid(filter.lastIndexOf('(') + 1).chopped(1);
        for (const QString &p : patterns.split(' ', Qt::SkipEmptyParts))
            if (QRegularExpression(QRegularExpression::wildcardToRegularExpression(p))
                    .match(name)
                    .hasMatch())
                return true;
        return false;
    };
    for (const char *name : {"film.avi", "FILM.AVI", "Film.Avi", "film.mkv", "FILM.WEBM",
                             "film.mp4", "film.mov", "VTS_01_1.VOB", "film.mpg", "film.ts",
                             "00001.m2ts", "film.ogv", "film.wmv", "film.asf", "film.flv"})
        EXPECT_TRUE(matches(filters[0], name)) << name;
    EXPECT_FALSE(matches(filters[0], "notes.txt"));
    EXPECT_TRUE(matches(filters[1], "Film.Avi"));
    EXPECT_FALSE(matches(filters[1], "film.mkv"));

    EXPECT_EQ(page->Controls().TextFileName->text(), file);
    EXPECT_EQ(page->m_sTime, "00:00:04");
    EXPECT_EQ(page->m_sTimeMS, "4");
    EXPECT_EQ(page->m_sFPS, "25");
    EXPECT_EQ(page->m_sResolution, "320 x 240");
    EXPECT_EQ(State().m_sFileLen, QString::number(QFileInfo(file).size() / 1024));
    EXPECT_TRUE(State().g_sVideo.startsWith("XVID - ")) << State().g_sVideo.toStdString();
    EXPECT_TRUE(page->m_sAudioFormat.contains("MPEG Layer-3"))
        << page->m_sAudioFormat.toStdString();
    EXPECT_EQ(page->Controls().TextCDN->text(), "1");
    EXPECT_TRUE(State().g_bMovieOpen);

    // The header's count, as ffprobe reads it: 101 frames, so coarse 0..100,
    // ticks 1, small change 0 (0.2), large change 1; fine 0..100.
    ASSERT_EQ(ProbeFrameCount(file), 101);
    EXPECT_EQ(page->g_lFrameCount, 101);
    EXPECT_EQ(page->Controls().Position->minimum(), 0);
    EXPECT_EQ(page->Controls().Position->maximum(), 100);
    EXPECT_EQ(page->Controls().Position->tickInterval(), 1);
    EXPECT_EQ(page->Controls().Position->singleStep(), 0);
    EXPECT_EQ(page->Controls().Position->pageStep(), 1);
    EXPECT_EQ(page->Controls().PositionP->minimum(), 0);
    EXPECT_EQ(page->Controls().PositionP->maximum(), 100);
    EXPECT_EQ(page->Controls().PositionP->singleStep(), 1);
    EXPECT_EQ(page->Controls().PositionP->pageStep(), 50);
    EXPECT_EQ(page->Controls().Position->value(), 0);

    EXPECT_EQ(page->Controls().movie->size(), QSize(224, 168));
    EXPECT_FALSE(page->Controls().movie->Image().isNull());
    for (QWidget *w : {static_cast<QWidget *>(page->Controls().Position),
                       static_cast<QWidget *>(page->Controls().PositionP),
                       static_cast<QWidget *>(page->Controls().ComKeyNext),
                       static_cast<QWidget *>(page->Controls().ComKeyPrev),
                       static_cast<QWidget *>(page->Controls().ComAdd),
                       static_cast<QWidget *>(page->Controls().ComAutoScrShots)})
        EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
    for (int n = 0; n < 3; ++n)
    {
        EXPECT_TRUE(page->Controls().ComCap[size_t(n)]->isEnabled());
        EXPECT_TRUE(page->Controls().ComRND[size_t(n)]->isEnabled());
    }
    EXPECT_TRUE(Messages().isEmpty());
}

TEST_F(EditorTest, PreviewSizeFollowsTheFilmsShape)
{
    // A portrait film made here: 120 x 160.
    const QString portrait = TestPath("portrait.avi");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg",
                 {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                  "testsrc2=size=120x160:rate=10:duration=1", "-c:v", "mjpeg", "-an", portrait});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    ASSERT_EQ(ffmpeg.exitCode(), 0);

    const struct
    {
        QString file;
        QSize preview;
        const char *resolution;
    } cases[] = {
        {AviFile("mjpeg.avi"), {224, 168}, "320 x 240"}, // 4:3
        {AviFile("h264.avi"), {224, 126}, "640 x 360"},  // 16:9
        {portrait, {224, 168}, "120 x 160"},             // tall: taken as 1.333
    };
    Go(3);
    for (const auto &c : cases)
    {
        OpenFilm(c.file);
        EXPECT_EQ(page->Controls().movie->size(), c.preview) << c.file.toStdString();
        EXPECT_EQ(page->m_sResolution, c.resolution);
        EXPECT_EQ(page->Controls().movie->Image().size(), c.preview);
    }
}

TEST_F(EditorTest, ReopeningStartsTheSlidersAgain)
{
    Go(3);
    OpenFilm(AviFile("h264.avi"));
    page->Controls().Position->SetValue(80);
    QTest::mouseRelease(page->Controls().Position, Qt::LeftButton);
    EXPECT_EQ(page->Controls().PositionP->minimum(), 0);
    EXPECT_EQ(page->Controls().PositionP->maximum(), 89);
    OpenFilm(AviFile("mjpeg.avi"));
    EXPECT_EQ(page->Controls().Position->value(), 0);
    EXPECT_EQ(page->Controls().Position->maximum(), 49);
    EXPECT_EQ(page->Controls().PositionP->minimum(), 0);
    EXPECT_EQ(page->Controls().PositionP->maximum(), 49);
}

TEST_F(EditorTest, CancelledDialogChangesNothing)
{
    Go(3);
    page->Controls().TextFileName->setText("kept");
    TestDialogs().files.push_back(QString());
    QTest::mouseClick(page->Controls().ComOpen, Qt::LeftButton);
    EXPECT_EQ(page->Controls().TextFileName->text(), "kept");
    EXPECT_FALSE(State().g_bMovieOpen);
    EXPECT_FALSE(page->Controls().Position->isEnabled());
}

// A file that is no video says so as the frame source does, and the fields
// keep what they held.
TEST_F(EditorTest, AFileThatIsNoVideoSaysSoAndKeepsTheFields)
{
    Go(3);
    const QString notAvi = TestPath("notes.avi");
    {
        QFile f(notAvi);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a film");
    }
    page->Controls().TextFileName->setText("kept");
    OpenFilm(notAvi);
    EXPECT_EQ(page->Controls().TextFileName->text(), "kept");
    EXPECT_EQ(page->m_sTime, "0"); // as cleared for the new record
    EXPECT_EQ(State().m_sFileLen, "0");
    ASSERT_EQ(Messages(), QStringList{"msg 10\r\n" + notAvi});
    EXPECT_EQ(TestDialogs().asked.last().flags, int(Dialogs::vbOKOnly | Dialogs::vbInformation));
    EXPECT_EQ(TestDialogs().asked.last().title, QString());
    EXPECT_FALSE(page->Controls().Position->isEnabled());

    // Taken as a further part of a film it is refused the same way.
    OpenFilm(AviFile("mjpeg.avi"));
    TestDialogs().clear();
    TestDialogs().files.push_back(notAvi);
    QTest::mouseClick(page->Controls().ComAdd, Qt::LeftButton);
    EXPECT_EQ(Messages(), QStringList{"msg 10\r\n" + notAvi});
    EXPECT_EQ(page->Controls().TextCDN->text(), "1");
}

TEST_F(EditorTest, AddingASecondPartSumsLengthSizeAndDiscs)
{
    Go(3);
    const QString first = AviFile("mpeg4_mp3.avi");
    const QString second = AviFile("mjpeg.avi");
    OpenFilm(first);
    const QString video = State().g_sVideo;
    TestDialogs().files.push_back(second);
    QTest::mouseClick(page->Controls().ComAdd, Qt::LeftButton);
    EXPECT_EQ(page->m_sTimeMS, "6");
    EXPECT_EQ(page->m_sTime, "00:00:06");
    EXPECT_EQ(State().m_sFileLen,
              QString::number(QFileInfo(first).size() / 1024 + QFileInfo(second).size() / 1024));
    EXPECT_EQ(page->Controls().TextCDN->text(), "2");
    // The first part's other values stay.
    EXPECT_EQ(page->Controls().TextFileName->text(), first);
    EXPECT_EQ(State().g_sVideo, video);
    EXPECT_EQ(page->m_sFPS, "25");
    EXPECT_EQ(page->g_lFrameCount, 50);
    EXPECT_EQ(page->Controls().Position->maximum(), 49);
    EXPECT_EQ(page->Frames()->filename(), second);
    // The new film was stored (without values) so the part belongs to a saved
    // record, which is now being edited.
    EXPECT_EQ(Rs().RecordCount(), 2);
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditInProgress);
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    EXPECT_EQ(Rs().RecordCount(), 2);
    EXPECT_EQ(FieldAt(1, "CDN"), "2");
    EXPECT_EQ(FieldAt(1, "TimeMS"), "6");
    EXPECT_EQ(FieldAt(1, "FileName"), first);
    EXPECT_EQ(FieldAt(0, "CDN"), ""); // the template's blank film is untouched
}

TEST_F(EditorTest, AddingAPartToARecordWithoutNumbersCountsThemAsZero)
{
    AddFilms({"Old"});
    Select(1);
    EXPECT_TRUE(Rs().Edit());
    Rs().SetField(QStringLiteral("TimeMS"), "n/a");
    Rs().SetField(QStringLiteral("CDN"), "");
    // Only a film with a recorded size takes further parts.
    Rs().SetField(QStringLiteral("FileLen"), "1000");
    ASSERT_TRUE(Rs().Update());
    Select(1);
    Go(2);
    ASSERT_TRUE(page->Controls().ComAdd->isEnabled());
    TestDialogs().files.push_back(AviFile("mjpeg.avi"));
    QTest::mouseClick(page->Controls().ComAdd, Qt::LeftButton);
    EXPECT_EQ(page->m_sTimeMS, "2");
    EXPECT_EQ(page->Controls().TextCDN->text(), "1");
}

// Another program holding the catalogue while a new film takes a second
// part: the film cannot be stored first, and the box says why in the pack's
// words with the engine's text under it, as a Save would.
TEST_F(EditorTest, AddingAPartWhileTheCatalogueIsLockedSaysSoInThePacksWords)
{
    Go(3);
    State().g_sLangFile = QStringLiteral(":/res/rus.lng");
    OpenFilm(AviFile("mjpeg.avi"));
    page->Controls().TextMName->setText("Typed title");
    QString error;
    auto other = OpenedConnection(catalogPath, false, error);
    ASSERT_TRUE(other) << error.toStdString();
    ASSERT_TRUE(KeepError(error, other->Execute("BEGIN EXCLUSIVE"))) << error.toStdString();
    TestDialogs().clear();
    TestDialogs().files.push_back(AviFile("h264.avi"));
    QTest::mouseClick(page->Controls().ComAdd, Qt::LeftButton);
    (void)other->Execute("ROLLBACK"); // nothing to undo when it failed
    ASSERT_EQ(Messages().size(), 1) << Messages().join(u'|').toStdString();
    const QStringList lines = Messages()[0].split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 2) << Messages()[0].toStdString();
    EXPECT_EQ(lines[0], ReadLang(QStringLiteral("Engine.Locked"), State().g_sLangFile));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("database is locked")))
        << lines[1].toStdString();
    EXPECT_EQ(TestDialogs().asked.last().flags, int(Dialogs::vbOKOnly | Dialogs::vbCritical));
    // Nothing was stored: the film is still being added, with what was typed.
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditAdd);
    EXPECT_EQ(page->Controls().TextMName->text(), "Typed title");
    EXPECT_EQ(page->Controls().TextCDN->text(), "1");
}

TEST_F(EditorTest, AFilmThatCannotBeDecodedKeepsItsValuesAndNoCapture)
{
    const QString file = MakeUndecodableFilm();
    ASSERT_FALSE(file.isEmpty());

    Go(3);
    OpenFilm(file);
    // The technical values are filled before the frame source is asked.
    EXPECT_EQ(page->m_sResolution, "320 x 240");
    EXPECT_TRUE(State().g_sVideo.startsWith("ZZZZ")) << State().g_sVideo.toStdString();
    ASSERT_FALSE(Messages().isEmpty());
    EXPECT_EQ(Messages().last(), "msg 9 (" + State().g_sVideo + ")");
    EXPECT_FALSE(State().m_cFrames && State().m_cFrames->IsOpen());
    EXPECT_FALSE(page->Controls().Position->isEnabled());
    EXPECT_FALSE(page->Controls().ComCap[0]->isEnabled());
    EXPECT_FALSE(page->Controls().ComAutoScrShots->isEnabled());
    EXPECT_EQ(page->Controls().TextCDN->text(), "0"); // not set: the open did not succeed
}

// A full HD film: its resolution text "1920 x 1080" has 11 characters, and
// the film is saved with it.
TEST_F(EditorTest, AFullHdFilmCanBeSaved)
{
    const QString film = TestPath("full_hd.avi");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-nostdin", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                            "testsrc2=size=1920x1080:rate=5:duration=1", "-c:v", "mjpeg", "-q:v",
                            "31", "-an", film});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0);
    Go(3);
    OpenFilm(film);
    ASSERT_EQ(page->m_sResolution, "1920 x 1080");
    EXPECT_EQ(page->Controls().movie->size(), QSize(224, 126));
    page->Controls().TextMName->setText("Full HD");
    QTest::mouseClick(page->Controls().ComSaveRec, Qt::LeftButton);
    EXPECT_TRUE(Messages().isEmpty()) << Messages().join("; ").toStdString();
    EXPECT_EQ(Rs().EditMode(), RecordCursor::dbEditNone);
    EXPECT_EQ(FieldAt(1, "MovieName"), "Full HD");
    EXPECT_EQ(FieldAt(1, "Resolution"), "1920 x 1080");
}

// The content decides, not the ending: a Matroska film named like an AVI is
// taken in as the Matroska film it is, with its frames in the preview.
TEST_F(EditorTest, AFilmOfAnotherContainerIsTakenInByItsContent)
{
    Go(3);
    const QString file = TestPath("film.avi");
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(TVK_CONTAINER_DIR) + "/h264_aac.mkv", file));
    OpenFilm(file);
    EXPECT_EQ(page->m_sTime, "00:00:04");
    EXPECT_EQ(page->m_sFPS, "25");
    EXPECT_EQ(page->m_sResolution, "320 x 240");
    EXPECT_EQ(State().g_sVideo, "H264 - H.264/AVC (h264)");
    // Matroska states no rate for AAC: it is the stream's bytes over its length.
    EXPECT_EQ(page->m_sAudioFormat, "48000 Stereo AAC (~128kbps)");
    EXPECT_EQ(State().m_sFileLen, QString::number(QFileInfo(file).size() / 1024));
    EXPECT_GE(page->g_lFrameCount, 100);
    EXPECT_TRUE(State().m_cFrames && State().m_cFrames->IsOpen());
    EXPECT_FALSE(page->Controls().movie->Image().isNull());
    EXPECT_TRUE(page->Controls().ComAutoScrShots->isEnabled());
}
