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
// few system calls: one open, one status, a positioned read per window.
class AviFileSource : public AviByteSource
{
public:
    explicit AviFileSource(const QString &path);
    ~AviFileSource() override;
    AviFileSource(const AviFileSource &) = delete;
    AviFileSource &operator=(const AviFileSource &) = delete;

    // Opened, and a regular file.
    bool IsOpen() const { return m_iFd >= 0; }
    qint64 Length() const override { return m_lLength; }
    qint64 ReadAt(qint64 pos, char *data, qint64 count) override;

private:
    bool Fill(qint64 pos);

    int m_iFd = -1;
    qint64 m_lLength = -1;
    // Header chunks lie close together: one window mostly holds them all.
    std::array<char, 8192> m_aWindow;
    qint64 m_lWindowPos = 0;
    qint64 m_lWindowLen = 0;
};
