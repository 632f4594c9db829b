/*
 * Computes a film's fingerprint from its length and its first and last blocks, and converts it to
 * and from text. MovieHash opens and measures the file, ReadAt fills the blocks, and MovieHashOf
 * combines them using MovieHashWords. The caller's `hash` and `size` are written only on success.
 */
#include "platform/MovieHash.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Reads exactly `length` bytes at `offset`; the system's reason on failure.
Status ReadAt(int fd, int64_t offset, int64_t length, QByteArray &bytes)
{
    bytes.resize(qsizetype(length));
    int64_t done = 0;
    while (done < length)
    {
        // pread may return less than asked: after 40000 of 65536 bytes, the next pass asks for
        // 25536 at `offset` + 40000.
        const ssize_t got = ::pread(fd, bytes.data() + done, size_t(length - done), offset + done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return Status::Error(QString::fromLocal8Bit(std::strerror(errno)));
        if (got == 0)
            return Status::Error(QStringLiteral("The file became shorter while it was read."));
        done += got;
    }
    return Status::Ok();
}

} // namespace

// The bytes 01 02 alone give the word 0x0201, or 513. The unsigned sum wraps on overflow, as the
// fingerprint requires.
uint64_t MovieHashWords(const QByteArray &bytes)
{
    uint64_t sum = 0;
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    const qsizetype size = bytes.size();
    for (qsizetype at = 0; at < size; at += 8)
    {
        uint64_t word = 0;
        const qsizetype n = qMin<qsizetype>(8, size - at);
        for (qsizetype i = 0; i < n; ++i)
            word |= uint64_t(data[at + i]) << (8 * i);
        sum += word;
    }
    return sum;
}

uint64_t MovieHashOf(int64_t size, const QByteArray &head, const QByteArray &tail)
{
    uint64_t hash = uint64_t(size) + MovieHashWords(head);
    // At exactly 65536 bytes head and tail are the same block, which counts twice.
    if (size >= kMovieHashBlock)
        hash += MovieHashWords(tail);
    return hash;
}

Status MovieHash(const QString &path, uint64_t &hash, int64_t *size)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return Status::Error(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info
    {
    };
    // Failures are kept in `status` rather than returned, so that every path reaches the close
    // below.
    Status status = ::fstat(fd, &info) == 0
                        ? Status::Ok()
                        : Status::Error(QString::fromLocal8Bit(std::strerror(errno)));
    if (status && !S_ISREG(info.st_mode))
        status = Status::Error(QStringLiteral("Not a regular file."));
    const int64_t length = info.st_size;
    QByteArray head, tail;
    if (status)
        status = ReadAt(fd, 0, qMin(length, kMovieHashBlock), head);
    // For a length of 100000 the tail starts at 34464 and shares 31072 bytes with the head.
    if (status && length >= kMovieHashBlock)
        status = ReadAt(fd, length - kMovieHashBlock, kMovieHashBlock, tail);
    ::close(fd);
    if (!status)
        return status;
    hash = MovieHashOf(length, head, tail);
    if (size)
        *size = length;
    return Status::Ok();
}

QString MovieHashText(uint64_t hash)
{
    // Zeros pad to the 16 digits ParseMovieHash insists on: 255 becomes 00000000000000ff.
    return QStringLiteral("%1").arg(qulonglong(hash), 16, 16, QLatin1Char('0'));
}

bool ParseMovieHash(const QString &text, uint64_t &hash)
{
    if (text.size() != 16)
        return false;
    // toULongLong alone would also take blanks, a sign or a 0x prefix, which could make up the 16
    // characters.
    for (const QChar c : text)
        if (!(c >= QLatin1Char('0') && c <= QLatin1Char('9')) &&
            !(c >= QLatin1Char('a') && c <= QLatin1Char('f')) &&
            !(c >= QLatin1Char('A') && c <= QLatin1Char('F')))
            return false;
    bool ok = false;
    const qulonglong value = text.toULongLong(&ok, 16);
    if (ok)
        hash = value;
    return ok;
}
