/*
 * Hands out the loaded FFmpeg table and turns return codes into text, with the bare number when
 * the libraries or a description are missing.
 */
#include "platform/FFmpegHandles.h"

const FFmpegApi &Ff()
{
    return *FFmpegCodecs();
}

QString AvErrorText(int rc)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    const FFmpegApi *api = FFmpegCodecs();
    if (!api || api->av_strerror(rc, text, sizeof text) < 0)
        return QStringLiteral("error %1").arg(rc);
    return QString::fromUtf8(text);
}

QString AvErrorText(int rc, const char *what)
{
    return QStringLiteral("%1: %2").arg(QLatin1String(what), AvErrorText(rc));
}
