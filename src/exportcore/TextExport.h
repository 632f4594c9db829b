#pragma once

#include "exportcore/ExportFields.h"

#include <QString>

// The text export: one line per film, the ticked text fields in field order
// with " | " between the values that are not empty, CR LF after every film
// (also after an empty line). Values go in as they are, line breaks included.
QString TextExportLine(const FilmTexts &film, const ExportBoxes &boxes);
QString TextExport(const ExportSelection &films, const ExportBoxes &boxes);
