/*
 * Settles which catalogue a command works on: the one given in the arguments, else the remembered
 * one, else tvk.mdb in the program folder.
 */
#include "cli/CatalogArgument.h"

#include "platform/Postgres.h"
#include "platform/ProgramFolder.h"
#include "settings/INI.h"

#include <QDir>
#include <QFileInfo>

QString TakeCatalogArgument(QStringList &args, QString *error)
{
    const qsizetype at = args.indexOf(QStringLiteral("--catalog"));
    if (at >= 0)
    {
        if (at + 1 >= args.size())
        {
            *error = QStringLiteral("--catalog needs a path");
            return {};
        }
        const QString path = args[at + 1];
        // Option and value both go, so the caller sees only its own arguments; a second --catalog
        // would stay in the list.
        args.remove(at, 2);
        // A server catalogue is a connection line, not a path.
        return IsServerCatalog(path) ? path.trimmed() : QFileInfo(path).absoluteFilePath();
    }
    const QString global = ProgramFile(QStringLiteral("global.ini"));
    const QString value = QFileInfo::exists(global)
                              ? IniRead(QStringLiteral("GLOBAL"), QStringLiteral("LastBD"), global)
                              : QString();
    if (value.isEmpty())
        return ProgramFile(QStringLiteral("tvk.mdb"));
    if (IsServerCatalog(value))
        return value.trimmed();
    // As the window program reads it: relative to the program folder.
    if (QDir::isRelativePath(value) && !value.contains(QLatin1Char('\\')))
        return ProgramFile(value);
    // Absolute paths and values with a backslash come back just as they were stored.
    return value;
}
