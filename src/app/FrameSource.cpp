#include "app/FrameSource.h"

#include "app/AppState.h"
#include "media/cAVIFrameExtract.h"
#include "widgets/Dialogs.h"
#include "widgets/PictureBox.h"

bool OpenFrameSourceFile(AppState &state, cAVIFrameExtract &frames, const QString &path)
{
    if (path.isEmpty())
    {
        (void)frames.setFilename(QString()); // closes; nothing to report
        return false;
    }
    const Status status = frames.setFilename(path);
    state.g_bFrameSourceFailed = !status.IsOk();
    if (status.message == 9)
        TheDialogs().MsgBox(state.g_asMsg[9] + QStringLiteral(" (") + state.g_sVideo +
                                QLatin1Char(')'),
                            Dialogs::vbOKOnly | Dialogs::vbInformation);
    else if (!status.IsOk())
        ShowUnreadableVideo(state, status.error);
    return status.IsOk();
}

void ShowUnreadableVideo(const AppState &state, const QString &path)
{
    // An empty title is the program's title.
    TheDialogs().MsgBox(state.g_asMsg[10] + QStringLiteral("\r\n") + path,
                        Dialogs::vbOKOnly | Dialogs::vbInformation, QString());
}

void DrawFrame(cAVIFrameExtract &frames, PictureBox &target, int32_t frame, int x, int y, int width,
               int height)
{
    const QImage image = frames.FrameImage(frame);
    if (!image.isNull())
        target.DrawStretched(image, x, y, width, height);
}
