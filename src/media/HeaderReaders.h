#pragma once

#include "media/AviSource.h"

struct ProbedContainer;

// Readers of the stream headers of Matroska/WebM and MP4/MOV files without a
// video library: the values the technical texts need, as libavformat states
// them, for the common layouts. A file they cannot read completely (an
// unknown codec, values missing, a layout they do not know) gives false, and
// the caller reads it through libavformat instead. Sizes stated in the file
// are never trusted beyond the data there is.

// True when the first bytes are Matroska's or an MP4's.
bool LooksLikeMatroska(AviByteSource &source);
bool LooksLikeMp4(AviByteSource &source);

bool ReadMatroskaHeaders(AviByteSource &source, ProbedContainer &out);
bool ReadMp4Headers(AviByteSource &source, ProbedContainer &out);
