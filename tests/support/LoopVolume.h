#pragma once

#include <QString>

// A real ext4 file system with a known UUID and label, in an image file
// mounted through a loop device for one test (root only). Unmounted and its
// loop device released when it goes, whatever the test did.
class LoopVolume
{
public:
    LoopVolume() = default;
    LoopVolume(const LoopVolume &) = delete;
    LoopVolume &operator=(const LoopVolume &) = delete;
    ~LoopVolume();

    // Makes the image (`megabytes` large); false with the reason when it cannot.
    bool Make(const QString &image, const QString &uuid, const QString &label, QString *why,
              int megabytes = 16);
    // Mounts the image at `folder` (made when missing).
    bool Mount(const QString &folder, QString *why);
    bool Unmount(QString *why = nullptr);
    bool IsMounted() const { return !m_folder.isEmpty(); }
    QString Folder() const { return m_folder; }
    QString Image() const { return m_image; }

private:
    QString m_image;
    QString m_folder;
};

// Mounts an image of another kind ("iso9660") read-only at `folder`; false with
// the system's reason when this kernel cannot. Unmount with UnmountFolder.
bool MountImage(const QString &image, const QString &type, const QString &folder, QString *why);
void UnmountFolder(const QString &folder);

// Runs a program to its end; false with its output when it fails.
bool RunTool(const QString &program, const QStringList &args, QString *why);
