/*
 * Opens video files through cAVIFrameExtract and reports failures the way the pages do, then draws
 * frames into picture boxes. A status from setFilename goes to ReportFrameSourceFailure, which
 * turns it into a box with a message from the state's table, and the tests read that box back from
 * TestDialogs. The drawing tests compare pixels with the decoded frame and with a back colour
 * chosen to stand out.
 */
#include "app/FrameSource.h"
#include "app/AppState.h"
#include "media/cAVIFrameExtract.h"
#include "widgets/PictureBox.h"

// Avi() and UnknownCodecFile(), shared with the media tests of the frame source.
#include "../media/FrameSourceFiles.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <gtest/gtest.h>

namespace
{

// Gives each test a fresh state and a closed frame source. The two message texts are set here so
// that the boxes can be compared word for word.
struct FrameSource : testing::Test
{
    FrameSource()
    {
        state.g_asMsg[9] = QStringLiteral("Cannot decode the video");
        state.g_asMsg[10] = QStringLiteral("Cannot open the video file");
        // The codec line that message 9 puts in brackets; it comes from the state, not from the
        // file.
        state.g_sVideo = QStringLiteral("ZZZ9 -  (ZZZ9)");
    }
    AppState state;
    cAVIFrameExtract frames;
    // Opens as the Editor and New pages do, with their messages.
    Status Open(const QString &path) { return Open(frames, path); }
    // Reports the outcome, good or bad, and returns the status unchanged, so a test can check both
    // the message number and the box. A good open or a close must show nothing.
    Status Open(cAVIFrameExtract &source, const QString &path)
    {
        const Status opened = source.setFilename(path);
        ReportFrameSourceFailure(state, opened);
        return opened;
    }
};

// A second open replaces the first file without a close between them. An empty name closes the
// source but keeps the last file name, and closing twice is as quiet as closing once.
TEST_F(FrameSource, FilenameOpensAndEmptyCloses)
{
    EXPECT_TRUE(Open(Avi("mpeg4_mp3.avi")));
    EXPECT_TRUE(frames.IsOpen());
    EXPECT_EQ(frames.filename(), Avi("mpeg4_mp3.avi"));
    EXPECT_EQ(frames.AVIStreamLength(), 101); // as the header counts them

    EXPECT_TRUE(Open(Avi("h264.avi")));
    EXPECT_TRUE(frames.IsOpen());
    EXPECT_EQ(frames.FrameImage(0).width(), 640);

    EXPECT_TRUE(Open(QString())) << "closing is no failure";
    EXPECT_FALSE(frames.IsOpen());
    EXPECT_EQ(frames.filename(), Avi("h264.avi"));
    // A closed source gives a null image rather than the last frame.
    EXPECT_TRUE(frames.FrameImage(0).isNull());
    EXPECT_TRUE(Open(QString())) << "closing is no failure";
    EXPECT_FALSE(frames.IsOpen());
    EXPECT_EQ(frames.filename(), Avi("h264.avi"));
    EXPECT_TRUE(TestDialogs().asked.isEmpty());
}

// With nothing ever opened, there is no last name to keep, so filename stays empty.
TEST_F(FrameSource, EmptyNameOnAFreshObjectDoesNothing)
{
    cAVIFrameExtract fresh;
    EXPECT_TRUE(Open(fresh, QString()));
    EXPECT_TRUE(Open(fresh, QString()));
    EXPECT_FALSE(fresh.IsOpen());
    EXPECT_TRUE(fresh.filename().isEmpty());
    EXPECT_TRUE(TestDialogs().asked.isEmpty());
}

// A missing file and a file that is not a video must end the same way: message 10 with the path on
// the line below it.
TEST_F(FrameSource, UnreadableFileShowsMessage10WithThePath)
{
    const QString text = TestPath("notes.avi");
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("just words\r\n");
    // Closed first so that the words are on disk when the frame source reads the file.
    f.close();
    for (const QString &path : {TestPath("missing.avi"), text})
    {
        // Cleared on each pass, so the count of one below belongs to this path alone.
        TestDialogs().clear();
        EXPECT_EQ(Open(path).message, 10);
        EXPECT_FALSE(frames.IsOpen());
        ASSERT_EQ(TestDialogs().asked.size(), 1);
        const auto &asked = TestDialogs().asked.front();
        EXPECT_EQ(asked.kind, QStringLiteral("msg"));
        EXPECT_EQ(asked.text, QStringLiteral("Cannot open the video file\r\n") + path);
        EXPECT_EQ(asked.flags, Dialogs::vbOKOnly | Dialogs::vbInformation);
        EXPECT_TRUE(asked.title.isEmpty()); // the program's title
    }
}

// The file can be read but its codec can't be decoded, which gives message 9 instead of 10. The
// failure must not spoil the object for the next open.
TEST_F(FrameSource, UndecodableCodecShowsMessage9WithTheCodecLine)
{
    EXPECT_EQ(Open(UnknownCodecFile()).message, 9);
    EXPECT_FALSE(frames.IsOpen());
    EXPECT_EQ(TestDialogs().messages(),
              QStringList{QStringLiteral("Cannot decode the video (ZZZ9 -  (ZZZ9))")});
    EXPECT_EQ(TestDialogs().asked.front().flags, Dialogs::vbInformation);
    // The next good open succeeds again.
    EXPECT_TRUE(Open(Avi("mjpeg.avi")));
    EXPECT_TRUE(frames.IsOpen());
}

// Covers a frame at its own size, a stretched one and a frame number past the end.
TEST_F(FrameSource, DrawFrameIntoAPictureBox)
{
    ASSERT_TRUE(Open(Avi("rawvideo.avi")));
    PictureBox box;
    // Magenta has equal red and blue, so it reads the same whichever of the two comes first in the
    // number.
    box.SetBackColor(0x00FF00FF);
    // Larger than the 160 x 120 frame: drawn at (4, 3) it covers x 4 to 163 and y 3 to 122, so the
    // pixels (3, 3) and (169, 129) checked below must keep the back colour.
    box.SizeTo(170, 130);
    // A width and height of -1 draw the frame at its own size.
    DrawFrame(frames, box, 6, 4, 3, -1, -1);
    const QImage shown = box.Image().convertToFormat(QImage::Format_RGB888);
    EXPECT_EQ(shown.copy(4, 3, 160, 120), frames.FrameImage(6));
    EXPECT_EQ(shown.pixelColor(3, 3), QColor(Qt::magenta));
    EXPECT_EQ(shown.pixelColor(169, 129), QColor(Qt::magenta));

    // The preview: stretched over the whole box, nothing of the back colour left.
    PictureBox preview;
    preview.SetBackColor(0x00FF00FF);
    preview.SizeTo(224, 50);
    DrawFrame(frames, preview, 6, 0, 0, 224, 50);
    const QImage stretched = preview.Image().convertToFormat(QImage::Format_RGB888);
    // Counts the magenta pixels left anywhere in the box; even one means the stretched frame
    // missed an edge.
    int background = 0;
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 224; ++x)
            background += stretched.pixelColor(x, y) == QColor(Qt::magenta) ? 1 : 0;
    EXPECT_EQ(background, 0);

    const QImage before = preview.Image();
    // A frame number past the end must leave the picture as it was, not blank it.
    DrawFrame(frames, preview, 10, 0, 0, 224, 50); // rawvideo.avi has 10 frames: 0 to 9
    EXPECT_EQ(preview.Image(), before);
}

} // namespace
