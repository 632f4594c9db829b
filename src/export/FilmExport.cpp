/*
 * Runs the catalogue's three exports from the form: text to the clipboard, HTML pages and a CSV
 * file. Each first calls the Timer2Stop hook, takes the films from Selection, passes them to the
 * export code under an Hourglass and ends with Finish. The selection and the box settings come
 * from the shared state, so they are read anew at each export. Failures of the HTML and CSV
 * exports are shown only after the Hourglass is gone.
 */
#include "export/FilmExport.h"

#include "app/FailureReport.h"
#include "app/PictureFieldBoxes.h"
#include "app/ModMSGBox.h"
#include "app/FrmMain.h"
#include "app/Hourglass.h"
#include "app/PackText.h"
#include "exportcore/CsvExport.h"
#include "exportcore/ExportFiles.h"
#include "exportcore/HtmlExport.h"
#include "exportcore/TextExport.h"
#include "media/ContactSheet.h"
#include "widgets/Dialogs.h"
#include "platform/MessageIds.h"
#include "platform/ProgramFolder.h"
#include "platform/Shell.h"
#include "storage/RecordCursor.h"

#include <QApplication>
#include <QClipboard>

FilmExport::FilmExport(FrmMain &form) : m_form(form), m_state(form.State()) {}

void FilmExport::SetHooks(Hooks hooks)
{
    m_hooks = std::move(hooks);
}

// The first element of g_alSelected is not a film and is skipped: {0, 5, 9} gives the records 5
// and 9. With one element or none recNos stays empty. The cursor is only borrowed from the state.
ExportSelection FilmExport::Selection() const
{
    ExportSelection films;
    films.cursor = m_state.m_rsCatalog.get();
    if (films.cursor && m_state.g_alSelected.size() > 1)
        films.recNos = m_state.g_alSelected.mid(1);
    films.moveToEach = m_state.g_bMultiSel;
    return films;
}

ExportCaptions FilmExport::CaptionsOf(const Captions &captions) const
{
    ExportCaptions out;
    out.mainCaption = m_form.windowTitle();
    // Column numbers start at 1, so slot 0 is left alone.
    for (int k = 1; k <= 17; ++k)
        out.columnHeaders[size_t(k)] = m_state.m_aListColumns[size_t(k)].header;
    out.LblScrShot = captions.LblScrShot;
    out.LblCover = captions.LblCover;
    out.LblOverView = captions.LblOverView;
    out.ChDue = PackText(m_state, "ChDue.Caption", out.ChDue);
    return out;
}

// A single exported film is made current again.
void FilmExport::Finish()
{
    if (!m_state.g_bMultiSel && m_hooks.RestoreCurrentFilm)
        m_hooks.RestoreCurrentFilm();
}

void FilmExport::mnuCopyLV_Click()
{
    if (m_hooks.Timer2Stop)
        m_hooks.Timer2Stop();
    QApplication::processEvents();
    // Without a cursor the text stays empty, and the clipboard is still cleared.
    QString text;
    {
        Hourglass busy;
        const ExportSelection films = Selection();
        if (films.cursor)
            text = TextExport(films, m_state.m_abExport);
        Finish();
    }
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

void FilmExport::mnuHTML_Click(const Captions &captions)
{
    CommHTMLHid_Click(captions);
}

void FilmExport::CommHTMLHid_Click(const Captions &captions)
{
    if (m_hooks.Timer2Stop)
        m_hooks.Timer2Stop();
    HtmlExportRequest request;
    request.films = Selection();
    // Leaves before the cursor is used for RecordCount, without writing anything or showing a
    // message.
    if (request.films.Count() == 0)
        return;
    request.folder = ProgramFile(QStringLiteral("html"));
    request.boxes = m_state.m_abExport;
    request.captions = CaptionsOf(captions);
    request.recordCount = request.films.cursor->RecordCount();
    if (m_state.m_bExportSheet)
    {
        const SheetCaptions labels = PackSheetCaptions(m_state);
        const int quality = m_state.g_lJpegQuality;
        // Labels and quality are captured by value, so the function holds no reference to this
        // block's variables. With m_bExportSheet off, makeSheet is never set.
        request.makeSheet = [labels, quality](const QString &film, QByteArray &jpeg) {
            return MakeSheetJpeg(film, labels, quality, jpeg);
        };
        request.sheetCaption = PackText(m_state, "ChSheet.Caption", QStringLiteral("Лист кадров"));
    }
    request.jpegQuality = m_state.g_lJpegQuality;
    QApplication::processEvents();
    HtmlExportResult result;
    {
        Hourglass busy;
        result = WriteHtmlExport(request);
        Finish();
    }
    if (!result.status)
    {
        ReportFailure(m_state, result.status);
        return;
    }
    Shell &shell = TheShell();
    // The empty test must come first, as first() and last() need at least one page. No page, no
    // associated program and a failed start all end in the same message.
    if (result.pages.isEmpty() || !shell.HasAssociatedProgram(result.pages.last()) ||
        !shell.Open(result.pages.first()))
        ShowMessage(m_state, kMsgNoBrowser, Dialogs::vbOKOnly | Dialogs::vbInformation);
}

void FilmExport::mnuCSV_Click(const Captions &captions)
{
    if (m_hooks.Timer2Stop)
        m_hooks.Timer2Stop();
    Dialogs::FileRequest request;
    request.title = QStringLiteral("CSV");
    request.filter = QStringLiteral("CSV (*.csv)|*.csv");
    request.defaultExt = QStringLiteral("csv");
    request.initialDir = ProgramFolder();
    request.fileName = QStringLiteral("tvk.csv");
    request.overwritePrompt = true;
    const QString path = TheDialogs().GetSaveFileName(request);
    // An empty path means no file was chosen; nothing is exported.
    if (path.isEmpty())
        return;
    // Stays as constructed when there is no cursor: no file is written and nothing is reported.
    Status status;
    {
        Hourglass busy;
        const ExportSelection films = Selection();
        if (films.cursor)
            status = WriteExportFile(path, CsvExport(films, m_state.m_abExport, CaptionsOf(captions)),
                                     true);
        Finish();
    }
    if (!status)
        ReportFailure(m_state, status);
}
