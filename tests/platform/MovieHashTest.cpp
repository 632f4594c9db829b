/*
 * Checks a file's hash and its 16-digit text form against a second computation run in Python. Each
 * case builds a file of a chosen size, hashes it with MovieHash, and compares the text with what
 * the script prints for the same path. The sizes sit around the block limit, where padding,
 * overlap and the second block change the sum. The remaining tests cover parsing the text back and
 * the failures for paths that are no readable file.
 */
#include "TestSupport.h"

#include "platform/MovieHash.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace
{

// The same scheme written again, apart from the program, as the oracle.
const char *const kOracle = R"(
import os, struct, sys
path = sys.argv[1]
size = os.path.getsize(path)
def words(data):
    data += b"\0" * (-len(data) % 8)
    return sum(struct.unpack("<%dQ" % (len(data) // 8), data))
with open(path, "rb") as f:
    total = size + words(f.read(65536))
    if size >= 65536:
        f.seek(size - 65536)
        total += words(f.read(65536))
print("%016x" % (total % 2**64))
)";

// Needs python3 on the PATH. A script that fails shows up as a nonzero exit code, with its error
// output in the test message.
QString OracleHash(const QString &path)
{
    QProcess python;
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QLatin1String(kOracle), path});
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().constData();
    return QString::fromLatin1(python.readAllStandardOutput()).trimmed();
}

// A file of `size` bytes; `random` bytes of noise at its start and its end,
// the rest a hole (a sparse file for the large sizes).
QString MakeFile(const QString &name, qint64 size, qint64 random)
{
    const QString path = TestPath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    // Seeding with the size makes the noise repeatable, so a failing case fails again with the
    // same bytes.
    QRandomGenerator generator{uint32_t(size)};
    QByteArray noise(qsizetype(qMin(size, random)), '\0');
    for (char &c : noise)
        c = char(generator.bounded(256));
    EXPECT_EQ(file.write(noise), noise.size());
    // The second run is written only if it cannot touch the first. With size 100000 and random
    // 100000 the first write already fills the file, so this is skipped.
    if (size > 2 * random)
    {
        EXPECT_TRUE(file.seek(size - random));
        EXPECT_EQ(file.write(noise), noise.size());
    }
    EXPECT_TRUE(file.resize(size));
    return path;
}

TEST(MovieHash, AgreesWithAnIndependentComputation)
{
    struct Case
    {
        const char *name;
        qint64 size;
        qint64 random;
    };
    // Above one block the tail block may start inside the head block: for 100000 bytes it starts
    // at 34464, so the bytes from there to 65535 are summed twice.
    const qint64 k64 = kMovieHashBlock;
    const Case cases[] = {
        {"empty", 0, 0},
        {"one byte", 1, 1},
        {"seven bytes: one padded word", 7, 7},
        {"nine bytes", 9, 9},
        {"short of 64 KiB, its words once", k64 - 3, k64},
        {"exactly 64 KiB, both blocks the whole file", k64, k64},
        {"64 KiB and one byte", k64 + 1, k64 + 1},
        {"overlapping blocks", 100000, 100000},
        {"just short of 128 KiB", 2 * k64 - 5, 2 * k64},
        {"exactly 128 KiB", 2 * k64, 2 * k64},
        {"blocks apart, odd size", 2 * k64 + 13, 70000},
        {"large sparse file", qint64(6) << 30, 200000},
        {"large sparse file with an odd length", (qint64(5) << 30) + 7, 100000},
    };
    for (const Case &c : cases)
    {
        SCOPED_TRACE(c.name);
        const QString path = MakeFile(QStringLiteral("hash.bin"), c.size, c.random);
        uint64_t hash = 0;
        // Starts at -1, which no case expects, so the empty file also proves that the size is
        // filled in.
        int64_t size = -1;
        ASSERT_TRUE(MovieHash(path, hash, &size).IsOk());
        EXPECT_EQ(size, c.size);
        EXPECT_EQ(MovieHashText(hash), OracleHash(path));
        QFile::remove(path);
    }
}

TEST(MovieHash, TextRoundTripsAndRefusesOtherTexts)
{
    const uint64_t values[] = {0, 1, 0x8000000000000000ull, 0xffffffffffffffffull,
                               0x0123456789abcdefull};
    for (uint64_t value : values)
    {
        const QString text = MovieHashText(value);
        EXPECT_EQ(text.size(), 16);
        uint64_t back = 7;
        ASSERT_TRUE(ParseMovieHash(text, back)) << text.toStdString();
        EXPECT_EQ(back, value);
    }
    for (const char *bad : {"", "123", "0x23456789abcdef", "0123456789abcdeg", " 123456789abcdef",
                            "0123456789abcdef0"})
    {
        // A refused text must leave the output as it was, hence a start value that is not zero.
        uint64_t hash = 7;
        EXPECT_FALSE(ParseMovieHash(QLatin1String(bad), hash)) << bad;
        EXPECT_EQ(hash, 7u);
    }
}

TEST(MovieHash, ANonFileOrAMissingFileFailsWithTheReason)
{
    uint64_t hash = 0;
    const Status missing = MovieHash(TestPath(QStringLiteral("none.avi")), hash);
    EXPECT_FALSE(missing.IsOk());
    EXPECT_FALSE(missing.error.isEmpty());
    const Status folder = MovieHash(TestHome(), hash);
    EXPECT_FALSE(folder.IsOk());
}

} // namespace
