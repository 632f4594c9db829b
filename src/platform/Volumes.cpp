/*
 * Lists the mounted file systems with an identity for each (UUID, label, ISO 9660 creation date),
 * so that a volume can be recognised again when it is mounted elsewhere. MountedVolumes joins the
 * mount table, udev's UUID links and, where those fall short, reads of the device itself, and
 * keeps the results in a cache shared by all calls. The lookups then work on the list it returns:
 * VolumeOf goes from a path to its volume, FindVolume from an identity to a volume. PathInVolume
 * and PathOnVolume convert between absolute paths and paths relative to a volume's root.
 */
#include "platform/Volumes.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStorageInfo>

#include <blkid/blkid.h>

#include <cstring>
#include <mutex>
#include <sys/stat.h>
#include <sys/vfs.h>

namespace
{

// Byte 32768: ISO 9660 leaves the first 16 sectors of 2048 bytes to the system, and the volume
// descriptors follow.
constexpr qint64 kIsoDescriptorAt = 16 * 2048;

QString NoSlash(QString path)
{
    // The size test keeps "/" itself. Mount points and volume roots both pass through here, so
    // they compare equal as hash keys.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

// Devices by the UUIDs udev published for them.
QHash<QString, QString> UuidsByDevice()
{
    QHash<QString, QString> uuids;
    // The links lead to block devices, which QDir lists under System and not under Files alone.
    QDirIterator links(QStringLiteral("/dev/disk/by-uuid"), QDir::Files | QDir::System);
    while (links.hasNext())
    {
        const QString link = links.next();
        // Keyed by the link's target, so a lookup must use a canonical device path too.
        uuids.insert(QFileInfo(link).canonicalFilePath(), links.fileName());
    }
    return uuids;
}

// Where udev runs not (a container, an early boot), the superblock itself.
void ProbeDevice(const QString &device, VolumeIdentity &identity)
{
    blkid_probe probe = blkid_new_probe_from_filename(QFile::encodeName(device).constData());
    if (!probe)
        return;
    blkid_probe_enable_superblocks(probe, 1);
    // The chosen flags limit the superblock probe to the two values read below.
    blkid_probe_set_superblocks_flags(probe, BLKID_SUBLKS_UUID | BLKID_SUBLKS_LABEL);
    // Anything but 0 means nothing found, an ambiguous result or an error; the identity then stays
    // as it was.
    if (blkid_do_safeprobe(probe) == 0)
    {
        const char *value = nullptr;
        size_t length = 0;
        // Only empty fields are filled, so values found earlier win. The text belongs to the probe
        // and is copied before the probe is freed.
        if (identity.uuid.isEmpty() &&
            blkid_probe_lookup_value(probe, "UUID", &value, &length) == 0)
            identity.uuid = QString::fromUtf8(value);
        if (identity.label.isEmpty() &&
            blkid_probe_lookup_value(probe, "LABEL", &value, &length) == 0)
            identity.label = QString::fromUtf8(value);
    }
    blkid_free_probe(probe);
}

// "\040" and the other octal escapes of the mount table.
QString Unescaped(const QByteArray &field)
{
    QByteArray out;
    for (qsizetype i = 0; i < field.size(); ++i)
    {
        // Three characters must follow the backslash and give a number above 0, otherwise it is
        // kept as it stands. "\040" gives 32, a space, and the loop skips its three digits.
        if (field[i] == '\\' && i + 3 < field.size() && field.mid(i + 1, 3).toInt(nullptr, 8) > 0)
        {
            out.append(char(field.mid(i + 1, 3).toInt(nullptr, 8)));
            i += 3;
        }
        else
            out.append(field[i]);
    }
    return QFile::decodeName(out);
}

// The mount table's own number of each mount point: a disc taken out and
// another put in at the same place is another mount.
QHash<QString, QByteArray> MountIds()
{
    QHash<QString, QByteArray> ids;
    QFile table(QStringLiteral("/proc/self/mountinfo"));
    if (!table.open(QIODevice::ReadOnly))
        return ids;
    for (const QByteArray &line : table.readAll().split('\n'))
    {
        const QList<QByteArray> fields = line.split(' ');
        // Field 0 is the mount's number and field 4 its mount point. The size test also drops the
        // empty piece after the last newline, and a later line for the same mount point replaces
        // the earlier one.
        if (fields.size() > 4)
            ids.insert(NoSlash(Unescaped(fields[4])), fields[0]);
    }
    return ids;
}

bool IsOptical(const QString &type)
{
    return type == QLatin1String("iso9660") || type == QLatin1String("udf");
}

// The ISO 9660 descriptor's date: 16 digits and a quarter-hour offset.
QString IsoDate(const QByteArray &field)
{
    // The hundredths and the offset are left out: "2009031512304500" becomes "2009-03-15
    // 12:30:45".
    const QByteArray digits = field.left(14);
    for (char c : digits)
        if (c < '0' || c > '9')
            return QString();
    // All zeros is the standard's way of saying that no date was given.
    if (digits == QByteArray(14, '0'))
        return QString();
    const QString d = QString::fromLatin1(digits);
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(d.mid(0, 4), d.mid(4, 2), d.mid(6, 2), d.mid(8, 2), d.mid(10, 2), d.mid(12, 2));
}

} // namespace

// Two UUIDs decide alone, even when the labels differ. If either side lacks one, label and
// creation date must both agree, where two empty dates count as equal. Without a label on both
// sides nothing matches, so two empty identities are not the same volume.
bool VolumeIdentity::Matches(const VolumeIdentity &other) const
{
    if (!uuid.isEmpty() && !other.uuid.isEmpty())
        return uuid == other.uuid;
    if (label.isEmpty() || other.label.isEmpty())
        return false;
    return label == other.label && created == other.created;
}

QList<MountedVolume> MountedVolumes()
{
    // A mounted file system keeps its identity: each mount is read once (a
    // disc in a drive is not spun up again for every look at the list).
    static std::mutex mutex;
    static QHash<QByteArray, VolumeIdentity> known;
    // Held for the whole call, device reads included, so a second caller waits and then finds the
    // cache filled.
    std::lock_guard<std::mutex> lock(mutex);
    const QHash<QString, QByteArray> mountIds = MountIds();
    const QHash<QString, QString> uuids = UuidsByDevice();
    QList<MountedVolume> volumes;
    for (const QStorageInfo &storage : QStorageInfo::mountedVolumes())
    {
        if (!storage.isValid())
            continue;
        MountedVolume volume;
        volume.root = NoSlash(storage.rootPath());
        volume.device = QString::fromLocal8Bit(storage.device());
        volume.type = QString::fromLatin1(storage.fileSystemType());
        QByteArray mount = mountIds.value(volume.root);
        // The kernel gives a freed mount's number and loop device to a later
        // mount: the file system's own id (from the UUID where it has one) and
        // its root folder's times tell another disc at the same place.
        struct stat root
        {
        };
        struct statfs system
        {
        };
        const QByteArray rootName = QFile::encodeName(volume.root);
        const bool rooted = ::stat(rootName.constData(), &root) == 0 &&
                            ::statfs(rootName.constData(), &system) == 0;
        int fsid[2] = {0, 0};
        // f_fsid is an opaque type, so its bytes are copied out to be put into the key.
        std::memcpy(fsid, &system.f_fsid, sizeof fsid);
        const QByteArray cacheKey = mount + ' ' + QFile::encodeName(volume.device) + ' ' +
                                    rootName + ' ' + QByteArray::number(fsid[0]) + ':' +
                                    QByteArray::number(fsid[1]) + ' ' +
                                    QByteArray::number(qint64(root.st_mtim.tv_sec)) + '.' +
                                    QByteArray::number(qint64(root.st_mtim.tv_nsec)) + ' ' +
                                    QByteArray::number(qint64(root.st_ctim.tv_sec)) + '.' +
                                    QByteArray::number(qint64(root.st_ctim.tv_nsec));
        // Without the root's times and file system id the key proves nothing; an empty mount
        // number turns off both the lookup and the insert below.
        if (!rooted)
            mount.clear();
        if (!mount.isEmpty() && known.contains(cacheKey))
            volume.identity = known.value(cacheKey);
        else if (volume.device.startsWith(QLatin1String("/dev/")))
        {
            // Resolves links such as those under /dev/mapper to the form UuidsByDevice uses as its
            // key.
            const QString device = QFileInfo(volume.device).canonicalFilePath();
            volume.identity.uuid = uuids.value(device);
            volume.identity.label = storage.name();
            if (IsOptical(volume.type))
                (void)ReadIsoVolume(device, volume.identity); // a UDF disc has no such descriptor
            // Comes last because it fills gaps only: the UUID from udev and a label from the
            // descriptor stay.
            if (volume.identity.uuid.isEmpty() || volume.identity.label.isEmpty())
                ProbeDevice(device, volume.identity);
            if (!mount.isEmpty())
                known.insert(cacheKey, volume.identity);
        }
        volumes.append(volume);
    }
    return volumes;
}

// The result points into `volumes` and holds only as long as that list is unchanged; null when no
// root contains the path.
const MountedVolume *VolumeOf(const QList<MountedVolume> &volumes, const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    const MountedVolume *best = nullptr;
    for (const MountedVolume &volume : volumes)
    {
        // The added slash keeps "/mnt/disc2/a" from counting as below "/mnt/disc".
        const bool below = volume.root == QLatin1String("/") || clean == volume.root ||
                           clean.startsWith(volume.root + QLatin1Char('/'));
        // The longest root wins, as mounts nest: "/" contains every absolute path, but a mount
        // below it is nearer.
        if (below && (!best || volume.root.size() > best->root.size()))
            best = &volume;
    }
    return best;
}

const MountedVolume *FindVolume(const QList<MountedVolume> &volumes,
                                const VolumeIdentity &identity, const QString &preferredRoot)
{
    const MountedVolume *found = nullptr;
    for (const MountedVolume &volume : volumes)
    {
        if (!identity.Matches(volume.identity))
            continue;
        // With several matching volumes, such as copies of one disc, the one at the preferred root
        // wins over the first in the list.
        if (volume.root == preferredRoot)
            return &volume;
        if (!found)
            found = &volume;
    }
    return found;
}

QString PathInVolume(const MountedVolume &volume, const QString &path)
{
    const QString clean = QDir::cleanPath(path);
    if (volume.root == QLatin1String("/"))
        return clean;
    // The slash stays in the result: with root "/media/disc", "/media/disc/a/b.avi" gives
    // "/a/b.avi".
    if (clean.startsWith(volume.root + QLatin1Char('/')))
        return clean.mid(volume.root.size());
    return clean;
}

// Joins without adding a separator, so `inVolume` must begin with a slash, as PathInVolume returns
// it.
QString PathOnVolume(const MountedVolume &volume, const QString &inVolume)
{
    if (volume.root == QLatin1String("/"))
        return inVolume;
    return volume.root + inVolume;
}

Status ParseIsoDescriptor(const QByteArray &sector, VolumeIdentity &identity)
{
    // Also guarantees that the fixed offsets read below lie inside the sector. The identity is
    // written only after both checks, so a failure leaves it untouched.
    if (sector.size() < 2048)
        return Status::Error(QStringLiteral("The image is shorter than its volume descriptor."));
    if (sector.at(0) != 1 || sector.mid(1, 5) != "CD001")
        return Status::Error(QStringLiteral("No ISO 9660 primary volume descriptor."));
    // The label field is 32 bytes padded with spaces, which trimming removes.
    identity.label = QString::fromLatin1(sector.mid(40, 32)).trimmed();
    identity.created = IsoDate(sector.mid(813, 17));
    return Status::Ok();
}

Status ReadIsoVolume(const QString &imageOrDevice, VolumeIdentity &identity)
{
    QFile file(imageOrDevice);
    if (!file.open(QIODevice::ReadOnly))
        return Status::Error(file.errorString());
    if (!file.seek(kIsoDescriptorAt))
        return Status::Error(file.errorString());
    // A short or failed read gives fewer than 2048 bytes, which the parser reports as an error.
    const QByteArray sector = file.read(2048);
    return ParseIsoDescriptor(sector, identity);
}
