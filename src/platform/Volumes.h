#pragma once

#include "platform/Status.h"

#include <QList>
#include <QString>

// Which file system a film's file was on, as far as the system tells: the
// UUID and label of the file system, and for an ISO 9660 disc its volume
// label and creation time. Empty parts are unknown.
struct VolumeIdentity
{
    QString uuid;
    QString label;
    QString created; // ISO 9660 creation time, "YYYY-MM-DD HH:MM:SS"

    bool IsKnown() const { return !uuid.isEmpty() || !label.isEmpty(); }
    // The same file system: by UUID where both have one, else by label and
    // creation time (an optical disc without a UUID).
    bool Matches(const VolumeIdentity &other) const;
    bool operator==(const VolumeIdentity &) const = default;
};

// One mounted file system.
struct MountedVolume
{
    QString root;   // the mount point, without a trailing "/" but for "/" itself
    QString device; // "/dev/loop3"; empty for file systems without a device
    QString type;   // "ext4", "iso9660", ...
    VolumeIdentity identity;
};

// The file systems mounted now, read once (the mount table, /dev/disk/by-uuid
// and the devices' own superblocks where the system lets us read them).
QList<MountedVolume> MountedVolumes();

// The volume of `volumes` that holds `path` (the longest mount point that is a
// folder above it); nullptr when none does.
const MountedVolume *VolumeOf(const QList<MountedVolume> &volumes, const QString &path);
// The mounted volume with `identity`; nullptr when it is not mounted. Where
// one file system is mounted at several places (btrfs subvolumes, bind
// mounts) the one at `preferredRoot` is taken.
const MountedVolume *FindVolume(const QList<MountedVolume> &volumes,
                                const VolumeIdentity &identity,
                                const QString &preferredRoot = QString());
// `path` below `volume`'s mount point ("/films/a.avi"); `path` as it is when
// it is not below it.
QString PathInVolume(const MountedVolume &volume, const QString &path);
// The path of `inVolume` where `volume` is mounted now.
QString PathOnVolume(const MountedVolume &volume, const QString &inVolume);

// The primary volume descriptor of an ISO 9660 image or disc device: its
// volume identifier (blanks trimmed) and creation time. Fails on anything
// that is not ISO 9660, naming why.
Status ReadIsoVolume(const QString &imageOrDevice, VolumeIdentity &identity);
// The same from the 2,048 bytes of the descriptor itself.
Status ParseIsoDescriptor(const QByteArray &sector, VolumeIdentity &identity);
