#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>

class QSaveFile;

// Writes `bytes` to `path` through a temporary file in the same folder that
// replaces the target only when every byte is written; with `sync` the data
// and the folder reach the disk before it counts as written, without it
// nothing is flushed (an export of many files flushes once at the end with
// SyncExportFolder). A link in the target's place is replaced, not written
// through. A failure leaves the old file as it was and names the file and the
// cause.
Status WriteExportFile(const QString &path, const QByteArray &bytes, bool sync);

// Bytes of a streamed export (exportcore/ExportStream.h), in pieces.
class ExportOutput
{
public:
    virtual ~ExportOutput() = default;
    // False once a write has failed; later bytes are dropped.
    virtual bool Write(QByteArrayView bytes) = 0;
};

// WriteExportFile with `sync` for a file written in pieces: the bytes go to a
// temporary beside `path` as they come, and only Commit, once every byte is
// written and flushed to the disk, puts it in the target's place. Without a
// Commit (or when it fails) the old file stays as it was and the temporary is
// removed.
class ExportFileStream : public ExportOutput
{
public:
    explicit ExportFileStream(const QString &path);
    ~ExportFileStream() override;
    ExportFileStream(const ExportFileStream &) = delete;
    ExportFileStream &operator=(const ExportFileStream &) = delete;

    Status Open();
    bool Write(QByteArrayView bytes) override;
    Status Commit();

private:
    bool Flush();

    QString m_path;
    std::unique_ptr<QSaveFile> m_file;
    QByteArray m_buffer;
    Status m_failure;
};

// Writes `bytes` as the new file `path`, which must not exist yet; nothing is
// flushed. When the name is taken (by anything, a link too) `*taken` becomes
// true and nothing is touched; on any other failure the file is removed again.
Status WriteNewExportFile(const QString &path, const QByteArray &bytes, bool *taken = nullptr);

// Flushes the file system that holds `folder` to the disk, so that write
// errors the system reports late (a full disk, a lost network share) surface
// before an export of many files is called done.
Status SyncExportFolder(const QString &folder);

// What an earlier HTML export left in `folder`: its pages ("tvk" + number +
// ".htm") and the pictures of "PIX" those pages name.
struct OldExport
{
    QStringList pages;
    QStringList pictures;
};
OldExport FindOldExport(const QString &folder);

// One HTML export written beside the one before it, which stays whole until
// the new one is: pictures go into "PIX" under names nothing has yet, pages
// into temporaries beside their names. Commit flushes them, puts the pages in
// place and only then removes the old pages and the pictures they name (a link
// is removed itself, never followed; the user's own files stay). Any failure
// before that, or going without a commit, removes what this export wrote and
// leaves the old export as it was.
class ExportFolderUpdate
{
public:
    explicit ExportFolderUpdate(const QString &folder);
    ~ExportFolderUpdate();
    ExportFolderUpdate(const ExportFolderUpdate &) = delete;
    ExportFolderUpdate &operator=(const ExportFolderUpdate &) = delete;

    // Notes the old export and makes sure the folder and its "PIX" exist as
    // real folders (a link or file in place of "PIX" is removed itself).
    Status Begin();
    // Writes `bytes` as a new picture in "PIX"; `name` becomes its file name.
    Status WritePicture(const QByteArray &bytes, QString &name);
    // Writes page `name` of the folder, in place only at Commit.
    Status WritePage(const QString &name, const QByteArray &bytes);
    // The new export in place of the old one; the pages' paths in `pages`.
    // When the flush fails nothing is put in place. When a page cannot be put
    // in place after others were, or the folder cannot be flushed after, the
    // failure is reported and nothing old is removed: every page there still
    // finds its pictures.
    Status Commit(QStringList &pages);
    // Removes everything written so far; the old export is untouched.
    void Discard();

private:
    QString m_folder;
    OldExport m_old;
    QStringList m_pictures;
    // Final path and temporary path of every page written.
    QList<std::pair<QString, QByteArray>> m_pages;
    QStringList m_madeFolders;
    bool m_bCommitted = false;
};
