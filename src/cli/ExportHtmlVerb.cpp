/*
 * Fills an HTML export request from the settings and runs it, and creates the Qt application that
 * fits the export.
 */
#include "cli/ExportHtmlVerb.h"

#include "cli/SheetVerb.h"
#include "exportcore/HtmlExport.h"
#include "settings/LangPack.h"

#include <QFileInfo>
#include <QGuiApplication>

namespace
{
void SetSheetMaker(HtmlExportRequest &html, const SettingsState &state)
{
    const SheetCaptions labels = SheetVerbCaptions();
    const int quality = state.g_lJpegQuality;
    // The captions and quality are captured by value, so the stored function does not depend on
    // this call's locals or on state when WriteHtmlExport uses it.
    html.makeSheet = [labels, quality](const QString &film, QByteArray &jpeg) {
        return MakeSheetJpeg(film, labels, quality, jpeg);
    };
    // The built-in caption stays unless the language file exists, loads and has a non-empty
    // ChSheet.Caption.
    html.sheetCaption = QStringLiteral("Лист кадров");
    LangPack pack;
    if (!state.g_sLangFile.isEmpty() && LangFileExists(state.g_sLangFile) &&
        pack.Load(state.g_sLangFile) && !pack.Read(QStringLiteral("ChSheet.Caption")).isEmpty())
        html.sheetCaption = pack.Read(QStringLiteral("ChSheet.Caption"));
}
} // namespace

Status ExportHtmlPages(const QString &folder, const ExportSelection &films, int32_t recordCount,
                       const SettingsState &state, const ExportCaptions &captions)
{
    HtmlExportRequest html;
    html.folder = QFileInfo(folder).absoluteFilePath();
    html.films = films;
    html.boxes = state.m_abExport;
    html.captions = captions;
    html.recordCount = recordCount;
    // Without this setting makeSheet stays unset and no language file is loaded for the sheet
    // caption.
    if (state.m_bExportSheet)
        SetSheetMaker(html, state);
    html.jpegQuality = state.g_lJpegQuality;
    return WriteHtmlExport(html).status;
}

std::unique_ptr<QCoreApplication> StartExportApplication(char **argv, bool html)
{
    // The application keeps a reference to its argument count.
    static int argc = 1;
    if (!html)
        return std::make_unique<QCoreApplication>(argc, argv);
    // Qt picks its platform plug-in while the QGuiApplication is constructed, so the variable must
    // be set before that. It replaces any value already in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    return std::make_unique<QGuiApplication>(argc, argv);
}
