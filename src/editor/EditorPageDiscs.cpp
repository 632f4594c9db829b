// The film's disc: a file taken in that is a stored film moved elsewhere
// relinks that film; a saved film keeps its file's fingerprint and volume.
#include "editor/EditorPage.h"

#include "app/AppState.h"
#include "app/FailureReport.h"
#include "app/FrmMain.h"
#include "app/PackText.h"
#include "platform/Volumes.h"
#include "storage/FilmDiscs.h"
#include "storage/FilmLocation.h"
#include "storage/RecordCursor.h"
#include "widgets/Dialogs.h"

#include <QFileInfo>

bool EditorPage::RelinkMovedFilm(const QString &path)
{
    RecordCursor *rs = m_state.m_rsCatalog.get();
    Database *database = m_state.m_dbCatalog.get();
    if (!rs || !database || rs->EditMode() != RecordCursor::dbEditAdd || m_bStoredForParts)
        return false;
    const QList<MountedVolume> volumes = MountedVolumes();
    FilmDisc disc;
    if (!FilmDiscOf(path, volumes, 0, disc))
        return false; // the header reader has said what is wrong with the file
    std::optional<FilmPlace> moved;
    QString oldPath;
    Status status = FindMovedFilm(*database, disc, volumes, moved, &oldPath);
    if (status && !moved)
        return false;
    if (status)
    {
        disc.key = moved->key;
        status = RelinkFilm(*database, QFileInfo(path).absoluteFilePath(), disc);
    }
    if (!status)
    {
        ReportFailure(m_state, status, Dialogs::vbOKOnly | Dialogs::vbCritical);
        return true;
    }
    // The new record is dropped: the stored film took the file.
    DiscardChanges();
    ClearPictures();
    (void)rs->Requery(); // a failure leaves the old path shown; the file holds the new one
    const int32_t index = rs->IndexOfKey(moved->key);
    if (index >= 0)
    {
        rs->MoveFirst();
        rs->Move(index);
    }
    m_form.Notice().FilmChanged(moved->key);
    TheDialogs().MsgBox(
        PackText(m_state, "Discs.Relinked", QStringLiteral("Перепривязан: %1 -> %2"))
            .arg(oldPath, QFileInfo(path).absoluteFilePath()),
        Dialogs::vbOKOnly | Dialogs::vbInformation);
    return true;
}

void EditorPage::RecordFilmDisc(int64_t key, const QString &path)
{
    Database *database = m_state.m_dbCatalog.get();
    if (!database || key <= 0 || path.isEmpty() || !QFileInfo(path).isFile())
        return; // a film typed without its file has no disc to record
    FilmDisc disc;
    Status status = FilmDiscOf(path, MountedVolumes(), key, disc);
    if (status)
        status = WriteFilmDisc(*database, disc);
    if (!status)
        ReportFailure(m_state, status, Dialogs::vbOKOnly | Dialogs::vbExclamation);
}
