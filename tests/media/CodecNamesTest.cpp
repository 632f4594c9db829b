/*
 * Pins down the names shown for video codec codes, audio format tags and info ids. A codec code is
 * upper-cased and looked up in a fixed table of 238 rows first, and only then among the added
 * names of newer encoders. Sample lookups cover the rules and the fallbacks, while counts and
 * digests over whole tables catch a slip in a row that no sample names. The fallbacks differ: an
 * unknown codec gives a question mark, an unknown audio tag a fixed phrase and an unknown info id
 * its own number.
 */
#include "media/CodecNames.h"
#include "media/FourCC.h"

#include <QCryptographicHash>
#include <QSet>
#include <gtest/gtest.h>

TEST(CodecNames, TableHas238RowsBeforeAndAfterLookups)
{
    // Asked before and again after a lookup, because a lookup must not add rows to the table.
    EXPECT_EQ(NumCodecs(), 238);
    EXPECT_EQ(CodecToName(QStringLiteral("XVID")), QStringLiteral("XviD open source MPEG-4"));
    EXPECT_EQ(NumCodecs(), 238);
    const std::vector<CodecRow> &table = CodecTable();
    // Must stop the test on a mismatch: front() and back() below are undefined on an empty vector.
    ASSERT_EQ(table.size(), 238u);
    for (const CodecRow &row : table)
    {
        EXPECT_EQ(row.code.size(), 4) << row.code.toStdString();
        EXPECT_FALSE(row.name.isEmpty()) << row.code.toStdString();
    }
    // The first code is four NUL characters, a real code of length 4 and not an empty string.
    EXPECT_EQ(table.front().code, QString(4, QChar(0)));
    EXPECT_EQ(table.back().code, QStringLiteral("XVID"));
}

TEST(CodecNames, CodecToName)
{
    // Three kinds of answer: a name, a question mark for an unknown code of four characters, and
    // an empty text for any other length. So DIB with its trailing blank is found, while DIB alone
    // gives nothing.
    const std::pair<QString, const char *> cases[] = {
        {QStringLiteral("divx"), "OpenDivX (DivX 4.0 and later)"},
        {QStringLiteral("mJPG"), "Motion JPEG"},
        {QStringLiteral("MJPG"), "Motion JPEG"},
        {QString(4, QChar(0)), "Uncompressed"},
        {QStringLiteral("DIB "), "Uncompressed"},
        {QStringLiteral("RAW "), "Uncompressed"},
        {QStringLiteral("DIB"), ""},
        {QStringLiteral("XVIDX"), ""},
        {QString(), ""},
        {QStringLiteral("ABCD"), "?"},
        {QStringLiteral("dx50"), "DivX 5.0"},
        {QStringLiteral("div3"), "DivX ;-) MPEG-4 Low-Motion"},
        {QStringLiteral("H264"), "Intel ITU H.264n"},
        // Rows added without a name share the name of the row above.
        {QStringLiteral("AFLC"), "Autodesk Animator"},
        {QStringLiteral("DXTC"), "Microsoft DirectX Compressed Texture"},
        {QStringLiteral("NVT5"), "NVidia GEForce 2 GTS Pro texture format"},
        {QStringLiteral("MTX9"), "Matrox"},
        {QStringLiteral("TY0N"), "Trident Microsystems"},
        // Upper-cased input never meets a lower-case row, but may meet its twin.
        {QStringLiteral("i263"), "?"},
        {QStringLiteral("qpeq"), "?"},
        {QStringLiteral("qpeg"), "Q-Team QPEG"},
        {QStringLiteral("rv20"), "?"},
        {QStringLiteral("ljpg"), "?"},
        // Trailing blanks belong to the code.
        {QStringLiteral("Y8  "), "Grayscale video"},
        {QStringLiteral("rle "), "Microsoft RLE"},
        {QStringLiteral("Y8__"), "?"},
        // Names as they stand.
        {QStringLiteral("DSVD"), "Pinacle systems DV"},
        {QStringLiteral("ZLIB"), "ZLib lossless compresion"},
        {QStringLiteral("DMB2"), "MJPEG codec used by Paradigm."},
        {QStringLiteral("ELK0"), "Elsa (YUV?)"},
        {QStringLiteral("KMVC"), "Karl Morton's Video (presumably)"},
        {QStringLiteral("COL1"), "FFmpeg DivX ;-) (MS MPEG-4 v3)"},
        {QStringLiteral("YV12"), "XviD MPEG-4"},
    };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(CodecToName(code), QString::fromLatin1(name)) << code.toStdString();
}

TEST(CodecNames, LowerCaseRowsCountButNeverMatch)
{
    QStringList lower;
    for (const CodecRow &row : CodecTable())
    {
        // True as soon as one letter is lower case, which is why Ljpg and nAVI are listed too.
        if (row.code != row.code.toUpper())
            lower << row.code;
    }
    EXPECT_EQ(lower, (QStringList{"i263", "i420", "Ljpg", "mJPG", "nAVI", "qpeq", "rv20", "rv30",
                                  "s422", "smsv", "x263"}));
    for (const CodecRow &row : CodecTable())
    {
        if (!lower.contains(row.code))
            continue;
        // Compared with the row's own name and not with a question mark, because an upper-case
        // twin may answer: mJPG is upper-cased to MJPG and gets the name of that row.
        EXPECT_NE(CodecToName(row.code), row.name) << row.code.toStdString();
    }
    // There is no NAVI row to answer in its place.
    EXPECT_EQ(CodecToName(QStringLiteral("nAVI")), QStringLiteral("?"));
}

TEST(CodecNames, FirstRowWins)
{
    // MC12 and MCAM share a name; duplicate codes would make later rows dead.
    QSet<QString> seen;
    int duplicates = 0;
    for (const CodecRow &row : CodecTable())
    {
        // The comparison respects letter case, so mJPG and MJPG count as two different codes.
        if (seen.contains(row.code))
            ++duplicates;
        seen.insert(row.code);
    }
    EXPECT_EQ(duplicates, 0);
}

TEST(CodecNames, AddCodecTakesTheNameAbove)
{
    // A table of its own, so the shared one keeps its 238 rows.
    std::vector<CodecRow> table;
    // The first row has no row above to borrow from, so its name must stay empty.
    AddCodec(table, QStringLiteral("AAAA"), QString());
    AddCodec(table, QStringLiteral("BBBB"), QStringLiteral("Bee"));
    AddCodec(table, QStringLiteral("CCCC"), QString());
    ASSERT_EQ(table.size(), 3u);
    EXPECT_EQ(table[0].name, QString());
    // CCCC came without a name and takes Bee from BBBB, the row just above it.
    EXPECT_EQ(table[2].name, QStringLiteral("Bee"));
}

TEST(CodecNames, AudioTagName)
{
    // Tag 0x0000 is a row whose name merely begins with Unknown; tags without a row, such as
    // 0x0066, give Unknown audio format.
    const std::pair<quint16, const char *> cases[] = {
        {0x0055, "MPEG Layer-3"},
        {0xFFFE, "Microsoft extensible"},
        {0xFFFF, "Development stage codec"},
        {0x0066, "Unknown audio format"},
        {0x0000, "Unknown Microsoft format"},
        {0x0001, "Microsoft PCM"},
        {0x2000, "Fast Multimedia AG DVM (AC3)"},
        {0x0680, "AT&T Labs VME VMPCM"},
        {0x0052, "InSoft RT24."},
        {0x1000, "Ing C. Olivetti & C. S.p.A. GSM"},
        {0x0161, "Windows Media Audio V2"},
        {0x2001, "Unknown audio format"},
    };
    for (const auto &[tag, name] : cases)
        EXPECT_EQ(AudioTagName(tag), QString::fromLatin1(name)) << tag;
    int known = 0;
    // The counter is an int because a quint16 would wrap from 0xFFFF to 0 and the loop would not
    // end. Each comparison adds 1 for a tag that has a name, 0x0000 included.
    for (int tag = 0; tag <= 0xFFFF; ++tag)
        known += AudioTagName(quint16(tag)) != QStringLiteral("Unknown audio format");
    EXPECT_EQ(known, 138);
}

TEST(CodecNames, GetInfoName)
{
    const std::pair<const char *, const char *> cases[] = {
        {"INAM", "Name/Title"},         {"INFO", "Info list"}, {"ISFT", "Software"},
        {"DISP", "Sound Scheme title"}, {"IID3", "ID3 tag"},   {"ITCH", "Technician"},
    };
    for (const auto &[id, name] : cases)
        EXPECT_EQ(GetInfoName(FourCCToLong(QLatin1String(id))), QLatin1String(name)) << id;
    // An id without a name comes back as its decimal number.
    EXPECT_EQ(GetInfoName(1), QStringLiteral("1"));
    // Unlike codec codes, info ids are matched in their exact letter case: INAM has a name, inam
    // does not.
    EXPECT_EQ(GetInfoName(FourCCToLong(QStringLiteral("inam"))),
              QString::number(FourCCToLong(QStringLiteral("inam"))));
    // Ids are signed 32-bit values, so the number may be negative.
    EXPECT_EQ(GetInfoName(-1), QStringLiteral("-1"));
    int known = 0;
    const char *ids[] = {"INFO", "IARL", "IART", "ICMS", "ICMT", "ICOP", "ICRD",
                         "ICRP", "IDIM", "IDPI", "IENG", "IGNR", "IID3", "IKEY",
                         "ILGT", "ILYC", "IMED", "IMP3", "INAM", "IPLT", "IPRD",
                         "ISBJ", "ISFT", "ISHP", "ISRC", "ISRF", "ITCH", "DISP"};
    for (const char *id : ids)
    {
        const qint32 value = FourCCToLong(QLatin1String(id));
        // An id counts as known when the answer is something other than its own number.
        known += GetInfoName(value) != QString::number(value);
    }
    EXPECT_EQ(known, 28);
}

// Every row of the three tables at once, so that a slip in a name no other
// test looks at shows. Each digest is over "code TAB name LF" per row in table
// order (codes as their bytes), audio tags as four hex digits in tag order.
TEST(CodecNames, EveryRowOfTheThreeTables)
{
    // A mismatch tells which table changed but not which row. After an intended change to a name,
    // the digest of that table has to be renewed.
    const auto digest = [](const QByteArray &text) {
        return QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex();
    };
    QByteArray codecs;
    // toLatin1() keeps the four NUL characters of the first code as four bytes, so that row takes
    // part like the others.
    for (const CodecRow &row : CodecTable())
        codecs += row.code.toLatin1() + '\t' + row.name.toUtf8() + '\n';
    EXPECT_EQ(digest(codecs), "16d39137b5034c387fbcddcc4cb20bf2836ad83624ce856b6f932b99f7b59193");

    QByteArray tags;
    for (int tag = 0; tag <= 0xFFFF; ++tag)
    {
        const QString name = AudioTagName(quint16(tag));
        // Tags without a name are left out. Tag 0x0055 gives the hex digits 55, padded to 0055,
        // then a tab and MPEG Layer-3.
        if (name != QStringLiteral("Unknown audio format"))
            tags += QByteArray::number(tag, 16).toUpper().rightJustified(4, '0') + '\t' +
                    name.toUtf8() + '\n';
    }
    EXPECT_EQ(digest(tags), "925b57a6f28208b2edbccf66a12334eef7d0fddf9c8676e509189024ae72e1c2");

    QByteArray info;
    // The digest depends on the order of this list, so sorting or regrouping the ids would change
    // it even with all names intact.
    for (const char *id :
         {"INFO", "IARL", "IART", "ICMS", "ICMT", "ICOP", "ICRD", "ICRP", "IDIM", "IDPI",
          "IENG", "IGNR", "IID3", "IKEY", "ILGT", "ILYC", "IMED", "IMP3", "INAM", "IPLT",
          "IPRD", "ISBJ", "ISFT", "ISHP", "ISRC", "ISRF", "ITCH", "DISP"})
        info +=
            QByteArray(id) + '\t' + GetInfoName(FourCCToLong(QLatin1String(id))).toUtf8() + '\n';
    EXPECT_EQ(digest(info), "6fe0082b2af12404eb96a4f39e35772603acc0a99fd03796e4fb92b2de98d4bd");
}

// The tags today's encoders write, ffmpeg's default MPEG-4 tag first, come
// after the table: found in either letter case, never shadowed by a row of it.
TEST(CodecNames, TagsOfTodaysEncodersHaveNames)
{
    // Besides the added names, this holds a code the table itself answers (H264), an unknown one
    // and one of three characters, to show that the older rules still apply.
    const std::pair<const char *, const char *> cases[] = {
        {"FMP4", "FFmpeg MPEG-4"},
        {"fmp4", "FFmpeg MPEG-4"},
        {"mpg1", "MPEG-1 video"},
        {"mpg2", "MPEG-2 video"},
        {"AV01", "AOMedia AV1"},
        {"VP80", "Google VP8"},
        {"VP90", "Google VP9"},
        {"FFV1", "FFmpeg video codec #1 (lossless)"},
        {"FFVH", "FFmpeg Huffyuv"},
        {"FLV1", "Sorenson H.263 (Flash)"},
        {"theo", "Theora"},
        {"WMV2", "Windows Media Video 8"},
        {"MPNG", "Motion PNG"},
        {"mjp2", "Motion JPEG 2000"},
        {"SNOW", "FFmpeg Snow"},
        {"ZMBV", "Zip Motion Blocks Video"},
        // Rows without a name of their own share the one above.
        {"ULY0", "Ut Video"},
        {"M8Y0", "MagicYUV"},
        {"hvc1", "H.265/HEVC"},
        {"PNG ", "Motion PNG"},
        // The table's own rows still win.
        {"H264", "Intel ITU H.264n"},
        {"cvid", "Cinepak codec by Radius"},
        {"ABCD", "?"},
        {"FMP", ""},
    };
    for (const auto &[code, name] : cases)
        EXPECT_EQ(CodecToName(QLatin1String(code)), QLatin1String(name)) << code;
    // The added names are kept apart and must not raise the table's count.
    EXPECT_EQ(NumCodecs(), 238);
    // The table is asked first, so an added name for one of its codes would be out of reach. The
    // code is upper-cased here because CodecToName searches in that form.
    for (const CodecRow &row : CodecTable())
        EXPECT_EQ(AddedCodecToName(row.code.toUpper()), QString()) << row.code.toStdString();
}
