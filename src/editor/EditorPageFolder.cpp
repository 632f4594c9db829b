// "Добавить папку...": every film of a folder or disc as a new record.
#include "editor/EditorPage.h"

#include "app/AppState.h"
#include "app/FailureReport.h"
#include "app/FilmNotice.h"
#include "app/FrmMain.h"
#include "app/ModMSGBox.h"
#include "app/PackText.h"
#include "intake/FolderIntake.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"
#include "widgets/Dialogs.h"
#include "widgets/StoppableProgress.h"

#include <QProgressDialog>
#include <QPushButton>

namespace
{

constexpr int kInformation = Dialogs::vbOKOnly | Dialogs::vbInformation;
// With 18 failures the summary lists the first 15 and ends in "..."; the count in its first line
// still says 18.
constexpr int kFailuresShown = 15;

} // namespace

void EditorPage::ComAddFolder_Click()
{
    AppState &s = m_state;
    if (!s.m_dbCatalog)
        return;
    if (!CatalogWritable(s))
        return;
    Dialogs::FileRequest request;
    request.title = m_c.ComAddFolder->text();
    const QString folder = TheDialogs().GetFolderName(request);
    m_form.activateWindow();
    if (folder.isEmpty())
        return;

    FolderIntake::Options options;
    options.jpegQuality = s.g_lJpegQuality;
    options.saveBigPix = s.m_bSaveBigPix;
    const int32_t filmsBefore = s.m_rsCatalog ? s.m_rsCatalog->RecordCount() : 0;
    FolderIntake::Summary summary;
    Status status;
    int notRead = 0; // films of the folder a cancel left out
    {
        const std::unique_ptr<QProgressDialog> progress = MakeStoppableProgress(
            &m_form, m_c.ComAddFolder->text(),
            PackText(s, "AddFolder.Progress", QStringLiteral("Добавление фильмов...")),
            m_c.ComCancel->text(), 0);
        const auto step = [&progress, &notRead](int done, int total, const FolderIntake::Report *) {
            notRead = total - done;
            return StepProgress(*progress, done, total);
        };
        status = FolderIntake::Run(*s.m_dbCatalog, {folder}, options, summary, step);
    }
    if (status.message != 0)
    {
        ReportFailure(s, status, kInformation);
        return;
    }
    if (summary.added > 0 || summary.relinked > 0)
    {
        // The cursor keeps the record keys it read; it reads them anew for the
        // new films, and the page goes on adding a film of its own.
        s.m_rsCatalog->CancelUpdate();
        const Status read = s.m_rsCatalog->Requery();
        if (!read)
            ReportFailure(s, read, Dialogs::vbOKOnly | Dialogs::vbCritical);
        if (s.g_bNewPage)
            (void)s.m_rsCatalog->AddNew(); // a refusal surfaces when the record is saved
        // Without the new keys the list can only be read anew.
        if (read && summary.added > 0)
            m_form.Notice().FilmsAdded(s.m_rsCatalog->KeysFrom(filmsBefore));
        else if (!read)
            m_form.Notice().CatalogReplaced();
        for (const FolderIntake::Report &report : summary.reports)
            if (read && report.outcome == FolderIntake::Report::Relinked)
                m_form.Notice().FilmChanged(report.key);
    }
    if (!status)
    {
        ReportFailure(s, status, Dialogs::vbOKOnly | Dialogs::vbCritical);
        return;
    }
    QString text = PackText(s, "AddFolder.Summary",
                            QStringLiteral("Добавлено фильмов: %1. Уже были в каталоге: %2. "
                                           "Не добавлено: %3."))
                       .arg(summary.added)
                       .arg(summary.skipped)
                       .arg(summary.failed);
    if (summary.cancelled && notRead > 0)
        text += QStringLiteral("\r\n") +
                PackText(s, "AddFolder.Stopped",
                         QStringLiteral("Остановлено; не прочитано фильмов: %1."))
                    .arg(notRead);
    QStringList relinked;
    for (const FolderIntake::Report &report : summary.reports)
        if (report.outcome == FolderIntake::Report::Relinked)
            relinked << PackText(s, "Discs.Relinked", QStringLiteral("Перепривязан: %1 -> %2"))
                            .arg(report.oldPath, report.files.first());
    if (!relinked.isEmpty())
        text += QStringLiteral("\r\n\r\n") +
                relinked.mid(0, kFailuresShown).join(QStringLiteral("\r\n")) +
                (relinked.size() > kFailuresShown ? QStringLiteral("\r\n...") : QString());
    QStringList failures;
    for (const FolderIntake::Report &report : summary.reports)
    {
        if (report.outcome != FolderIntake::Report::Failed)
            continue;
        // The engine's common causes (a full disk) read first in the pack's words.
        const QString why = FailureText(s, report.message > 0 ? Status::Message(report.message)
                                                              : Status::Error(report.why))
                                .replace(QStringLiteral("\r\n"), QStringLiteral(" "));
        failures << QStringLiteral("%1: %2").arg(report.files.join(QStringLiteral(" + ")), why);
    }
    // A damaged or hostile NFO beside a film was named and left out.
    for (const FolderIntake::Report &report : summary.reports)
    {
        if (!report.nfoRefused.isEmpty())
            failures << PackText(s, "Nfo.Ignored", QStringLiteral("Файл NFO не принят: %1"))
                            .arg(report.nfoRefused);
    }
    // An old film met again whose disc could not be written: kept as it was.
    for (const FolderIntake::Report &report : summary.reports)
    {
        if (!report.discNotRecorded.isEmpty())
            failures << PackText(s, "Discs.NotRecorded",
                                 QStringLiteral("Диск не записан: %1: %2"))
                            .arg(report.files.first(), report.discNotRecorded);
    }
    if (!failures.isEmpty())
        text += QStringLiteral("\r\n\r\n") + failures.mid(0, kFailuresShown).join(QStringLiteral("\r\n"));
    if (failures.size() > kFailuresShown)
        text += QStringLiteral("\r\n...");
    TheDialogs().MsgBox(text, failures.isEmpty() ? kInformation
                                                 : Dialogs::vbOKOnly | Dialogs::vbExclamation);
}
