#include "settings/INI.h"

#include "platform/ProfileFile.h"

QString IniValueOrEmpty(const std::optional<QString> &value)
{
    if (!value || value->startsWith(QLatin1Char('=')))
        return QString();
    return *value;
}

QString IniRead(const QString &section, const QString &key, const QString &path)
{
    return IniValueOrEmpty(ProfileFile::Read(path, section, key));
}

Status IniWrite(const QString &section, const QString &key, const QString &value, const QString &path)
{
    return ProfileFile::Write(path, section, key, value);
}
