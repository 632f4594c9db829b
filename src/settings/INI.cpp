/*
 * Reads and writes single profile values, with a per-thread cache of loaded files that fills while
 * an IniReadBatch lives. Outside a batch, IniRead goes to the file itself. A write empties the
 * cache, so the next read in the batch loads its file again.
 */
#include "settings/INI.h"

#include "platform/ProfileFile.h"

#include <map>

namespace
{

struct ReadFiles
{
    int batches = 0;
    // nullopt: the file could not be read.
    std::map<QString, std::optional<ProfileFile>> files;
};

thread_local ReadFiles t_read;

} // namespace

IniReadBatch::IniReadBatch()
{
    ++t_read.batches;
}

IniReadBatch::~IniReadBatch()
{
    // Batches nest: the files stay until the outermost one ends.
    if (--t_read.batches == 0)
        t_read.files.clear();
}

QString IniValueOrEmpty(const std::optional<QString> &value)
{
    if (!value || value->startsWith(QLatin1Char('=')))
        return QString();
    return *value;
}

QString IniRead(const QString &section, const QString &key, const QString &path)
{
    if (t_read.batches == 0)
        return IniValueOrEmpty(ProfileFile::Read(path, section, key));
    auto it = t_read.files.find(path);
    if (it == t_read.files.end())
    {
        ProfileFile profile;
        std::optional<ProfileFile> read;
        if (profile.Load(path))
            read = std::move(profile);
        // A failed load is kept too, so a missing file is tried once per batch.
        it = t_read.files.emplace(path, std::move(read)).first;
    }
    return it->second ? IniValueOrEmpty(it->second->Value(section, key)) : QString();
}

void IniFileWritten()
{
    t_read.files.clear();
}

Status IniWrite(const QString &section, const QString &key, const QString &value, const QString &path)
{
    IniFileWritten();
    return ProfileFile::Write(path, section, key, value);
}
