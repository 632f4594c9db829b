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
} // namespace

void EditorPage::SetPictureViewer(std::unique_ptr<PictureViewer> viewer)
{
    m_viewer = std::move(viewer);
}

QString EditorPage::SheetFile() const
{
    return g_sAviPath.isEmpty() ? TextFileName->text().trimmed() : g_sAviPath;
}

void EditorPage::ComSheet_Click()
{
    if (!m_viewer)
        return;
    const AppState &s = m_state;
    const SheetCaptions captions = PackSheetCaptions(s);
    SheetRequest request;
    request.file = SheetFile();
    // No wider than the screen, so that the viewer shows it whole.
    if (const QScreen *screen = m_form.screen())
        request.width = std::min(kSheetWidth, screen->availableGeometry().width() - 40);
    ContactSheet sheet;
    Status made = Status::Error(QStringLiteral("no film file"));
    if (!request.file.isEmpty())
    {
        Hourglass wait;
        made = MakeContactSheet(request, captions, sheet);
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
    const QRect main = m_form.frameGeometry();
    const QSize viewer = m_viewer->SizeTwips();
    const auto left = Twips::ToTwipsX(main.x()) +
                      std::max(0.0, (Twips::ToTwipsX(main.width()) - viewer.width()) / 2.0);
    const auto top = Twips::ToTwipsY(main.y()) +
                     std::max(0.0, (Twips::ToTwipsY(main.height()) - viewer.height()) / 2.0);
    m_viewer->ShowAt(int32_t(std::lround(left)), int32_t(std::lround(top)));
}
