#pragma once

#include "exchange/ExchangeImport.h"
#include "platform/Status.h"

#include <QString>

// Attributes the catalogue adds to a GCstar item for what GCfilms has no
// field for; GCstar reads an item's attributes generically and leaves these be.
namespace GcstarField
{
inline constexpr const char *kLabel = "tvkLabel";
inline constexpr const char *kFrameSize = "tvkFrameSize";
inline constexpr const char *kFrameRate = "tvkFrameRate";
inline constexpr const char *kAudio = "tvkAudio";
inline constexpr const char *kFileSize = "tvkFileSize";
inline constexpr const char *kSeconds = "tvkSeconds";
inline constexpr const char *kShot = "tvkScreenshot"; // + 1, 2, 3
} // namespace GcstarField

// A GCstar collection of films (`GCfilms`): fields as attributes or as
// <line><col> rows, pictures as paths relative to the file.
Status ReadGcstar(const QString &path, IncomingFilms &films);
