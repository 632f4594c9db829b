#include "platform/FFmpegHandles.h"

const FFmpegApi &Ff()
{
    return *FFmpeg();
}

QString AvErrorText(int rc)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    const FFmpegApi *api = FFmpeg();
    if (!api || api->av_strerror(rc, text, sizeof text) < 0)
        return QStringLiteral("error %1").arg(rc);
    return QString::fromUtf8(text);
}

QString AvErrorText(int rc, const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), AvErrorText(rc));
}
