#pragma once

#include <QString>
#include <functional>

// The export commands of the film list's context menu as the Films page
// drives them; they live with the export and are handed to the page when the
// program is wired, so the page needs no header of them.
class FilmExporter
{
public:
    // What only the page can do for an export.
    struct Hooks
    {
        // Pauses the screenshot cycle.
        std::function<void()> Timer2Stop;
        // After a single film: select row g_lListIndex again, make its record
        // current, focus the list and scroll the row into view.
        std::function<void()> RestoreCurrentFilm;
    };
    // The captions of the page's hidden labels, which the language pack sets.
    struct Captions
    {
        QString LblScrShot;
        QString LblCover;
        QString LblOverView;
    };

    virtual ~FilmExporter() = default;

    virtual void SetHooks(Hooks hooks) = 0;
    // "Экспорт текста в буфер обмена" (mnuCopyLV).
    virtual void mnuCopyLV_Click() = 0;
    // "Экспорт в HTML" (mnuHTML).
    virtual void mnuHTML_Click(const Captions &captions) = 0;
    // "Экспорт в CSV" (mnuCSV).
    virtual void mnuCSV_Click(const Captions &captions) = 0;
};
