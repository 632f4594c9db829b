#include "storage/CatalogFiles.h"

#include "widgets/Dialogs.h"
#include "platform/MainMod.h"
#include "platform/ProgramFolder.h"
#include "storage/CatalogHost.h"
#include "storage/CatalogSchema.h"
#include "storage/CatalogState.h"
#include "storage/Database.h"
#include "storage/FileChecks.h"
#include "storage/RecordCursor.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace
{

constexpr int kInformation = Dialogs::vbOKOnly | Dialogs::vbInformation;
constexpr int kStop = Dialogs::vbOKOnly | Dialogs::vbCritical;

bool HasColumns(const RecordCursor &cursor, const QStringList &names)
{
    if (cursor.FieldCount() != names.size())
        return false;
    for (int i = 0; i < names.size(); ++i)
        if (cursor.FieldName(i).compare(names[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// Opens `path` and its table with the named index and the blank-record rule.
bool OpenTable(const QString &path, bool readOnly, const QString &table, const QString &index,
               const QStringList &columns, std::unique_ptr<Database> &database,
               std::unique_ptr<RecordCursor> &cursor, QString *error)
{
    database = Database::OpenDatabase(path, readOnly, error);
    cursor = database ? database->OpenRecordset(table, error) : nullptr;
    if (!cursor)
        return false;
    if (!HasColumns(*cursor, columns))
    {
        if (error)
            *error = QStringLiteral("The table %1 does not have the expected columns.").arg(table);
        return false;
    }
    if (!cursor->SetIndex(index))
    {
        if (error)
            *error = cursor->LastError();
        return false;
    }
    return ApplyBlankRecordRule(*cursor, error);
}

// The differences between compacting the catalogue and the people register.
struct CompactionTarget
{
    int readOnlyMessage;
    int lockedMessage;
    bool readOnly;
    bool locked;
    std::unique_ptr<Database> &database;
    std::unique_ptr<RecordCursor> &cursor;
    QString path;
    QString temporary;
    QString table;
};

// The replace steps: the database file goes only once its checked copy exists.
bool CompactFile(const CompactionTarget &target, QString *error)
{
    if (!QFileInfo::exists(target.path))
        return true;
    QFile::remove(target.temporary);
    if (!Database::CompactDatabase(target.path, target.temporary, error))
        return false;
    if (QFileInfo::exists(target.temporary))
        QFile::remove(target.path);
    bool replaced = false;
    if (!QFileInfo::exists(target.path))
    {
        // A journal of the old file must not be played back into the copy.
        QFile::remove(target.path + QStringLiteral("-journal"));
        replaced = QFile::rename(target.temporary, target.path);
    }
    if (!QFileInfo::exists(target.path))
        replaced = QFile::copy(target.temporary, target.path) && SyncFileToDisk(target.path);
    SyncFolderOf(target.path);
    if (!replaced)
    {
        if (error)
            *error = QStringLiteral("Cannot replace %1; the compacted copy is %2.")
                         .arg(target.path, target.temporary);
        return false;
    }
    return true;
}

// A read-only, locked or unnamed file is never compacted.
bool CompactRefused(const CompactionTarget &target)
{
    return target.readOnly || target.locked || target.path.isEmpty();
}

bool Compact(CatalogState &state, CatalogHost &host, const CompactionTarget &target,
             void (CatalogHost::*setSize)(const QString &))
{
    if (target.readOnly || target.locked)
        ShowMessage(state, target.readOnly ? target.readOnlyMessage : target.lockedMessage,
                    kInformation);
    if (CompactRefused(target))
        return false;
    target.cursor.reset();
    target.database.reset();
    host.SetHourglass(true);
    QString error;
    bool ok = CompactFile(target, &error);
    (host.*setSize)(FileSizeKbText(target.path));
    QString openError;
    target.database = Database::OpenDatabase(target.path, false, &openError);
    target.cursor =
        target.database ? target.database->OpenRecordset(target.table, &openError) : nullptr;
    host.SetHourglass(false);
    if (!target.cursor)
    {
        error = error.isEmpty() ? openError : error + QLatin1Char('\n') + openError;
        ok = false;
    }
    if (!ok)
        TheDialogs().MsgBox(error, kStop);
    return ok;
}

} // namespace

bool ApplyBlankRecordRule(RecordCursor &cursor, QString *error)
{
    if (!cursor.IsEOF() || !cursor.IsBOF())
        return true;
    if (!cursor.AddNew() || !cursor.Update(error))
    {
        if (error && error->isEmpty())
            *error = cursor.LastError();
        return false;
    }
    cursor.MoveLast();
    return true;
}

QString FileSizeKbText(const QString &path)
{
    const double kilobytes = double(QFileInfo(path).size()) / 1024.0;
    QString text = QString::number(kilobytes, 'g', 15);
    return text.replace(QLatin1Char('.'), QLocale().decimalPoint());
}

bool OpenCatalog(CatalogState &state, CatalogHost &host)
{
    const bool wasReadOnly = state.g_bCatalogReadOnly;
    const bool wasLocked = state.g_bCatalogLocked;
    state.g_bCatalogReadOnly = false;
    state.g_bCatalogLocked = false;
    // A relative path names a file in the program folder.
    if (!state.g_sCatalogPath.isEmpty() && QFileInfo(state.g_sCatalogPath).isRelative())
        state.g_sCatalogPath = ProgramFile(state.g_sCatalogPath);
    const QString path = state.g_sCatalogPath;
    if (path.isEmpty() || !QFileInfo(path).isFile())
    {
        ShowMessage(state, 5, kInformation);
        state.g_sCatalogPath.clear();
    }
    else
    {
        if (IsFileReadOnly(path))
        {
            ShowMessage(state, 24, kInformation);
            state.g_bCatalogReadOnly = true;
        }
        if (!state.g_bCatalogReadOnly && LockFileInUse(path))
        {
            ShowMessage(state, 22, kInformation);
            state.g_bCatalogLocked = true;
        }
    }
    if (!state.g_sCatalogPath.isEmpty())
    {
        std::unique_ptr<Database> database;
        std::unique_ptr<RecordCursor> cursor;
        if (!OpenTable(path, state.g_bCatalogReadOnly || state.g_bCatalogLocked,
                       QStringLiteral("Storage"), QStringLiteral("Key"), StorageColumns(), database,
                       cursor, nullptr))
        {
            ShowMessage(state, 20, kStop);
            state.g_bCatalogReadOnly = wasReadOnly;
            state.g_bCatalogLocked = wasLocked;
            return false;
        }
        state.m_rsCatalog = std::move(cursor);
        state.m_dbCatalog = std::move(database);
        host.EnableComOptSave();
    }
    host.SetMainCaption(QStringLiteral("Tavro Video Catalog: ") + state.g_sCatalogPath);
    host.SetLabelCurrBD(state.g_sCatalogPath);
    return true;
}

bool OpenPeopleRegister(CatalogState &state, QString *error)
{
    state.g_bPeopleReadOnly = false;
    state.g_bPeopleLocked = false;
    state.g_sPeoplePath = ProgramFile(QStringLiteral("people.mdb"));
    const QString &path = state.g_sPeoplePath;
    const bool exists = QFileInfo::exists(path);
    if (exists && IsFileReadOnly(path))
    {
        ShowMessage(state, 25, kInformation);
        state.g_bPeopleReadOnly = true;
    }
    if (!exists)
    {
        ShowMessage(state, 19, kInformation);
        if (!WriteTemplate(kPeopleTemplate, path, error))
            return false;
    }
    if (LockFileInUse(path))
    {
        ShowMessage(state, 23, kInformation);
        state.g_bPeopleLocked = true;
    }
    std::unique_ptr<Database> database;
    std::unique_ptr<RecordCursor> cursor;
    if (!OpenTable(path, state.g_bPeopleReadOnly || state.g_bPeopleLocked, QStringLiteral("Acter"),
                   QStringLiteral("KeyAct"), ActerColumns(), database, cursor, error))
        return false;
    state.m_rsPeople = std::move(cursor);
    state.m_dbPeople = std::move(database);
    return true;
}

bool ComNewBD(CatalogState &state, CatalogHost &)
{
    Dialogs::FileRequest request;
    request.filter = QStringLiteral("MDB (*.mdb)|*.mdb|All Files (*.*)|*.*");
    request.filterIndex = 1;
    request.defaultExt = QStringLiteral("mdb");
    request.overwritePrompt = true;
    const QString file = TheDialogs().GetSaveFileName(request);
    if (file.isEmpty())
        return false;
    state.CloseCatalog();
    QString error;
    if (!WriteTemplate(kCatalogTemplate, file, &error))
    {
        TheDialogs().MsgBox(error, kStop);
        return false;
    }
    return true;
}

bool ComOpenBD(CatalogState &state, CatalogHost &host)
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
    state.g_bListDirty = true;
    host.ReadSettings(FileNameOf(state.g_sCatalogPath));
    host.EnableComOptSave();
    return true;
}

bool ComCompact(CatalogState &state, CatalogHost &host)
{
    const CompactionTarget target{24,
                                  22,
                                  state.g_bCatalogReadOnly,
                                  state.g_bCatalogLocked,
                                  state.m_dbCatalog,
                                  state.m_rsCatalog,
                                  state.g_sCatalogPath,
                                  ProgramFile(QStringLiteral("tvkmdb.tmp")),
                                  QStringLiteral("Storage")};
    const bool refused = CompactRefused(target);
    const bool ok = Compact(state, host, target, &CatalogHost::SetLBDSize);
    if (!refused)
    {
        state.g_lListIndex = 0;
        state.g_bListDirty = true;
    }
    return ok;
}

bool ComCompactA(CatalogState &state, CatalogHost &host)
{
    const CompactionTarget target{25,
                                  23,
                                  state.g_bPeopleReadOnly,
                                  state.g_bPeopleLocked,
                                  state.m_dbPeople,
                                  state.m_rsPeople,
                                  state.g_sPeoplePath,
                                  ProgramFile(QStringLiteral("pmdb.tmp")),
                                  QStringLiteral("Acter")};
    return Compact(state, host, target, &CatalogHost::SetLABDSize);
}
