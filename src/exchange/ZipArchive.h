#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>

// Zip files from elsewhere are read with their limits checked first: a name
// that climbs out of the archive, an encrypted entry, or sizes that only a
// bomb has are refused before a byte is inflated.
struct ZipLimits
{
    qint64 entrySize = qint64(512) << 20; // bytes of one entry once inflated
    qint64 totalSize = qint64(4) << 30;   // bytes of all entries once inflated
    qint64 ratio = 200;                   // inflated / stored, for entries past ratioFrom
    qint64 ratioFrom = qint64(1) << 20;   // small entries may shrink well without harm
    int entries = 200000;
};

class ZipReader
{
public:
    ZipReader();
    ~ZipReader();
    ZipReader(const ZipReader &) = delete;
    ZipReader &operator=(const ZipReader &) = delete;

    // Opens the archive and checks every entry against `limits`.
    Status Open(const QString &path, const ZipLimits &limits = {});
    QStringList Names() const { return m_names; }
    bool Contains(const QString &name) const { return m_index.contains(name); }
    // The bytes of entry `name`; an entry whose inflated bytes differ from
    // what its header said is refused.
    Status Read(const QString &name, QByteArray &bytes);

private:
    struct Impl;
    std::unique_ptr<Impl> m;
    QStringList m_names;
    QHash<QString, qsizetype> m_index; // a Tellico file names tens of thousands of images
};

// True when the first bytes are those of a zip file.
bool LooksLikeZip(const QByteArray &head);

// An archive built entry by entry and put in place whole: the new file is
// made beside the target and renamed over it once complete, so a failure
// leaves the old file as it was.
class ZipWriter
{
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter &) = delete;
    ZipWriter &operator=(const ZipWriter &) = delete;

    Status Open(const QString &path);
    // `compress` false stores the bytes as they are (pictures are JPEG already).
    Status Add(const QString &name, const QByteArray &bytes, bool compress = true);
    // Writes the archive and renames it over the target.
    Status Commit();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};
