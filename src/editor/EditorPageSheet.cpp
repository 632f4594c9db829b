// "Лист кадров": the contact sheet of the film in the editor, shown in the
// picture viewer, whose menu saves or copies it.
#include "editor/EditorPage.h"

#include "app/AppState.h"
#include "app/FrmMain.h"
#include "app/Hourglass.h"
#include "app/PackText.h"
#include "app/PictureViewer.h"
#include "media/ContactSheet.h"
#include "widgets/Dialogs.h"
#include "widgets/Twips.h"

#include <QLineEdit>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace
{
constexpr int kSheetWidth = 1600;
constexpr int kSmallestSheet = 64;
} // namespace

void EditorPage::SetPictureViewer(std::unique_ptr<PictureViewer> viewer)
{
    m_viewer = std::move(viewer);
}

QString EditorPage::SheetFile() const
{
    return g_sAviPath.isEmpty() ? m_c.TextFileName->text().trimmed() : g_sAviPath;
}

void EditorPage::ComSheet_Click()
{
    if (!m_viewer)
        return;
    const AppState &s = m_state;
    const SheetCaptions captions = PackSheetCaptions(s);
    SheetRequest request;
    request.file = SheetFile();
    // No wider and no taller than the screen, so that the viewer shows it whole.
    const QScreen *screen = m_form.screen();
    const QRect room = screen ? screen->availableGeometry().adjusted(20, 20, -20, -20) : QRect();
    if (room.isValid())
        request.width = std::min(kSheetWidth, room.width());
    ContactSheet sheet;
    Status made = Status::Error(QStringLiteral("no film file"));
    if (!request.file.isEmpty())
    {
        Hourglass wait;
        made = MakeContactSheet(request, captions, sheet);
        if (made && room.isValid() && sheet.image.height() > room.height())
        {
            // The tiles keep the film's aspect: a narrower sheet is a lower one.
            request.width =
                std::max(kSmallestSheet, int(std::floor(double(request.width) * room.height() /
                                                        double(sheet.image.height()))));
            made = MakeContactSheet(request, captions, sheet);
        }
    }
    if (!made)
    {
        const QString text =
            PackText(s, "Sheet.Failed", QStringLiteral("Лист кадров не построен: %1"));
        TheDialogs().MsgBox(QString(text).replace(QStringLiteral("%1"), made.error),
                            Dialogs::vbOKOnly | Dialogs::vbInformation);
        return;
    }
    m_viewer->SetPicture(sheet.image);
    // Centred on the main window, and kept on the screen.
    const QRect main = m_form.frameGeometry();
    const QSize viewer = m_viewer->SizeTwips();
    QRect place(0, 0, Twips::ToPixelsX(viewer.width()), Twips::ToPixelsY(viewer.height()));
    place.moveCenter(main.center());
    if (room.isValid())
    {
        place.moveLeft(std::max(room.left(), std::min(place.left(), room.right() - place.width())));
        place.moveTop(std::max(room.top(), std::min(place.top(), room.bottom() - place.height())));
    }
    m_viewer->ShowAt(Twips::ToTwipsX(place.x()), Twips::ToTwipsY(place.y()));
}
