/*
 * Works on a server catalogue through a local copy in a temporary folder. Open connects to the
 * server, copies it and notes the highest film key in the copy; the caller adds films to that
 * copy, and Push stores those above the noted key on the server between BeginCopy and FinishCopy.
 * The server connection is kept from Open to Push, while each walk opens the copy afresh.
 */
#include "cli/ServerSnapshot.h"

#include "platform/MessageIds.h"
#include "storage/CatalogCopy.h"
#include "storage/FilmEngine.h"

#include <algorithm>

Status SnapshotOfServer(QString uri, const QTemporaryDir &folder, QString &path)
{
    if (!folder.isValid())
        return Status::Error(folder.errorString());
    path = folder.filePath(QStringLiteral("tvk.mdb"));
    CopyReport report;
    return CopyCatalogue(uri, path, report);
}

// Defined here, where FilmEngine is a complete type, as the unique_ptr member needs to delete it.
ServerStage::~ServerStage() = default;

Status ServerStage::Open(const QString &uri, std::unique_ptr<ServerStage> &stage)
{
    stage.reset();
    std::unique_ptr<ServerStage> opened(new ServerStage());
    Status status = OpenFilmEngine(uri, false, opened->m_server);
    if (!status)
        return status;
    if (opened->m_server->IsReadOnly())
        return Status::Message(kMsgCatalogueReadOnly, QStringLiteral("the catalogue is read-only"));
    if (!(status = SnapshotOfServer(uri, opened->m_folder, opened->m_file)))
        return status;
    std::unique_ptr<FilmEngine> copy;
    if (!(status = OpenFilmEngine(opened->m_file, true, copy)))
        return status;
    if (!(status = copy->Walk({}, [&](const Film &film) {
            opened->m_lastKey = std::max(opened->m_lastKey, film.key);
        })))
        return status;
    stage = std::move(opened);
    return Status::Ok();
}

Status ServerStage::Push(int64_t &added)
{
    added = 0;
    std::unique_ptr<FilmEngine> copy;
    Status status = OpenFilmEngine(m_file, true, copy);
    if (!status)
        return status;
    if (!(status = m_server->BeginCopy()))
        return status;
    Status stored;
    status = copy->Walk(AllFilmColumns(), [&](const Film &film) {
        // With m_lastKey 40, film 41 is stored and film 40 is skipped; after a failed store the
        // walk runs on but stores nothing more.
        if (!stored || film.key <= m_lastKey)
            return;
        Film fresh = film;
        fresh.key = 0;
        if ((stored = m_server->Store(fresh, AllFilmColumns())))
            ++added;
    });
    if (status && !stored)
        status = stored;
    if (status)
        status = m_server->FinishCopy();
    else
        m_server->AbandonCopy();
    if (!status)
        added = 0;
    return status;
}
