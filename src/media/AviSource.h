#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>

// Where the AVI header walk reads its bytes: a file or a memory block. Reads
// are positional; a short count means the end of the data was reached.
class AviByteSource
{
public:
    virtual ~AviByteSource() = default;
    // Length in bytes, or -1 when it cannot be told.
    virtual qint64 Length() const = 0;
    // Copies up to `count` bytes from offset `pos`; returns the number copied.
    virtual qint64 ReadAt(qint64 pos, char *data, qint64 count) = 0;
    // False when the data is known to end at or before `pos`; a source that
    // has not met its end yet says true and lets the next read tell.
    virtual bool MayHaveDataAt(qint64 pos) const { return pos < Length(); }
};

class AviMemorySource : public AviByteSource
{
public:
    explicit AviMemorySource(QByteArray bytes) : m_aBytes(std::move(bytes)) {}
    qint64 Length() const override { return m_aBytes.size(); }
    qint64 ReadAt(qint64 pos, char *data, qint64 count) override;

private:
    QByteArray m_aBytes;
};

// Reads a file through a small window, so walking many small chunks costs
// few system calls: one open and a positioned read per window. The length is
// the file's length on disk when it was opened.
class AviFileSource : public AviByteSource
{
public:
    // Opens the file (its name as FileNameBytes gives it) and reads its first
    // window; anything but a readable regular file is not open afterwards.
    explicit AviFileSource(const QString &path);
    ~AviFileSource() override;
    AviFileSource(const AviFileSource &) = delete;
    AviFileSource &operator=(const AviFileSource &) = delete;

    bool IsOpen() const { return m_iFd >= 0; }
    qint64 Length() const override;
    qint64 ReadAt(qint64 pos, char *data, qint64 count) override;
    bool MayHaveDataAt(qint64 pos) const override { return m_lEnd < 0 || pos < m_lEnd; }

private:
    // False on a read error; a short read records where the file ends.
    bool Fill(qint64 pos);

    int m_iFd = -1;
    qint64 m_lEnd = -1; // the file's length
    // Header chunks lie close together: the first window mostly holds them all.
    std::array<char, 16384> m_aWindow;
    qint64 m_lWindowPos = 0;
    qint64 m_lWindowLen = 0;
};
