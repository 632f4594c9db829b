#pragma once

#include "app/FilmExporter.h"

class FrmMain;
struct AppState;
struct ExportCaptions;
struct ExportSelection;

// The selected films of the catalogue list as HTML pages opened in the
// browser, as text on the clipboard, or as a spreadsheet file. The Films page
// owns it and calls it from its context menu.
class FilmExport : public FilmExporter
{
public:
    explicit FilmExport(FrmMain &form);

    void SetHooks(Hooks hooks) override;
    void mnuCopyLV_Click() override;
    void mnuHTML_Click(const Captions &captions) override;
    void mnuCSV_Click(const Captions &captions) override;
    // The HTML export itself: pages, pictures, then the first page opened.
    void CommHTMLHid_Click(const Captions &captions);

private:
    ExportSelection Selection() const;
    ExportCaptions CaptionsOf(const Captions &captions) const;
    void Finish();

    FrmMain &m_form;
    AppState &m_state;
    Hooks m_hooks;
};
