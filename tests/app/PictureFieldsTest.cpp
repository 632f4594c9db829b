// The storage fixtures: a catalogue from the template, a state with named messages.
#include "../storage/StorageTestUtil.h"

#include "app/PictureFieldBoxes.h"
#include "platform/Jpeg.h"
#include "widgets/PictureBox.h"
#include "StatusValues.h"

#include <QBuffer>
#include <QImageWriter>
#include <QPainter>

namespace
{

// Column positions of pictures: this one and the next two belong to the Storage recordset, while
// kFace belongs to the Acter recordset.
constexpr int kSnapShot1 = 19;
constexpr int kSnapShot3 = 21;
constexpr int kFrontFace = 22;
constexpr int kFace = 2;

// Red left half, blue right half, a green band across the top tenth.
QImage Marked(int w, int h)
{
    // The colours tell position and scaling apart. At 640 by 480 red covers x 0 to 319, blue x 320
    // to 639, and green rows 0 to 47. Green is painted last because it lies over both halves.
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(Qt::blue);
    QPainter painter(&image);
    painter.fillRect(0, 0, w / 2, h, Qt::red);
    painter.fillRect(0, 0, w, h / 10, Qt::green);
    return image;
}

// JPEG loses detail, so colours are compared channel by channel with some room: a red of 254, 0, 0
// still counts as Qt::red.
bool Near(const QColor &a, const QColor &b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance &&
           std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Gives each test its own catalogue and people database with a current record in both, and a
// PictureFieldHost tied to the members below. Changing `quality` or reading `noCover` in a test
// therefore works directly on what the picture functions use.
class PictureFieldsTest : public testing::Test
{
protected:
    void SetUp() override
    {
        const QString path = MakeCatalog(QStringLiteral("tvk.mdb"), {"Film"});
        state.m_dbCatalog = OpenedDatabase(path, false);
        ASSERT_TRUE(state.m_dbCatalog);
        state.m_rsCatalog = OpenedRecordset(*state.m_dbCatalog, QStringLiteral("Storage"));
        ASSERT_TRUE(state.m_rsCatalog);
        // The picture functions work on the current record, so both cursors are placed on one
        // before a test begins.
        rs().MoveLast();

        const QString people = TestPath(QStringLiteral("people.mdb"));
        ASSERT_TRUE(WriteTemplate(kPeopleTemplate, people));
        state.m_dbPeople = OpenedDatabase(people, false);
        ASSERT_TRUE(state.m_dbPeople);
        state.m_rsPeople = OpenedRecordset(*state.m_dbPeople, QStringLiteral("Acter"));
        ASSERT_TRUE(state.m_rsPeople);
        state.m_rsPeople->MoveFirst();

        PicTempHid.hide();
    }

    RecordCursor &rs() { return *state.m_rsCatalog; }

    // Makes a new box on each call, even for a name used before. The name matters, because
    // ShowPictureField sizes the picture and sets its flags by it. The boxes are held by pointer,
    // so earlier references stay valid when the vector grows.
    PictureBox &Box(const char *name)
    {
        auto box = std::make_unique<PictureBox>();
        box->setObjectName(QString::fromLatin1(name));
        boxes.push_back(std::move(box));
        return *boxes.back();
    }

    // Stores `picture` into the column of the current catalogue record and saves it.
    void Store(const QImage &picture, int column, int target = kPictureCatalog)
    {
        // The target picks the cursor to edit, which has to be the same one StorePictureField will
        // write to. The order is fixed: Edit opens the record, the store fills the column, and
        // Update saves it.
        RecordCursor &cursor = target == kPictureCatalog ? rs() : *state.m_rsPeople;
        ASSERT_TRUE(cursor.Edit());
        PictureBox &box = Box("PicSS1Big");
        box.SetAutoSize(true);
        box.SetPicture(picture);
        const Status stored = StorePictureField(host, box, target, column);
        ASSERT_TRUE(stored) << stored.error.toStdString();
        QString text;
        ASSERT_TRUE(KeepError(text, cursor.Update())) << text.toStdString();
    }

    // Writes bytes past StorePictureField, so a test can plant data that the program itself would
    // not have produced.
    void PutRaw(const QByteArray &bytes, int column)
    {
        ASSERT_TRUE(rs().Edit());
        ASSERT_TRUE(rs().SetField(column, bytes));
        ASSERT_TRUE(rs().Update());
    }

    TestCatalogState state;
    PictureBox PicTempHid;
    int32_t quality = 80;
    bool noCover = false;
    // The host is bound to the members above it. Members are initialised in the order of
    // declaration, so it has to stay below them.
    PictureFieldHost host{state, PicTempHid, quality, noCover};
    std::vector<std::unique_ptr<PictureBox>> boxes;
};

} // namespace

TEST_F(PictureFieldsTest, AStoredPictureIsOneJpegStream)
{
    Store(Marked(640, 480), kSnapShot1);
    const QByteArray bytes = rs().FieldBytes(kSnapShot1);
    ASSERT_GT(bytes.size(), 100);
    EXPECT_EQ(rs().FieldSize(kSnapShot1), bytes.size());
    // A JPEG stream starts with the marker FF D8 and ends with FF D9. Finding the first FF D9
    // exactly two bytes before the end shows that there is one picture and no padding behind it.
    EXPECT_EQ(bytes.left(2), QByteArray("\xFF\xD8"));
    EXPECT_EQ(bytes.right(2), QByteArray("\xFF\xD9"));
    EXPECT_EQ(bytes.indexOf("\xFF\xD9"), bytes.size() - 2) << "nothing after the end marker";
    EXPECT_EQ(QImage::fromData(bytes, "JPEG").size(), QSize(640, 480));

    // The quality setting is the one in force.
    const qsizetype at80 = bytes.size();
    // The new value reaches the next store through the host. The same picture at quality 20 must
    // take fewer bytes than at 80.
    quality = 20;
    Store(Marked(640, 480), kSnapShot1);
    EXPECT_LT(rs().FieldSize(kSnapShot1), at80);
}

TEST_F(PictureFieldsTest, ScreenshotsShowAt224WideWithTheFullPictureInPicTempHid)
{
    // The width is fixed at 224 and the height follows the picture: 224 * 576 / 720 = 179.2 gives
    // 179, and 224 * 720 / 1280 gives 126. A portrait picture would come to about 299 rows, so it
    // gets 168 instead.
    const struct
    {
        QSize stored;
        QSize shown;
    } cases[] = {
        {{224, 168}, {224, 168}}, // the reduced size
        {{640, 480}, {224, 168}}, // the real size, scaled on display
        {{720, 576}, {224, 179}}, {{1280, 720}, {224, 126}}, {{300, 400}, {224, 168}}, // portrait
    };
    for (const auto &c : cases)
    {
        Store(Marked(c.stored.width(), c.stored.height()), kSnapShot3);
        PictureBox &box = Box("Image0");
        ASSERT_TRUE(ShowPictureField(host, box, kPictureCatalog, kSnapShot3));
        EXPECT_EQ(box.size(), c.shown);
        EXPECT_EQ(state.g_iPreviewH, c.shown.height());
        EXPECT_EQ(PicTempHid.size(), c.stored);
        // The hidden box keeps the picture unscaled, so the full size stays at hand while the
        // preview is small.
        EXPECT_EQ(PicTempHid.Picture().size(), c.stored);
        EXPECT_FALSE(box.HasPicture()) << "the screenshot is drawn, not committed";
        const QImage shown = box.Image();
        // The samples lie near the edges on purpose: red on the left, blue on the right, green at
        // the top and blue in the last corner pixel. Together they show that the picture is scaled
        // to fill the box and not cropped.
        EXPECT_TRUE(Near(shown.pixelColor(10, shown.height() / 2), Qt::red));
        EXPECT_TRUE(Near(shown.pixelColor(213, shown.height() / 2), Qt::blue));
        EXPECT_TRUE(Near(shown.pixelColor(112, 2), Qt::green));
        EXPECT_TRUE(Near(shown.pixelColor(223, shown.height() - 1), Qt::blue));
    }
}

TEST_F(PictureFieldsTest, EveryScreenshotBoxAndOnlyThoseArePreviews)
{
    Store(Marked(640, 480), kSnapShot1);
    // The same column goes into differently named boxes: the name of the box, not the column,
    // decides between a 224 wide preview and the real size.
    for (const char *name : {"Image0", "PicSS1", "PicSS2", "PicSS3"})
    {
        PictureBox &box = Box(name);
        ASSERT_TRUE(ShowPictureField(host, box, kPictureCatalog, kSnapShot1));
        EXPECT_EQ(box.size(), QSize(224, 168)) << name;
    }
    PictureBox &other = Box("PicFrontFace");
    ASSERT_TRUE(ShowPictureField(host, other, kPictureCatalog, kSnapShot1));
    EXPECT_EQ(other.size(), QSize(640, 480));
}

TEST_F(PictureFieldsTest, ACoverShowsAtItsOwnSizeAndRecordsWhetherItIsThere)
{
    PictureBox &cover = Box("PicFaceV");
    cover.SizeTo(50, 40);
    // Starts out false, so the true found after the call must come from the empty column.
    noCover = false;
    EXPECT_FALSE(ShowPictureField(host, cover, kPictureCatalog, kFrontFace));
    EXPECT_TRUE(noCover);
    EXPECT_EQ(cover.size(), QSize(50, 40)) << "an empty column leaves the box as it was";

    Store(Marked(500, 700), kFrontFace);
    ASSERT_TRUE(ShowPictureField(host, cover, kPictureCatalog, kFrontFace));
    EXPECT_FALSE(noCover);
    EXPECT_EQ(cover.size(), QSize(500, 700));
    EXPECT_EQ(PicTempHid.size(), QSize(500, 700));
    EXPECT_TRUE(Near(cover.Image().pixelColor(490, 690), Qt::blue));

    // Only the Films page cover records an empty column.
    PictureBox &shot = Box("PicSS2");
    // This box is empty in the same way as the cover was, yet the flag must stay false because its
    // name is not PicFaceV.
    noCover = false;
    EXPECT_FALSE(ShowPictureField(host, shot, kPictureCatalog, kSnapShot3));
    EXPECT_FALSE(noCover);
}

TEST_F(PictureFieldsTest, APersonsPhotoSetsNoFoto)
{
    // A person is added without a photo, which gives a record whose picture column is surely
    // empty. MoveLast then makes that person current.
    ASSERT_TRUE(state.m_rsPeople->AddNew());
    ASSERT_TRUE(state.m_rsPeople->SetField(0, QStringLiteral("Someone")));
    ASSERT_TRUE(state.m_rsPeople->Update());
    state.m_rsPeople->MoveLast();
    PictureBox &photo = Box("PicActFoto");
    EXPECT_FALSE(ShowPictureField(host, photo, kPicturePeople, kFace));
    EXPECT_TRUE(state.m_bNoFoto);

    Store(Marked(120, 160), kFace, kPicturePeople);
    ASSERT_TRUE(ShowPictureField(host, photo, kPicturePeople, kFace));
    EXPECT_FALSE(state.m_bNoFoto);
    EXPECT_EQ(photo.size(), QSize(120, 160));
}

TEST_F(PictureFieldsTest, AGreyJpegFromAnotherProgramShows)
{
    // A grey JPEG has one channel where the program's own have three. It must come out as RGB888
    // all the same, because the hidden box is expected to hold that format.
    QImage grey(320, 240, QImage::Format_Grayscale8);
    grey.fill(200);
    QByteArray jpeg;
    QBuffer device(&jpeg);
    device.open(QIODevice::WriteOnly);
    ASSERT_TRUE(QImageWriter(&device, "jpeg").write(grey));
    PutRaw(jpeg, kSnapShot1);

    PictureBox &box = Box("PicSS1");
    ASSERT_TRUE(ShowPictureField(host, box, kPictureCatalog, kSnapShot1));
    EXPECT_EQ(PicTempHid.Picture().format(), QImage::Format_RGB888);
    // A flat grey area survives JPEG almost unchanged, so the tolerance can be as small as 4.
    EXPECT_TRUE(Near(box.Image().pixelColor(100, 100), QColor(200, 200, 200), 4));
    EXPECT_TRUE(TestDialogs().asked.empty());
}

TEST_F(PictureFieldsTest, UndecodableBytesShowNothingAndSayNothing)
{
    // The bytes carry the right start and end markers, so a look at the markers is not enough to
    // refuse them: the decoder has to fail.
    PutRaw(QByteArray("\xFF\xD8 not really a picture \xFF\xD9"), kSnapShot1);
    PictureBox &box = Box("Image0");
    box.SizeTo(10, 10);
    // Taken after SizeTo, so that the comparison below shows just what the failed call did to the
    // box.
    const QImage before = box.Image();
    EXPECT_FALSE(ShowPictureField(host, box, kPictureCatalog, kSnapShot1));
    EXPECT_EQ(box.size(), QSize(10, 10));
    EXPECT_EQ(box.Image(), before);
    EXPECT_TRUE(TestDialogs().asked.empty());
}

TEST_F(PictureFieldsTest, AFailedStoreLeavesTheColumnAsItWas)
{
    Store(Marked(64, 48), kFrontFace);
    const QByteArray stored = rs().FieldBytes(kFrontFace);

    ASSERT_TRUE(rs().Edit());
    PictureBox &empty = Box("PicFrontFace");
    // A box without a picture is refused with an error text but code 0. The record is still being
    // edited, so Update must go through and keep the old bytes.
    const Status refused = StorePictureField(host, empty, kPictureCatalog, kFrontFace);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.code, 0);
    ASSERT_TRUE(rs().Update());
    EXPECT_EQ(rs().FieldBytes(kFrontFace), stored);

    // Not editing: nothing is written either.
    PictureBox &full = Box("PicFrontFace");
    full.SetAutoSize(true);
    full.SetPicture(Marked(30, 30));
    // Update has ended the edit, so this store is refused although the box now does have a
    // picture.
    EXPECT_FALSE(StorePictureField(host, full, kPictureCatalog, kFrontFace));
    EXPECT_EQ(rs().FieldBytes(kFrontFace), stored);
}

TEST_F(PictureFieldsTest, StoreWritesTheCommittedPictureNotTheBox)
{
    PictureBox &box = Box("PicSS1");
    // The box ends up at 100 by 100 while the picture given to it stays 224 by 168. The stored
    // size tells which of the two was encoded.
    box.SizeTo(224, 168);
    box.SetPicture(Marked(224, 168));
    box.SizeTo(100, 100);
    ASSERT_TRUE(rs().Edit());
    ASSERT_TRUE(StorePictureField(host, box, kPictureCatalog, kSnapShot1));
    ASSERT_TRUE(rs().Update());
    EXPECT_EQ(QImage::fromData(rs().FieldBytes(kSnapShot1), "JPEG").size(), QSize(224, 168));
}

TEST_F(PictureFieldsTest, StoreIntoANewRecord)
{
    ASSERT_TRUE(rs().AddNew());
    PictureBox &box = Box("PicSS2");
    box.SetAutoSize(true);
    box.SetPicture(Marked(224, 168));
    ASSERT_TRUE(StorePictureField(host, box, kPictureCatalog, 20));
    ASSERT_TRUE(rs().Update());
    // The new record is read back as the last one, since the check needs it to be current.
    rs().MoveLast();
    EXPECT_TRUE(rs().FieldBytes(20).startsWith("\xFF\xD8"));
}

TEST_F(PictureFieldsTest, DecodeGivesThePictureToTheCaller)
{
    EXPECT_TRUE(DecodePictureField(host, kPictureCatalog, kFrontFace).isNull())
        << "an empty column";

    Store(Marked(400, 300), kFrontFace);
    const QImage decoded = DecodePictureField(host, kPictureCatalog, kFrontFace);
    EXPECT_EQ(decoded.size(), QSize(400, 300));
    EXPECT_EQ(decoded.format(), QImage::Format_RGB888);
    // This point lies in the right half and below the green band (390 >= 200, 290 >= 30), so blue
    // shows that the decoded picture is complete down to its corner.
    EXPECT_TRUE(Near(decoded.pixelColor(390, 290), Qt::blue));

    // The stream is cut to its first 300 bytes. The caller must get a null image, not a partly
    // filled one.
    PutRaw(rs().FieldBytes(kFrontFace).left(300), kFrontFace);
    EXPECT_TRUE(DecodePictureField(host, kPictureCatalog, kFrontFace).isNull());
}

TEST_F(PictureFieldsTest, NoRecordMeansNothingToShow)
{
    rs().MoveLast();
    // Stepping on from the last record leaves the cursor at the end with no current record.
    // Showing, decoding and storing must each report failure there.
    rs().MoveNext();
    ASSERT_TRUE(rs().IsEOF());
    PictureBox &box = Box("Image0");
    EXPECT_FALSE(ShowPictureField(host, box, kPictureCatalog, kSnapShot1));
    EXPECT_TRUE(DecodePictureField(host, kPictureCatalog, kSnapShot1).isNull());
    EXPECT_FALSE(StorePictureField(host, box, kPictureCatalog, kSnapShot1));
    // Goes one step further: now there is no people recordset at all. The last call passes the
    // bare number 3 as its target and must be turned down too.
    state.m_rsPeople.reset();
    EXPECT_FALSE(ShowPictureField(host, box, kPicturePeople, kFace));
    EXPECT_FALSE(ShowPictureField(host, box, 3, kFace));
}
