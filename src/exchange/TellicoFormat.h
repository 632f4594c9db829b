#pragma once

#include "exchange/ExchangeImport.h"
#include "platform/Status.h"

#include <QString>

// The fields the catalogue adds to a Tellico video collection for what
// Tellico has no field of its own.
namespace TellicoField
{
inline constexpr const char *kLabel = "label";
inline constexpr const char *kDisc = "disc";
inline constexpr const char *kFileName = "file-name";
inline constexpr const char *kFileSize = "file-size";
inline constexpr const char *kFrameSize = "frame-size";
inline constexpr const char *kFrameRate = "frame-rate";
inline constexpr const char *kVideoCodec = "video-codec";
inline constexpr const char *kAudio = "audio-codec";
inline constexpr const char *kSeconds = "length-seconds";
inline constexpr const char *kRating10 = "rating-10"; // Tellico's own rating has five steps
inline constexpr const char *kShot = "screenshot";    // + 1, 2, 3
} // namespace TellicoField

// A Tellico file: the zip (`tellico.xml` and `images/`) or the plain XML with
// its images inside, told apart by the first bytes as Tellico does. The
// entries of a video collection become films; the borrower of an entry's
// loan its borrower.
Status ReadTellico(const QString &path, IncomingFilms &films);
