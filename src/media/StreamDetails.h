#pragma once

#include <QString>
#include <QtGlobal>

// Codec names as media centres (Kodi and the programs that read its files)
// list them in a film's stream details.

// FFmpeg's short name of the codec an AVI audio format tag stands for
// ("mp3" for 0x55); "" for a tag it does not know.
QString AviAudioCodec(quint16 tag);

// The video codec of a film by FFmpeg's name ("" for an AVI, whose header
// gives a FourCC only) and its FourCC: MPEG-4 Visual goes by its encoder
// ("xvid", "divx") as those programs show it, every other codec by FFmpeg's
// name ("h264", "hevc").
QString MediaCentreVideoCodec(const QString &codec, const QString &fourcc);
// The audio codec: FFmpeg's name, DTS as "dca", every PCM form as "pcm".
QString MediaCentreAudioCodec(const QString &codec);
