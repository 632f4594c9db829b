/*
 * Opens, creates and compacts the catalogue and the people register, talking to the user through
 * message boxes and to the main window through CatalogHost. The functions share the paths and the
 * read-only and locked flags in AppState; the two opening functions reset those flags, then set
 * them from what they find on disk before the file is opened. Storage calls return a Status, whose
 * message number or error text decides what is shown. ComOpenBD builds on OpenCatalog, and both
 * compaction commands run through one helper.
 */
#include "app/CatalogCommands.h"

#include "app/AppState.h"
#include "app/CatalogHost.h"
#include "app/EngineErrorText.h"
#include "app/FailureReport.h"
#include "app/ModMSGBox.h"
#include "app/PackText.h"
#include "platform/MainMod.h"
#include "platform/MessageIds.h"
#include "platform/ProgramFolder.h"
#include "storage/Backups.h"
#include "storage/CatalogFiles.h"
#include "storage/CompactFile.h"
#include "storage/FileChecks.h"
#include "storage/SchemaCheck.h"
#include "widgets/Dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace
{

constexpr int kInformation = Dialogs::vbOKOnly | Dialogs::vbInformation;
constexpr int kStop = Dialogs::vbOKOnly | Dialogs::vbCritical;

// Shared by both compaction commands; setSize selects the host's size label that belongs to the
// file. False means either a refusal before any work or a compaction that failed, so a caller that
// must tell them apart has to ask CompactionRefusal itself.
bool Compact(AppState &state, CatalogHost &host, CompactionKind kind, const QString &path,
             void (CatalogHost::*setSize)(const QString &))
{
    const Status refused = CompactionRefusal(state, kind, path);
    // The message and the verdict are tested separately: a refusal without a message number ends
    // the command with no box.
    if (refused.message != 0)
        ReportFailure(state, refused, kInformation);
    if (!refused)
        return false;
    host.SetHourglass(true);
    QString setAside;
    // The size is read again and the pointer restored before the status is looked at, so a failure
    // does not leave the hourglass on while a box waits. A copy set aside is likewise told
    // whatever the result.
    const Status status = CompactDatabaseFile(state, kind, path, &setAside);
    (host.*setSize)(FileSizeKbText(path));
    host.SetHourglass(false);
    if (!setAside.isEmpty())
        TheDialogs().MsgBox(PackText(state, "Compact.LeftoverKept",
                                     QStringLiteral("Прежняя сжатая копия, отличная от каталога, "
                                                    "сохранена как %1; более старые такие копии "
                                                    "удалены."))
                                .arg(QDir::toNativeSeparators(setAside)),
                            kInformation);
    if (!status)
        ReportFailure(state, status, kStop);
    return status.IsOk();
}

// A people register that cannot be opened is left untouched; without this
// the People page would just stay empty.
void ShowPeopleNotOpened(const AppState &state, const QString &path, const Status &status)
{
    // Without an error text the box ends after the first sentence, with no empty detail line.
    const QString error = status.error;
    const QString text =
        PackText(state, "People.NotOpened",
                 QStringLiteral("Не удалось открыть базу людей кино %1.\\Файл оставлен без "
                                "изменений; карточки людей недоступны."))
            .arg(QDir::toNativeSeparators(path));
    TheDialogs().MsgBox(
        error.isEmpty() ? text : text + QStringLiteral("\r\n") + RefusalDetail(state, status),
        Dialogs::vbOKOnly | Dialogs::vbExclamation);
}

} // namespace

QString RefusalDetail(const AppState &state, const Status &status)
{
    // The source, not the error text, marks a file with foreign objects; their names are taken out
    // of the same Status.
    if (status.source == QLatin1String(kForeignObjectsSource))
        return PackText(state, "File.ForeignObjects",
                        QStringLiteral("Файл содержит объекты, которые программа не создает "
                                       "(триггеры, представления, чужие таблицы или индексы); "
                                       "он не открыт и не изменен: %1"))
            .arg(ForeignObjectNames(status));
    return EngineErrorText(state, status.error);
}

bool OpenCatalog(AppState &state, CatalogHost &host)
{
    // Kept because a failed open must give back the flags of the catalogue that was in use before.
    // The path is not given back here: ComOpenBD restores it.
    const bool wasReadOnly = state.g_bCatalogReadOnly;
    const bool wasLocked = state.g_bCatalogLocked;
    state.g_bCatalogReadOnly = false;
    state.g_bCatalogLocked = false;
    // A relative path names a file in the program folder.
    if (!state.g_sCatalogPath.isEmpty() && QFileInfo(state.g_sCatalogPath).isRelative())
        state.g_sCatalogPath = ProgramFile(state.g_sCatalogPath);
    // A copy, so the file can still be named after g_sCatalogPath is cleared below. From there on
    // an empty g_sCatalogPath means there is nothing to open, and the later steps test it.
    const QString path = state.g_sCatalogPath;
    if (!path.isEmpty() && QFileInfo(path).isFile())
        state.m_sNamedCatalogPath = path;
    // A compaction cut off after its copy was whole leaves only the copy.
    // A copy that cannot be taken stays beside it; the missing file is told below.
    if (!path.isEmpty())
        (void)RecoverCompactedCopy(path, QStringLiteral("tvkmdb.tmp"));
    if (path.isEmpty() || !QFileInfo(path).isFile())
    {
        // A first start that could not write the catalogue, or the settings
        // naming it, has said so already.
        const QString told = path.isEmpty() ? ProgramFile(QStringLiteral("global.ini")) : path;
        // With no path the settings file is what would have been reported, so that name is looked
        // up instead.
        if (!state.m_asNotWritten.contains(told))
            ShowMessage(state, kMsgCatalogueNotFound, kInformation);
        state.g_sCatalogPath.clear();
    }
    else
    {
        if (IsFileReadOnly(path))
        {
            ShowMessage(state, kMsgCatalogueReadOnly, kInformation);
            state.g_bCatalogReadOnly = true;
        }
        // A read-only file is not tested for a lock, so the user gets one message, not two; either
        // flag alone leads to a read-only open.
        if (!state.g_bCatalogReadOnly && LockFileInUse(path))
        {
            ShowMessage(state, kMsgCatalogueLocked, kInformation);
            state.g_bCatalogLocked = true;
        }
    }
    // A lock file that cannot be written (a full disk) is told as it is; the
    // catalogue is then shown read-only rather than called damaged.
    std::unique_ptr<LockFileHolder> lock;
    // The lock is taken only when the catalogue is going to be opened for writing. It has to come
    // before OpenCatalogFile, because a failure here still changes the mode in which the file is
    // opened.
    if (!state.g_sCatalogPath.isEmpty() && !state.g_bCatalogReadOnly && !state.g_bCatalogLocked)
    {
        const Status locked = LockFileHolder::Acquire(path, lock);
        if (!locked)
        {
            ReportFailure(state, locked, kStop);
            state.g_bCatalogReadOnly = true;
        }
        else
            Backups::RemoveRestoreLeftovers(path); // no restore runs while we hold the lock
    }
    if (!state.g_sCatalogPath.isEmpty())
    {
        const Status opened =
            OpenCatalogFile(state, path, state.g_bCatalogReadOnly || state.g_bCatalogLocked);
        if (!opened)
        {
            ReportFailure(state, opened, kStop);
            state.g_bCatalogReadOnly = wasReadOnly;
            state.g_bCatalogLocked = wasLocked;
            return false;
        }
        host.EnableComOptSave();
    }
    // Also reached when no file was found: the caption then ends after the colon, the label is
    // empty and the result is still true.
    host.SetMainCaption(QStringLiteral("Tavro Video Catalog: ") + state.g_sCatalogPath);
    host.SetLabelCurrBD(state.g_sCatalogPath);
    return true;
}

bool OpenPeopleRegister(AppState &state, QString *error)
{
    state.g_bPeopleReadOnly = false;
    state.g_bPeopleLocked = false;
    state.g_sPeoplePath = ProgramFile(QStringLiteral("people.mdb"));
    // A reference to the field in the state, not a copy, so it follows any change to
    // g_sPeoplePath.
    const QString &path = state.g_sPeoplePath;
    (void)RecoverCompactedCopy(path, QStringLiteral("pmdb.tmp")); // as for the catalogue
    const bool exists = QFileInfo::exists(path);
    if (exists && IsFileReadOnly(path))
    {
        ShowMessage(state, kMsgPeopleReadOnly, kInformation);
        state.g_bPeopleReadOnly = true;
    }
    if (!exists)
    {
        // Said only once the file is there: a full disk makes none.
        const Status created = CreatePeopleFile(path);
        if (!created)
        {
            // A file already listed as not written was named to the user before, so no second box
            // appears, but the caller still gets the error and false.
            if (!state.m_asNotWritten.contains(path))
                ShowPeopleNotOpened(state, path, created);
            if (error)
                *error = created.error;
            return false;
        }
        ShowMessage(state, kMsgPeopleCreated, kInformation);
    }
    if (LockFileInUse(path))
    {
        ShowMessage(state, kMsgPeopleLocked, kInformation);
        state.g_bPeopleLocked = true;
    }
    const Status opened =
        OpenPeopleFile(state, path, state.g_bPeopleReadOnly || state.g_bPeopleLocked);
    // A numbered message goes through the common report; a failure without a number gets the box
    // that names the file and says it was left unchanged.
    if (opened.message != 0)
        ReportFailure(state, opened, kStop);
    else if (!opened)
        ShowPeopleNotOpened(state, path, opened);
    if (!opened && error)
        *error = opened.error;
    return opened.IsOk();
}

bool ComNewBD(AppState &state, CatalogHost &)
{
    Dialogs::FileRequest request;
    request.filter = QStringLiteral("MDB (*.mdb)|*.mdb|All Files (*.*)|*.*");
    request.filterIndex = 1;
    request.defaultExt = QStringLiteral("mdb");
    request.overwritePrompt = true;
    const QString file = TheDialogs().GetSaveFileName(request);
    if (file.isEmpty())
        return false;
    // Comes after the cancel check, so a cancelled dialog leaves the open catalogue alone, and
    // before the writing, since the user may pick the very file in use. When creation fails the
    // former catalogue is not opened again.
    state.CloseCatalog();
    const Status created = CreateCatalogFile(file);
    if (!created)
    {
        ReportFailure(state, created, kStop);
        return false;
    }
    return true;
}

bool ComOpenBD(AppState &state, CatalogHost &host)
{
    Dialogs::FileRequest request;
    request.filter = QStringLiteral("MDB Files (*.mdb)|*.mdb|All Files (*.*)|*.*");
    request.filterIndex = 1;
    request.defaultExt = QStringLiteral("mdb");
    request.fileMustExist = true;
    const QString chosen = TheDialogs().GetOpenFileName(request);
    const QString previous = state.g_sCatalogPath;
    if (!chosen.isEmpty())
        state.g_sCatalogPath = chosen;
    // Done after a cancelled dialog as well, so the focus returns either way.
    host.ActivateMainWindow();
    if (state.g_sCatalogPath.isEmpty() || chosen.isEmpty())
        return false;
    if (!OpenCatalog(state, host))
    {
        // The catalogue open before stays the one in use, so its path does too.
        state.g_sCatalogPath = previous;
        return false;
    }
    state.g_bNoCatalog = false;
    host.CatalogReplaced();
    // The name is taken from the state, because OpenCatalog may have rewritten the path that was
    // chosen.
    host.ReadSettings(FileNameOf(state.g_sCatalogPath));
    host.EnableComOptSave();
    return true;
}

bool ComCompact(AppState &state, CatalogHost &host)
{
    const QString path = state.g_sCatalogPath;
    // Asked before the helper runs, because its false result does not say whether the file was
    // touched. This call shows nothing; the helper asks again and reports.
    const bool refused = !CompactionRefusal(state, CompactionKind::Catalogue, path);
    const bool ok = Compact(state, host, CompactionKind::Catalogue, path, &CatalogHost::SetLBDSize);
    // Runs after a failed attempt too: the selection goes back to the first row and the film list
    // is marked stale. Only a refusal leaves both as they were.
    if (!refused)
    {
        state.g_lListIndex = 0;
        host.CatalogReplaced();
    }
    return ok;
}

// The film list does not come from this file, so no CatalogReplaced follows.
bool ComCompactA(AppState &state, CatalogHost &host)
{
    return Compact(state, host, CompactionKind::People, state.g_sPeoplePath,
                   &CatalogHost::SetLABDSize);
}
