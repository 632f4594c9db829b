#pragma once

#include "exchange/ExchangeImport.h"
#include "platform/Status.h"

#include <QString>

// An IMDb list, watchlist or ratings file (CSV; columns found by their names).
Status ReadImdbCsv(const QString &path, IncomingFilms &films);

// A Letterboxd import file (CSV), or the zip of a Letterboxd account's data
// (watched, diary, ratings and reviews merged by name and year).
Status ReadLetterboxd(const QString &path, IncomingFilms &films);
