#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

// Small films with several audio languages, subtitles and HDR markings, made
// by ffmpeg (x264, x265, LAME) at test time.
namespace StreamFilms
{
// The names MakeAll writes.
QStringList Names();
// Writes every film into `folder`; "" on success, else what failed.
QString MakeAll(const QString &folder);
// ffprobe's -show_streams -show_format reading of `path` as JSON.
QJsonObject Probe(const QString &path);
// Copies the MP4 `source` to `target` with a Dolby Vision configuration box
// (profile 8, level 4) added to its first HEVC sample entry; the media data
// must come before the movie box, as ffmpeg writes it. False on failure.
bool AddDolbyVisionBox(const QString &source, const QString &target);
} // namespace StreamFilms
