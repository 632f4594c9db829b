/*
 * Presents mounted file systems as drives. The functions that list or look up volumes ask
 * QStorageInfo::mountedVolumes() afresh on every call, so a disc mounted between two calls appears
 * in the second. RootOf fixes the spelling of a root, and DriveTypeOf turns file system, device
 * and root into a type word. CDDriveRoots and MediaDriveRoots filter on those words as literal
 * text, so a word changed in DriveTypeOf must change there too.
 */
#include "settings/DrivesMod.h"

#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

namespace
{

QString RootOf(const QStorageInfo &volume)
{
    QString root = volume.rootPath();
    // "/" already ends in a slash and stays; "/media/disc" becomes "/media/disc/".
    if (!root.endsWith(QLatin1Char('/')))
        root += QLatin1Char('/');
    return root;
}

bool IsRemovableDevice(const QString &device)
{
    // /dev/sdb1 -> /sys/block/sdb/removable holds "1" for removable media.
    QString name = device.section(QLatin1Char('/'), -1);
    // The kernel lists whole disks under /sys/block, not partitions, so "sdb1" is cut down to
    // "sdb".
    while (!name.isEmpty() && name.back().isDigit())
        name.chop(1);
    if (name.isEmpty())
        return false;
    QFile flag(QStringLiteral("/sys/block/") + name + QStringLiteral("/removable"));
    // The flag ends with a newline, hence the trimming. A flag that cannot be opened counts as not
    // removable.
    return flag.open(QIODevice::ReadOnly) && flag.readAll().trimmed() == "1";
}

} // namespace

QString DriveTypeOf(const QString &fileSystem, const QString &device, const QString &root)
{
    const QString fs = fileSystem.toLower();
    if (root.isEmpty())
        return QString();
    // Tested before the general "/dev/" case, which would otherwise call a disc in /dev/sr0
    // "Removable" or "Local".
    if (fs == QLatin1String("iso9660") || fs == QLatin1String("udf") ||
        device.startsWith(QLatin1String("/dev/sr")))
        return QStringLiteral("CD-ROM");
    if (fs.startsWith(QLatin1String("nfs")) || fs == QLatin1String("cifs") ||
        fs == QLatin1String("smb3") || fs == QLatin1String("smbfs") ||
        fs.contains(QLatin1String("sshfs")))
        return QStringLiteral("Network");
    if (fs == QLatin1String("tmpfs") || fs == QLatin1String("ramfs"))
        return QStringLiteral("RAM-disk");
    if (device.startsWith(QLatin1String("/dev/")))
        return IsRemovableDevice(device) ? QStringLiteral("Removable") : QStringLiteral("Local");
    return QString();
}

QStringList DriveRoots()
{
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
    {
        if (volume.isValid())
            roots << RootOf(volume);
    }
    return roots;
}

QString DriveTypeName(const QString &root)
{
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
    {
        // The match is exact: "/media/disc" without its final slash finds nothing and gives "".
        if (volume.isValid() && RootOf(volume) == root)
            return DriveTypeOf(QString::fromUtf8(volume.fileSystemType()),
                               QString::fromUtf8(volume.device()), root);
    }
    return QString();
}

QStringList CDDriveRoots()
{
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
    {
        if (!volume.isValid())
            continue;
        const QString r = RootOf(volume);
        if (DriveTypeOf(QString::fromUtf8(volume.fileSystemType()),
                        QString::fromUtf8(volume.device()), r) == QLatin1String("CD-ROM"))
            roots << r;
    }
    return roots;
}

QStringList MediaDriveRoots()
{
    QStringList roots;
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes())
    {
        if (!volume.isValid())
            continue;
        const QString r = RootOf(volume);
        const QString type = DriveTypeOf(QString::fromUtf8(volume.fileSystemType()),
                                         QString::fromUtf8(volume.device()), r);
        if (type == QLatin1String("CD-ROM") || type == QLatin1String("Removable"))
            roots << r;
    }
    return roots;
}

bool IsFolderHere(const QString &root)
{
    // A backslash is legal in a Linux file name, so "D:\" could name a real folder here; the test
    // rules that out.
    return !root.isEmpty() && !root.contains(QLatin1Char('\\')) && QFileInfo(root).isDir();
}

bool IsDriveRoot(const QString &root)
{
    for (const QString &r : DriveRoots())
        if (r.toUpper() == root.toUpper())
            return true;
    return false;
}
