#include "platform/FFmpegHandles.h"

const FFmpegApi &Ff()
{
    const FFmpegApi *api = FFmpeg();
    if (!api)
        throw AvError(AVERROR(ENOSYS), QStringLiteral("the FFmpeg libraries cannot be loaded"));
    return *api;
}

QString AvErrorText(int rc)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    const FFmpegApi *api = FFmpeg();
    if (!api || api->av_strerror(rc, text, sizeof text) < 0)
        return QStringLiteral("error %1").arg(rc);
    return QString::fromUtf8(text);
}

int CheckAv(int rc, const char *what)
{
    if (rc < 0)
        throw AvError(rc, QStringLiteral("%1: %2").arg(QLatin1String(what), AvErrorText(rc)));
    return rc;
}
