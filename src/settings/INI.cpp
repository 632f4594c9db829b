#include "settings/INI.h"

#include "platform/ProfileFile.h"

QString IniRead(const QString &section, const QString &key, const QString &path)
{
    const std::optional<QString> value = ProfileFile::Read(path, section, key);
    if (!value || value->startsWith(QLatin1Char('=')))
        return QString();
    return *value;
}

bool IniWrite(const QString &section, const QString &key, const QString &value, const QString &path)
{
    return ProfileFile::Write(path, section, key, value);
}
