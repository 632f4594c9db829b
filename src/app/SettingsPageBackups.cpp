// The Settings page's backups: the daily copy, its state and restoring one.
#include "app/SettingsPage.h"

#include "app/CatalogCommands.h"
#include "app/FailureReport.h"
#include "app/FilmNotice.h"
#include "app/FrmMain.h"
#include "app/Hourglass.h"
#include "app/ModMSGBox.h"
#include "app/PackText.h"
#include "app/QtTranslations.h"
#include "storage/Backups.h"
#include "widgets/Dialogs.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLocale>

namespace
{

// Makes the daily copy of the catalogue in the background, shows how it went, and puts back a copy
// the user picks. StartDailyBackup does the copying on a worker thread; the result returns to the
// page's own thread as a queued ShowBackupState, which keeps the reason of a failure in
// m_sBackupError and lets ShowBackupLine word the label. m_backupThread is set while a copy runs:
// it stops a second start and is what WaitForBackup waits on. ComRestoreBD_Click must wait for
// that thread and close the catalogue before the file is replaced, then opens what is there.
constexpr int kInformation = Dialogs::vbOKOnly | Dialogs::vbInformation;
constexpr int kStop = Dialogs::vbOKOnly | Dialogs::vbCritical;

// A copy's time as the pack's language writes it ("05.03.2024 14:30", "3/5/24 2:30 PM").
QString TimeText(const AppState &state, const QDateTime &time)
{
    const QString name = PackLocaleName(state.g_sLangFile);
    // A pack that yields no locale name gets Russian dates, matching the built-in Russian texts.
    return QLocale(name.isEmpty() ? QStringLiteral("ru") : name)
        .toString(time, QLocale::ShortFormat);
}

// The catalogue whose copies the page shows: the open one, else the one named
// last that could not be opened (a damaged catalogue needs its copies most).
QString BackupCatalog(const AppState &state)
{
    return !state.g_sCatalogPath.isEmpty() ? state.g_sCatalogPath : state.m_sNamedCatalogPath;
}

} // namespace

SettingsPage::~SettingsPage()
{
    // The worker posts its result to this object, so the object must outlive the worker's run.
    WaitForBackup();
}

void SettingsPage::WaitForBackup()
{
    // The pointer empties itself once the finished thread is deleted. When wait returns, the
    // queued ShowBackupState has not run yet: it needs the event loop.
    if (m_backupThread)
        m_backupThread->wait();
}

void SettingsPage::StartDailyBackup()
{
    // A catalogue that did not open cannot be copied: its copies are what is left.
    if (m_backupThread || m_state.g_bNoCatalog || m_state.g_sCatalogPath.isEmpty() ||
        !QFileInfo(m_state.g_sCatalogPath).isFile())
    {
        ShowBackupState();
        return;
    }
    // The worker gets its own copies of the paths and the time, so it never reads m_state while
    // the page's thread may change it.
    const QString catalog = m_state.g_sCatalogPath;
    const QString people = m_state.g_sPeoplePath;
    const QDateTime now = QDateTime::currentDateTime();
    QThread *thread = QThread::create([this, catalog, people, now] {
        const Status status = Backups::MakeDaily(catalog, people, now);
        // Widgets may be touched only in the GUI thread, so the outcome is queued to the page
        // instead of being shown from the worker.
        QMetaObject::invokeMethod(
            this, [this, status] { ShowBackupState(status); }, Qt::QueuedConnection);
    });
    // Deleting the thread also empties m_backupThread, which lets a later StartDailyBackup run
    // again.
    connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    m_backupThread = thread;
    thread->start(QThread::LowPriority);
    ShowBackupState();
}

void SettingsPage::ShowBackupState(const Status &lastAttempt)
{
    // A failure replaces the stored reason. The plain Ok that StartDailyBackup passes right after
    // starting the thread reports no finished copy, so the stored reason stays while
    // m_backupThread is set.
    if (!lastAttempt)
        m_sBackupError = lastAttempt.error;
    else if (lastAttempt.error.isEmpty() && !m_backupThread)
        m_sBackupError.clear();
    ShowBackupLine();
}

void SettingsPage::ShowBackupLine()
{
    // A stored failure takes precedence over the newest copy's time.
    if (!m_sBackupError.isEmpty())
    {
        m_c.LBackupHid->setText(
            PackText(m_state, "Backup.Failed", QStringLiteral("Копия каталога не записана: %1"))
                .arg(m_sBackupError));
        return;
    }
    const QString catalog = BackupCatalog(m_state);
    // The first entry is shown as the latest copy, so the list has to come newest first.
    const QList<Backups::Copy> copies =
        catalog.isEmpty() ? QList<Backups::Copy>() : Backups::List(Backups::FolderFor(catalog));
    m_c.LBackupHid->setText(
        copies.isEmpty()
            ? PackText(m_state, "Backup.None", QStringLiteral("Копий каталога пока нет"))
            : PackText(m_state, "Backup.Latest", QStringLiteral("Последняя копия каталога: %1"))
                  .arg(TimeText(m_state, copies.first().time)));
}

// Why a copy was not put back, in the pack's words where the cause has some.
QString SettingsPage::NotRestoredText(const QString &copy, const Status &restored) const
{
    const QString name = QDir::toNativeSeparators(copy);
    // The message number picks the wording: a newer version and a damaged file have texts of their
    // own, and other causes go to FailureText.
    if (restored.message == kMsgNewerVersion)
        return name + QStringLiteral("\r\n") + m_state.g_asMsg[kMsgNewerVersion];
    if (restored.message == kMsgCatalogueDamaged)
    {
        const QString detail = RefusalDetail(m_state, restored);
        return PackText(m_state, "Backup.NotACatalog",
                        QStringLiteral("файл %1 не является каталогом, который программа может "
                                       "открыть; каталог не заменен."))
                   .arg(name) +
               QStringLiteral("\r\n") + detail;
    }
    return FailureText(m_state, restored);
}

void SettingsPage::ComRestoreBD_Click()
{
    const QString catalog = BackupCatalog(m_state);
    if (catalog.isEmpty())
    {
        ShowMessage(m_state, kMsgCatalogueNotFound, kInformation);
        return;
    }
    if (!CatalogWritable(m_state))
        return;
    // Waiting before listing lets a copy just being made appear in the list, and keeps the worker
    // off the file about to be replaced.
    WaitForBackup();
    const QString folder = Backups::FolderFor(catalog);
    const QList<Backups::Copy> copies = Backups::List(folder);
    if (copies.isEmpty())
    {
        TheDialogs().MsgBox(
            PackText(m_state, "Backup.NoCopies", QStringLiteral("Копий каталога нет в папке %1."))
                .arg(folder),
            kInformation);
        return;
    }
    QStringList items;
    // The items keep the order of copies, because the chosen index is used on both.
    for (const Backups::Copy &copy : copies)
        items << QStringLiteral("%1    %2    %3")
                     .arg(TimeText(m_state, copy.time))
                     .arg(Backups::FilmCount(copy.path))
                     .arg(PackSizeText(m_state, copy.size));
    const int chosen = TheDialogs().ChooseItem(
        QString(),
        PackText(m_state, "Backup.Choose",
                 QStringLiteral("Копия, которую вернуть в каталог (дата, фильмов, размер):")),
        items);
    if (chosen < 0)
        return;
    QString saved;
    Status restored;
    {
        // The block ends the hourglass before a message box opens.
        Hourglass busy;
        m_state.CloseCatalog();
        // Restore gets saved to fill in; the closing message names that file as the copy of the
        // former catalogue.
        restored =
            Backups::Restore(catalog, copies[chosen].path, QDateTime::currentDateTime(), &saved);
        // What is in the catalogue's place now (the copy, or the file untouched) is opened.
        m_state.g_sCatalogPath = catalog;
        m_state.g_bNoCatalog = !OpenCatalog(m_state, m_form.Catalog());
        m_form.Notice().CatalogReplaced();
        ShowDatabaseLabels();
        ShowBackupState();
    }
    if (!restored)
    {
        TheDialogs().MsgBox(
            PackText(m_state, "Backup.NotRestored", QStringLiteral("Каталог не восстановлен: %1"))
                .arg(NotRestoredText(copies[chosen].path, restored)),
            kStop);
        return;
    }
    // Both names go in through one arg call, so a "%2" inside the first file name is not taken for
    // a place marker.
    TheDialogs().MsgBox(
        PackText(
            m_state, "Backup.Restored",
            QStringLiteral("Каталог восстановлен из копии %1.\\Прежний файл сохранен в копии %2."))
            .arg(QFileInfo(copies[chosen].path).fileName(), QFileInfo(saved).fileName()),
        kInformation);
}
