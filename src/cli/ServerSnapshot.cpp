#include "cli/ServerSnapshot.h"

#include "storage/CatalogCopy.h"

Status SnapshotOfServer(QString uri, const QTemporaryDir &folder, QString &path)
{
    if (!folder.isValid())
        return Status::Error(folder.errorString());
    path = folder.filePath(QStringLiteral("tvk.mdb"));
    CopyReport report;
    return CopyCatalogue(uri, path, report);
}
