// "Write NFO": the media centres' NFO files of the selected films.
#include "browser/FilmsPage.h"

#include "app/AppState.h"
#include "app/FrmMain.h"
#include "app/PackText.h"
#include "browser/FilmListModel.h"
#include "intake/NfoFiles.h"
#include "platform/ProgramFolder.h"
#include "storage/Database.h"
#include "widgets/Dialogs.h"
#include "widgets/StoppableProgress.h"

#include <QProgressDialog>
#include <QTimer>

namespace
{
// Lines of skipped and failed films the summary lists; the rest are counted.
constexpr int kMostListed = 10;
} // namespace

void FilmsPage::mnuWriteNfo_Click()
{
    const AppState &s = m_state;
    if (!s.m_dbCatalog)
        return;
    // Takes selected rows only; unlike ChosenFilms it does not fall back to the current row.
    QList<qint64> keys;
    for (const FilmRow &row : m_model->Rows())
    {
        if (row.selected && row.key > 0)
            keys << row.key;
    }
    if (keys.isEmpty())
        return;
    m_c.Timer2->stop();
    Nfo::Faces faces;
    const QString people =
        s.g_sPeoplePath.isEmpty() ? ProgramFile(QStringLiteral("people.mdb")) : s.g_sPeoplePath;
    QStringList listed;
    // An unreadable people file does not stop the run. Its error becomes the first listed line and
    // takes up one of the kMostListed places.
    if (const Status read = Nfo::ReadFaces(people, faces); !read)
        listed << read.error;
    const QString title = QString(m_c.mnuWriteNfo->text()).remove(QLatin1Char('&'));
    std::unique_ptr<QProgressDialog> progress = MakeStoppableProgress(
        &m_form, title, PackText(s, "Nfo.Progress", QStringLiteral("Запись файлов NFO...")),
        PackText(s, "Import.Cancel", QStringLiteral("Отмена")), int(keys.size()));
    // Resetting itself at the maximum, the dialog would forget a Cancel given during the last
    // film.
    progress->setAutoReset(false);
    int more = 0;
    // Runs for each outcome WriteAll reports: it collects the problem lines and returns the answer
    // of StepProgress, through which a Cancel reaches the run.
    const auto step = [&](int done, int total, const Nfo::Outcome &outcome) {
        if (outcome.kind == Nfo::Outcome::Skipped || outcome.kind == Nfo::Outcome::Failed)
        {
            // With 13 problem films and a readable people file, 10 are listed, more ends at 3 and
            // the text closes with "... (+3)".
            if (listed.size() < kMostListed)
                listed << outcome.path + QStringLiteral(": ") + outcome.why;
            else
                ++more;
        }
        return StepProgress(*progress, done, total);
    };
    Nfo::RunSummary summary;
    const Status status = Nfo::WriteAll(*s.m_dbCatalog, keys, faces, false, summary, step);
    // The progress window goes away before the message box opens. It cannot go earlier, as step
    // uses it throughout WriteAll.
    progress.reset();
    QString text =
        PackText(s, "Nfo.Summary",
                 QStringLiteral("Файлов NFO записано: %1, без изменений: %2, пропущено: %3, "
                                "не записано: %4"))
            .arg(summary.wrote)
            .arg(summary.kept)
            .arg(summary.skipped)
            .arg(summary.failed);
    if (summary.cancelled)
        text = PackText(s, "Nfo.Stopped", QStringLiteral("Запись остановлена.")) + u'\n' + text;
    // Put in front so that the error that ended the run is read before those of single films.
    if (!status)
        listed.prepend(status.error);
    if (more > 0)
        listed << QStringLiteral("... (+%1)").arg(more);
    if (!listed.isEmpty())
        text += QStringLiteral("\n\n") + listed.join(u'\n');
    // Skipped films alone do not count as trouble; only a failed run or a film that could not be
    // written changes the icon.
    const bool bad = !status || summary.failed > 0;
    TheDialogs().MsgBox(text, Dialogs::vbOKOnly |
                                  (bad ? Dialogs::vbExclamation : Dialogs::vbInformation));
}
