#include "platform/ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace
{

bool IsWritableFolder(const QString &dir)
{
    QFileInfo info(dir);
    return !dir.isEmpty() && info.isDir() && info.isWritable();
}

// An installed program shares its folder with every other program (and root
// can write there): it keeps its files per user, like a read-only install.
bool IsSystemFolder(const QString &dir)
{
    const QString clean = QDir::cleanPath(dir);
#ifdef TVK_INSTALL_BINDIR
    if (clean == QDir::cleanPath(QStringLiteral(TVK_INSTALL_BINDIR)))
        return true;
#endif
    return clean == QLatin1String("/bin") || clean.startsWith(QLatin1String("/usr/"));
}

} // namespace

QString ProgramFolder()
{
    QString dir = qEnvironmentVariable("TVK_HOME");
    if (dir.isEmpty())
    {
        const QString exeDir = QCoreApplication::applicationDirPath();
        dir = IsWritableFolder(exeDir) && !IsSystemFolder(exeDir)
                  ? exeDir
                  : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    QDir().mkpath(dir);
    return QDir::cleanPath(QFileInfo(dir).absoluteFilePath());
}

QString ProgramFile(const QString &name)
{
    return ProgramFolder() + QLatin1Char('/') + name;
}
