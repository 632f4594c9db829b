// Films from a spreadsheet: "Импорт из CSV..." of the list menu.
#include "browser/FilmsPage.h"

#include "app/FailureReport.h"
#include "app/FilmNotice.h"
#include "app/FrmMain.h"
#include "app/ModMSGBox.h"
#include "app/PackText.h"
#include "exportcore/CsvHeaders.h"
#include "storage/CsvImport.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"
#include "widgets/Dialogs.h"
#include "widgets/StoppableProgress.h"

#include <QDir>
#include <QProgressDialog>
#include <QTimer>

namespace
{

// Imports a chosen CSV file into the open catalogue and reports the outcome in one message. The
// file is first read whole into a table, then CsvImport writes its rows and calls back to drive an
// optional progress window. If films were added, the record cursor is requeried before the list is
// filled again from it. The closing message is built from the Summary: the counts, the unknown
// columns and the first few row notes.
constexpr int kInformation = Dialogs::vbOKOnly | Dialogs::vbInformation;
constexpr int kStop = Dialogs::vbOKOnly | Dialogs::vbCritical;
// Fewer rows go in before a progress window could be read.
constexpr int kProgressRows = 300;
constexpr int kNotesShown = 15;

} // namespace

void FilmsPage::mnuImportCSV_Click()
{
    AppState &s = m_state;
    if (!s.m_dbCatalog || !s.m_rsCatalog)
        return;
    if (!CatalogWritable(s))
        return;
    Dialogs::FileRequest request;
    request.filter = QStringLiteral("CSV (*.csv;*.txt)|*.csv;*.txt|All Files (*.*)|*.*");
    request.filterIndex = 1;
    request.fileMustExist = true;
    const QString file = TheDialogs().GetOpenFileName(request);
    if (file.isEmpty())
        return;
    ImportCsvFile(file);
}

void FilmsPage::ImportCsvFile(const QString &file)
{
    AppState &s = m_state;
    const QString failed =
        PackText(s, "Import.Failed", QStringLiteral("Фильмы не импортированы: %1"));
    CsvImport::CsvReader reader;
    Status status = reader.Open(file);
    if (!status)
    {
        TheDialogs().MsgBox(
            failed.arg(QStringLiteral("%1: %2").arg(QDir::toNativeSeparators(file), status.error)),
            kStop);
        return;
    }
    m_c.Timer2->stop();
    CsvImport::Summary summary;
    const int32_t filmsBefore = s.m_rsCatalog->RecordCount();
    {
        std::unique_ptr<QProgressDialog> progress;
        if (reader.Rows() > kProgressRows)
        {
            // The import is one transaction: stopped, it is rolled back whole.
            progress = MakeStoppableProgress(
                &m_form, QString(m_c.mnuImportCSV->text()).remove(QLatin1Char('&')),
                PackText(s, "Import.Progress", QStringLiteral("Импорт фильмов...")),
                PackText(s, "Import.Cancel", QStringLiteral("Отмена")), reader.Rows());
            // Reset at its maximum, the dialog would forget a Cancel given
            // during the last rows, before the commit.
            progress->setAutoReset(false);
        }
        const auto step = [&progress](int done, int total) {
            if (!progress)
                return true;
            return StepProgress(*progress, done, total);
        };
        status = CsvImport::Import(*s.m_dbCatalog, reader, CsvHeaderFields(CsvHeaderPacks()),
                                   summary, step);
    }
    if (!status)
    {
        TheDialogs().MsgBox(failed.arg(FailureText(s, status)), kStop);
        return;
    }
    if (summary.cancelled)
    {
        TheDialogs().MsgBox(PackText(s, "Import.Stopped",
                                     QStringLiteral("Импорт остановлен; фильмы не добавлены.")),
                            kInformation);
        return;
    }
    if (summary.added > 0)
        ShowImportedFilms(filmsBefore, {});
    QString text = PackText(s, "Import.Summary",
                            QStringLiteral("Добавлено фильмов: %1. Пропущено строк: %2. "
                                           "Сокращено значений: %3."))
                       .arg(summary.added)
                       .arg(summary.skipped)
                       .arg(summary.cut);
    if (!summary.unknownColumns.isEmpty())
        text += QStringLiteral("\r\n") +
                PackText(s, "Import.Unknown", QStringLiteral("Пропущены столбцы: %1"))
                    .arg(summary.unknownColumns.join(QStringLiteral(", ")));
    QStringList notes;
    for (const CsvImport::Note &note : summary.items.mid(0, kNotesShown))
    {
        switch (note.kind)
        {
        case CsvImport::Note::Cut:
            notes << PackText(s, "Import.Cut", QStringLiteral("строка %1, %2: сокращено до %3 знаков"))
                         .arg(note.line)
                         .arg(note.column)
                         .arg(note.width);
            break;
        case CsvImport::Note::NotNumber:
            notes << PackText(s, "Import.NotNumber",
                              QStringLiteral("строка %1, %2: \"%3\" не число, поле оставлено пустым"))
                         .arg(note.line)
                         .arg(note.column, note.value);
            break;
        case CsvImport::Note::NotStored:
            notes << PackText(s, "Import.NotStored", QStringLiteral("строка %1 не сохранена: %2"))
                         .arg(note.line)
                         .arg(note.value);
            break;
        }
    }
    if (!notes.isEmpty())
        text += QStringLiteral("\r\n\r\n") + notes.join(QStringLiteral("\r\n"));
    if (summary.items.size() > kNotesShown)
        text += QStringLiteral("\r\n...");
    TheDialogs().MsgBox(text, summary.skipped > 0 ? Dialogs::vbOKOnly | Dialogs::vbExclamation
                                                  : kInformation);
}

void FilmsPage::ShowImportedFilms(int32_t filmsBefore, const QList<int64_t> &changed)
{
    AppState &s = m_state;
    // The cursor keeps the record keys it read; it reads them anew for the new films.
    const Status read = s.m_rsCatalog->Requery();
    if (!read)
        ReportFailure(s, read, kStop);
    // Without the new keys the list can only be read anew.
    if (read)
    {
        const std::vector<int64_t> added = s.m_rsCatalog->KeysFrom(filmsBefore);
        if (!added.empty())
            m_form.Notice().FilmsAdded(added);
        for (const int64_t key : changed)
            m_form.Notice().FilmChanged(key);
    }
    else
        m_form.Notice().CatalogReplaced();
    // A batch too large for single rows leaves the list to be read anew,
    // and the page is shown.
    if (ListStale())
        AddChildItems();
    else
        ShowUpdatedRows();
    // The page stays shown: its count is not set again by an entry.
    SetCaption();
}
