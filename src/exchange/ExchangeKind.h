#pragma once

#include "exchange/ExchangeImport.h"

#include <QString>

enum class ExchangeKind
{
    Csv, // the catalogue's own spreadsheet, or any other
    Tellico,
    Gcstar,
    Imdb,
    Letterboxd,
};

// The kind of a file by what it holds, not by its name: a zip with
// tellico.xml or with Letterboxd's tables, XML whose root is Tellico's or
// GCstar's, a CSV header with IMDb's or Letterboxd's columns; anything else
// is taken for the catalogue's own CSV.
ExchangeKind GuessExchangeKind(const QString &path);

// Reads a file of one of the four kinds (not Csv).
Status ReadExchangeFile(ExchangeKind kind, const QString &path, IncomingFilms &films);
