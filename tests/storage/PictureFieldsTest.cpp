/*
 * Checks the preview size arithmetic and the path of a picture through a catalogue column. The
 * geometry table feeds the result of PreviewAspect into PreviewHeight, then confirms that
 * SetPreviewGeometry leaves matching values in the state. The storage test needs a database, a
 * recordset and a current record in that state, and edit mode before StorePictureField writes.
 * After Update it compares the stored bytes with the shown image, then tries reads that must fail.
 */
#include "StorageTestUtil.h"

#include "platform/Jpeg.h"
#include "storage/PictureFields.h"
#include "StatusValues.h"

#include <QPainter>

namespace
{

// Field ordinals count from 0. The first two belong to the Storage table, kFace to the people
// register.
constexpr int kSnapShot1 = 19;
constexpr int kFrontFace = 22;
constexpr int kFace = 2;

QImage Halves(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(0, 0, w / 2, h, Qt::red);
    return image;
}

} // namespace

TEST(PreviewGeometry, AspectAndHeightTable)
{
    // The height is 224 divided by the aspect, rounded: 720 x 576 gives 1.25, and 224 / 1.25 =
    // 179.2 becomes 179. Frames taller than wide, and 0 x 0, take the aspect 1.333, while a square
    // keeps 1.0.
    const struct
    {
        int w, h;
        float aspect;
        int height;
    } cases[] = {
        {640, 480, 640.0f / 480.0f, 168},
        {720, 576, 1.25f, 179},
        {1920, 1080, 16.0f / 9, 126},
        {352, 288, 352.0f / 288, 183},
        {480, 640, 1.333f, 168},
        {100, 101, 1.333f, 168},
        {1, 1, 1.0f, 224},
        {64, 1, 64.0f, 4},   // 224 / 64 = 3.5: halves go to the even neighbour
        {448, 1, 448.0f, 0}, // 224 / 448 = 0.5
        {0, 0, 1.333f, 168},
    };
    for (const auto &c : cases)
    {
        EXPECT_FLOAT_EQ(PreviewAspect(c.w, c.h), c.aspect) << c.w << "x" << c.h;
        EXPECT_EQ(PreviewHeight(PreviewAspect(c.w, c.h)), c.height) << c.w << "x" << c.h;
    }
    TestCatalogState state;
    SetPreviewGeometry(state, 1280, 720);
    EXPECT_EQ(state.g_iPreviewW, 224);
    EXPECT_FLOAT_EQ(state.g_sngAspect, 1280.0f / 720.0f);
    EXPECT_EQ(state.g_iPreviewH, 126);
}

// The storage side works on bytes and images alone: what is stored is one
// JPEG stream, and what is read back is the image or a null image with the
// reason (empty column or bytes that do not decode).
TEST(PictureFieldBytes, StoreAndShowWithoutABox)
{
    TestCatalogState state;
    const QString path = MakeCatalog(QStringLiteral("tvk.mdb"), {"Film"});
    state.m_dbCatalog = OpenedDatabase(path, false);
    ASSERT_TRUE(state.m_dbCatalog);
    state.m_rsCatalog = OpenedRecordset(*state.m_dbCatalog, QStringLiteral("Storage"));
    ASSERT_TRUE(state.m_rsCatalog);
    RecordCursor &rs = *state.m_rsCatalog;
    rs.MoveLast();

    bool empty = false;
    EXPECT_TRUE(ShowPictureField(state, kPictureCatalog, kFrontFace, &empty).isNull());
    EXPECT_TRUE(empty);
    EXPECT_TRUE(PictureFieldBytes(state, kPictureCatalog, kFrontFace).isEmpty());

    // Not editing, or a null picture: nothing is written.
    EXPECT_FALSE(StorePictureField(state, Halves(64, 48), 80, kPictureCatalog, kFrontFace));
    ASSERT_TRUE(rs.Edit());
    EXPECT_FALSE(StorePictureField(state, QImage(), 80, kPictureCatalog, kFrontFace));
    ASSERT_TRUE(StorePictureField(state, Halves(64, 48), 80, kPictureCatalog, kFrontFace));
    ASSERT_TRUE(rs.Update());

    const QByteArray bytes = PictureFieldBytes(state, kPictureCatalog, kFrontFace);
    EXPECT_TRUE(bytes.startsWith("\xFF\xD8"));
    EXPECT_EQ(bytes, rs.FieldBytes(kFrontFace));
    const QImage shown = ShowPictureField(state, kPictureCatalog, kFrontFace, &empty);
    EXPECT_FALSE(empty);
    EXPECT_EQ(shown.size(), QSize(64, 48));
    // JPEG is lossy, so the colours are compared with a threshold, at points well away from the
    // red and blue border at x = 32.
    EXPECT_GT(shown.pixelColor(5, 24).red(), 200);
    EXPECT_GT(shown.pixelColor(60, 24).blue(), 200);

    ASSERT_TRUE(rs.Edit());
    // The JPEG start and end markers are present, so a check of the markers alone would accept
    // these bytes; only decoding shows that they hold no picture.
    ASSERT_TRUE(rs.SetField(kSnapShot1, QByteArray("\xFF\xD8 not a picture \xFF\xD9")));
    ASSERT_TRUE(rs.Update());
    EXPECT_TRUE(ShowPictureField(state, kPictureCatalog, kSnapShot1, &empty).isNull());
    EXPECT_FALSE(empty) << "undecodable bytes are not an empty column";
    EXPECT_TRUE(ShowPictureField(state, kPicturePeople, kFace, &empty).isNull())
        << "no people register open";
    EXPECT_TRUE(state.m_bNoFoto);
    EXPECT_TRUE(TestDialogs().asked.empty());
}
