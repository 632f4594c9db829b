// The typed fields of a media centre's NFO file beside a film taken in.
#include "editor/EditorPage.h"

#include "app/AppState.h"
#include "app/CollectorTexts.h"
#include "app/ModMSGBox.h"
#include "app/PackText.h"
#include "editor/BackColour.h"
#include "intake/NfoFiles.h"
#include "storage/FilmStore.h"
#include "widgets/Dialogs.h"
#include "widgets/PictureBox.h"

void EditorPage::TakeNfo(const QString &video)
{
    Film film;
    QString nfo;
    if (const Status taken = Nfo::TakeInto(film, video, nfo); !taken)
    {
        // A damaged or hostile file is named and left out; the film is taken in without it.
        CenteredMsgBox(PackText(m_state, "Nfo.Ignored", QStringLiteral("Файл NFO не принят: %1"))
                           .arg(taken.error),
                       Dialogs::vbOKOnly | Dialogs::vbExclamation);
        return;
    }
    if (nfo.isEmpty())
        return;
    // The fields are filled as the collector fills them: the user sees them
    // before saving.
    PasteFromCollector({film.MovieName, film.Janr, film.Country, film.Year, film.Regisser,
                        film.Role, film.Annotation});
    const QImage cover = QImage::fromData(film.cover, "JPEG");
    if (!cover.isNull())
    {
        m_state.m_bNoCover = false;
        m_c.PicFrontFace->SetPicture(cover.convertToFormat(QImage::Format_RGB888));
        g_bCoverChanged = true;
        ShowFrontFaceCanvas();
        SetSaveColour(kSavePending);
    }
}
