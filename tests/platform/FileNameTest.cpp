#include "platform/FileName.h"

#include <gtest/gtest.h>

// Every name comes back as the bytes it came as; names that are UTF-8 read
// as their text.
TEST(FileName, BytesSurviveTheWayThroughAString)
{
    const struct
    {
        QByteArray bytes;
        bool utf8;
    } cases[] = {
        {"film.avi", true},
        {"/media/cd/\xD1\x84\xD0\xB8\xD0\xBB\xD1\x8C\xD0\xBC.avi", true}, // "фильм", UTF-8
        {"/media/cd/\xF4\xE8\xEB\xFC\xEC.avi", false}, // "фильм", windows-1251
        {"\xC0\xAF", false},                           // an over-long "/"
        {"\xED\xA0\x80", false},                       // a surrogate written as UTF-8
        {"caf\xC3", false},                            // a sequence cut at the end
        {"\xF0\x9F\x8E\xAC clip", true},               // beyond the basic plane
        {"\xF4\x90\x80\x80", false},                   // past U+10FFFF
        {QByteArray(), true},
    };
    for (const auto &c : cases)
    {
        const QString name = FileNameFromBytes(c.bytes);
        EXPECT_EQ(FileNameBytes(name), c.bytes) << c.bytes.toHex().constData();
        if (c.utf8)
            EXPECT_EQ(name, QString::fromUtf8(c.bytes)) << c.bytes.toHex().constData();
        else
            EXPECT_NE(name, QString::fromUtf8(c.bytes)) << c.bytes.toHex().constData();
    }
    // A name typed as text is its UTF-8.
    EXPECT_EQ(FileNameBytes(QStringLiteral("Фильм 1.mkv")), QStringLiteral("Фильм 1.mkv").toUtf8());
}
