/*
 * Creates ext4 images and mounts them, or images of other types, by running mkfs.ext4, mount and
 * umount. LoopVolume needs Make before Mount, as Make records the image path; a non-empty m_folder
 * then means mounted, and the destructor unmounts. Mounting enters the private mount namespace
 * first.
 */
#include "LoopVolume.h"

#include "FullDisk.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <sys/mount.h>
#include <unistd.h>

bool RunTool(const QString &program, const QStringList &args, QString *why)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    // A program that cannot start, runs past 60 seconds, crashes or exits with a non-zero code
    // counts as failed.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
    {
        // UnknownError is what QProcess reports when it has seen no error of its own, as after a
        // plain non-zero exit, so its errorString is added only in other cases.
        if (why)
            *why = program + QLatin1Char(' ') + args.join(QLatin1Char(' ')) + QStringLiteral(": ") +
                   QString::fromLocal8Bit(process.readAll()).trimmed() +
                   (process.error() == QProcess::UnknownError ? QString() : process.errorString());
        return false;
    }
    return true;
}

LoopVolume::~LoopVolume()
{
    Unmount();
}

bool LoopVolume::Make(const QString &image, const QString &uuid, const QString &label, QString *why,
                      int megabytes)
{
    if (::geteuid() != 0)
    {
        *why = QStringLiteral("loop-mounting an ext4 image needs root");
        return false;
    }
    QFile::remove(image);
    QFile file(image);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(qint64(megabytes) << 20))
    {
        *why = image + QStringLiteral(": ") + file.errorString();
        return false;
    }
    file.close();
    m_image = image;
    // -F lets mkfs.ext4 work on a regular file instead of a block device.
    return RunTool(QStringLiteral("mkfs.ext4"),
                   {QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-U"), uuid,
                    QStringLiteral("-L"), label, image},
                   why);
}

bool LoopVolume::Mount(const QString &folder, QString *why)
{
    // An existing mount is kept as it is, and folder is then ignored.
    if (IsMounted())
        return true;
    if (!QDir().mkpath(folder))
    {
        *why = QStringLiteral("cannot make ") + folder;
        return false;
    }
    // "-o loop" sets autoclear: the loop device goes with the unmount.
    if (!MountImage(m_image, QStringLiteral("ext4"), folder, why))
        return false;
    m_folder = folder;
    return true;
}

bool LoopVolume::Unmount(QString *why)
{
    if (!IsMounted())
        return true;
    ::sync();
    if (!RunTool(QStringLiteral("umount"), {m_folder}, why))
    {
        // Lazily, so that nothing stays mounted behind a failed test.
        ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    // Cleared after either kind of unmount, so the destructor does not try again.
    m_folder.clear();
    return true;
}

bool MountImage(const QString &image, const QString &type, const QString &folder, QString *why)
{
    if (::geteuid() != 0)
    {
        *why = QStringLiteral("mounting an image needs root");
        return false;
    }
    EnterPrivateMounts();
    QDir().mkpath(folder);
    QStringList options{QStringLiteral("-t"), type, QStringLiteral("-o")};
    // Ext4 images are mounted writable, other types read-only.
    options << (type == QLatin1String("ext4") ? QStringLiteral("loop") : QStringLiteral("loop,ro"));
    return RunTool(QStringLiteral("mount"), options << image << folder, why);
}

void UnmountFolder(const QString &folder)
{
    if (!RunTool(QStringLiteral("umount"), {folder}, nullptr))
        ::umount2(QFile::encodeName(folder).constData(), MNT_DETACH);
}
