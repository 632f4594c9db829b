/*
 * Reads language packs, either through a loaded LangPack or key by key through IniRead, with the
 * same rule for missing values.
 */
#include "settings/LangPack.h"

#include "platform/MainMod.h"
#include "settings/INI.h"

#include <QFileInfo>

namespace
{

const QString kSection = QStringLiteral("Language");

} // namespace

Status LangPack::Load(const QString &path)
{
    if (!LangFileExists(path))
        return Status::Error(QStringLiteral("no such file"));
    return m_file.Load(path);
}

QString LangPack::Read(const QString &key) const
{
    return IniValueOrEmpty(m_file.Value(kSection, key));
}

QString ReadLang(const QString &key, const QString &langFile)
{
    return IniRead(kSection, key, langFile);
}

bool LangFileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

void LoadMessageTable(MessageTable &table, const LangPack &pack)
{
    // Runs from msg1 to msg27. A key the pack lacks overwrites its entry with empty text, so
    // nothing remains of an earlier pack.
    for (int n = 1; n < int(table.size()); ++n)
    {
        QString text = pack.Read(QStringLiteral("msg%1").arg(n));
        table[size_t(n)] = BackslashToNewLine(text);
    }
}
