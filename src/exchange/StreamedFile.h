#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QString>

// A new file written piece by piece beside its target and renamed over it
// only when every piece went out: a failure or a dropped writer leaves the
// old file whole and no half file behind.
class StreamedFile
{
public:
    StreamedFile() = default;
    ~StreamedFile();
    StreamedFile(const StreamedFile &) = delete;
    StreamedFile &operator=(const StreamedFile &) = delete;

    Status Open(const QString &path);
    Status Write(const QByteArray &bytes);
    Status Write(const char *data, qint64 size);
    qint64 Written() const { return m_written; }
    // Flushes, renames over the target, flushes the folder.
    Status Commit();
    // Removes the temporary; the target is untouched.
    void Abandon();

private:
    QString m_path;
    QByteArray m_temporary;
    int m_fd = -1;
    qint64 m_written = 0;
};
