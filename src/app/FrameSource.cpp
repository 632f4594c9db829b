/*
 * Reports failures to open a video as information boxes and paints single frames into picture
 * boxes. Both reporting functions go through ReportFailure() with the same box style, and a frame
 * that cannot be had is simply not painted.
 */
#include "app/FrameSource.h"

#include "app/AppState.h"
#include "app/FailureReport.h"
#include "media/cAVIFrameExtract.h"
#include "platform/MessageIds.h"
#include "widgets/Dialogs.h"
#include "widgets/PictureBox.h"

namespace
{
constexpr int kInformation = Dialogs::vbOKOnly | Dialogs::vbInformation;
}

void ReportFrameSourceFailure(const AppState &state, const Status &status)
{
    // A missing decoder is told with the codec the file names.
    if (status.message == kMsgNoCodec)
        ReportFailure(state, Status::Message(kMsgNoCodec, state.g_sVideo), kInformation);
    else if (!status.IsOk())
        ReportFailure(state, status, kInformation);
}

void ShowUnreadableVideo(const AppState &state, const QString &path)
{
    ReportFailure(state, Status::Message(kMsgVideoNotOpened, path), kInformation);
}

void DrawFrame(cAVIFrameExtract &frames, PictureBox &target, int32_t frame, int x, int y, int width,
               int height)
{
    const QImage image = frames.FrameImage(frame);
    // A null image draws nothing, so the box keeps its earlier drawing.
    if (!image.isNull())
        target.DrawStretched(image, x, y, width, height);
}
