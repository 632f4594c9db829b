// Other programs' files: "Импорт из..." and the Tellico and GCstar exports of
// the list menu.
#include "browser/FilmsPage.h"

#include "app/FailureReport.h"
#include "app/FrmMain.h"
#include "app/Hourglass.h"
#include "app/ModMSGBox.h"
#include "app/PackText.h"
#include "exchange/ExchangeExport.h"
#include "exchange/ExchangeKind.h"
#include "platform/ProgramFolder.h"
#include "storage/Database.h"
#include "storage/RecordCursor.h"
#include "widgets/Dialogs.h"
#include "widgets/StoppableProgress.h"

#include <QDir>
#include <QProgressDialog>
#include <QTimer>

namespace
{

constexpr int kInformation = Dialogs::vbOKOnly | Dialogs::vbInformation;
constexpr int kStop = Dialogs::vbOKOnly | Dialogs::vbCritical;
constexpr int kProgressFilms = 300;
constexpr int kLinesShown = 15;

// A progress window for a long run; none for a short one.
std::unique_ptr<QProgressDialog> Progress(QWidget *parent, const AppState &s, const QString &title,
                                          int total)
{
    // 300 films still run without a window; 301 get one. The empty pointer is a valid answer,
    // which Step understands.
    if (total <= kProgressFilms)
        return {};
    auto progress = MakeStoppableProgress(
        parent, title, PackText(s, "Import.Progress", QStringLiteral("Импорт фильмов...")),
        PackText(s, "Import.Cancel", QStringLiteral("Отмена")), total);
    // Reset at its maximum, the dialog would forget a Cancel given at the end.
    progress->setAutoReset(false);
    return progress;
}

std::function<bool(int, int)> Step(std::unique_ptr<QProgressDialog> &progress)
{
    // The function holds a reference to the caller's pointer, not the window itself, so that
    // pointer must outlive the run. With no window it answers true, which lets the run go on.
    return [&progress](int done, int total) {
        if (!progress)
            return true;
        return StepProgress(*progress, done, total);
    };
}

} // namespace

void FilmsPage::mnuImportFrom_Click()
{
    AppState &s = m_state;
    if (!s.m_dbCatalog || !s.m_rsCatalog || !CatalogWritable(s))
        return;
    Dialogs::FileRequest request;
    request.filter = QStringLiteral(
        "Tellico (*.tc;*.xml)|*.tc;*.xml|GCstar (*.gcs)|*.gcs|IMDb (*.csv)|*.csv|"
        "Letterboxd (*.csv;*.zip)|*.csv;*.zip|CSV (*.csv;*.txt)|*.csv;*.txt|All Files (*.*)|*.*");
    request.filterIndex = 1;
    request.fileMustExist = true;
    const QString file = TheDialogs().GetOpenFileName(request);
    if (file.isEmpty())
        return;
    // The kind is what the file holds, whichever filter showed it.
    const ExchangeKind kind = GuessExchangeKind(file);
    if (kind == ExchangeKind::Csv)
    {
        // A file recognised as CSV is handled by ImportCsvFile alone; the preview, the question
        // about empty fields and the summary below are not for it.
        ImportCsvFile(file);
        return;
    }
    // One text for three failures: reading the file, previewing and importing. The reason takes
    // the place of %1.
    const QString failed =
        PackText(s, "Import.Failed", QStringLiteral("Фильмы не импортированы: %1"));
    IncomingFilms films;
    Status status;
    {
        // The block ends the hourglass before any message box opens.
        Hourglass busy;
        status = ReadExchangeFile(kind, file, films);
    }
    if (!status)
    {
        TheDialogs().MsgBox(failed.arg(status.error), kStop);
        return;
    }
    // The message boxes and the progress window let events through, so a timer left running could
    // fire in the middle of the import.
    m_c.Timer2->stop();
    ExchangeImportOptions options;
    {
        // The preview is there to count known films with empty fields that the file could fill.
        // With none, no question is asked and fillEmpty keeps its default.
        ExchangeSummary preview;
        {
            Hourglass busy;
            status = PreviewImport(*s.m_dbCatalog, films, preview);
        }
        if (!status)
        {
            TheDialogs().MsgBox(failed.arg(FailureText(s, status)), kStop);
            return;
        }
        if (preview.fillable > 0)
        {
            const QString ask =
                PackText(s, "Exchange.Fill",
                         QStringLiteral("%1 фильмов файла уже есть в каталоге, и у них "
                                        "пусты поля, которые есть в файле.\\Заполнить их "
                                        "пустые поля из файла?"))
                    .arg(preview.fillable);
            options.fillEmpty =
                TheDialogs().MsgBox(ask, Dialogs::vbYesNo | Dialogs::vbQuestion) == Dialogs::vbYes;
        }
    }
    // Must be read before the import: ShowImportedFilms is given the count from before the run,
    // and a later reading could already include the new films.
    const int32_t filmsBefore = s.m_rsCatalog->RecordCount();
    ExchangeSummary summary;
    {
        // The "&" marks the shortcut letter in a menu and would appear as a plain character in a
        // window title. The number of films read decides whether there is a window at all.
        std::unique_ptr<QProgressDialog> progress =
            Progress(&m_form, s, QString(m_c.mnuImportFrom->text()).remove(QLatin1Char('&')),
                     int(films.films.size()));
        status = ImportFilms(*s.m_dbCatalog, films, options, summary, Step(progress));
    }
    if (!status)
    {
        TheDialogs().MsgBox(failed.arg(FailureText(s, status)), kStop);
        return;
    }
    // A stopped import comes back with a good status, so it needs its own test, ahead of the list
    // update and the summary.
    if (summary.cancelled)
    {
        TheDialogs().MsgBox(PackText(s, "Import.Stopped",
                                     QStringLiteral("Импорт остановлен; фильмы не добавлены.")),
                            kInformation);
        return;
    }
    // Filled fields alone are reason enough to update the list. If every film was already there
    // and nothing was filled, the list is left as it is.
    if (summary.added > 0 || summary.filled > 0)
        ShowImportedFilms(filmsBefore, summary.filledKeys);
    // The first arg call fills %1 and %2 together; each later one fills the lowest number still
    // open, so added goes to %3, existing to %4 and so on up to notStored at %7. The calls must
    // keep this order.
    QString text =
        PackText(s, "Exchange.Summary",
                 QStringLiteral("%1 (%2): добавлено фильмов: %3. Уже есть в каталоге: %4. "
                                "Дополнено: %5. Сокращено значений: %6. Не сохранено: %7."))
            .arg(QDir::toNativeSeparators(file), films.kind)
            .arg(summary.added)
            .arg(summary.existing)
            .arg(summary.filled)
            .arg(summary.cut)
            .arg(summary.notStored);
    if (!films.unknownFields.isEmpty())
        text += QStringLiteral("\r\n") +
                PackText(s, "Exchange.Unknown",
                         QStringLiteral("Поля, для которых в каталоге нет столбца: %1"))
                    .arg(films.unknownFields.join(QStringLiteral(", ")));
    // The film-by-film lines are the summary's own English, as the verb prints them.
    const QStringList lines = films.notes + summary.lines;
    // The reader's notes come before the import's lines, and both share the one limit: of 20
    // lines, 15 are shown and "..." follows.
    if (!lines.isEmpty())
        text += QStringLiteral("\r\n\r\n") + lines.mid(0, kLinesShown).join(QStringLiteral("\r\n"));
    if (lines.size() > kLinesShown)
        text += QStringLiteral("\r\n...");
    // A single film that was not stored turns the message from information into a warning.
    TheDialogs().MsgBox(text, summary.notStored > 0 ? Dialogs::vbOKOnly | Dialogs::vbExclamation
                                                    : kInformation);
}

namespace
{

using Writer = Status (*)(Database &, const QList<int64_t> &, const QString &,
                          ExchangeExportSummary &, const std::function<bool(int, int)> &);

// The whole export command for both formats; they differ only in the writer, the title, the filter
// and the extension. Keys are gathered before the user is asked for a file, so an empty selection
// never gets as far as the save dialog.
void ExportSelected(AppState &s, QTimer *timer, Writer write, const QString &title,
                    const QString &filter, const QString &extension)
{
    if (!s.m_dbCatalog || !s.m_rsCatalog)
        return;
    timer->stop();
    QList<int64_t> keys;
    // Entry 0 of the selection is not a film, so reading starts at 1: of {0, 4, 7}, records 4 and
    // 7 are taken. They are record numbers, turned into keys here because the writer works by key;
    // a negative key is left out.
    for (const int32_t recNo : s.g_alSelected.mid(1))
    {
        const int64_t key = s.m_rsCatalog->KeyAt(recNo);
        if (key >= 0)
            keys.append(key);
    }
    if (keys.isEmpty())
    {
        TheDialogs().MsgBox(
            PackText(s, "Exchange.NoFilms", QStringLiteral("Не выбран ни один фильм.")),
            kInformation);
        return;
    }
    Dialogs::FileRequest request;
    request.title = title;
    request.filter = filter;
    request.defaultExt = extension;
    request.initialDir = ProgramFolder();
    // The suggested name follows the format, "tvk.tc" or "tvk.gcs".
    request.fileName = QStringLiteral("tvk.") + extension;
    request.overwritePrompt = true;
    const QString path = TheDialogs().GetSaveFileName(request);
    if (path.isEmpty())
        return;
    ExchangeExportSummary summary;
    Status status;
    {
        Hourglass busy;
        // The step function is left empty, so an export has no progress window and no Cancel; the
        // hourglass is the only sign that it is running.
        status = write(*s.m_dbCatalog, keys, path, summary, {});
    }
    if (!status)
    {
        TheDialogs().MsgBox(
            PackText(s, "Exchange.ExportFailed", QStringLiteral("Фильмы не экспортированы: %1"))
                .arg(FailureText(s, status)),
            kStop);
        return;
    }
    TheDialogs().MsgBox(
        PackText(s, "Exchange.Exported", QStringLiteral("Записано фильмов: %1. Изображений: %2."))
            .arg(summary.films)
            .arg(summary.pictures),
        kInformation);
}

} // namespace

void FilmsPage::mnuExportTellico_Click()
{
    ExportSelected(m_state, m_c.Timer2, ExportTellico, QStringLiteral("Tellico"),
                   QStringLiteral("Tellico (*.tc)|*.tc"), QStringLiteral("tc"));
}

void FilmsPage::mnuExportGcstar_Click()
{
    ExportSelected(m_state, m_c.Timer2, ExportGcstar, QStringLiteral("GCstar"),
                   QStringLiteral("GCstar (*.gcs)|*.gcs"), QStringLiteral("gcs"));
}
