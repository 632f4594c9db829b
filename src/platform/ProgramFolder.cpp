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

} // namespace

QString ProgramFolder()
{
    QString dir = qEnvironmentVariable("TVK_HOME");
    if (dir.isEmpty())
    {
        const QString exeDir = QCoreApplication::applicationDirPath();
        dir = IsWritableFolder(exeDir)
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
