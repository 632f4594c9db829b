#pragma once

#include "platform/Status.h"
#include "storage/FilmStore.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Database;

// One film read from another program's file, before it meets the catalogue.
struct IncomingFilm
{
    Film film;     // MovieName and Year decide sameness, with the IMDb id
    QString where; // "entry 12", "line 5": where the file had it
};

// What a reader made of a file.
struct IncomingFilms
{
    QString kind; // "Tellico", "GCstar", "IMDb", "Letterboxd"
    QList<IncomingFilm> films;
    QStringList unknownFields; // fields of the file the catalogue has no column for
    QStringList notes;         // what the reader left out, one English line each
};

struct ExchangeImportOptions
{
    // Films already in the catalogue get the values they have empty.
    bool fillEmpty = false;
};

struct ExchangeSummary
{
    int added = 0;
    int existing = 0;          // films skipped as already in the catalogue
    int fillable = 0;          // of those, the ones the file could complete
    int filled = 0;            // of those, the ones completed (with fillEmpty)
    int cut = 0;               // values cut to their column's width
    int notStored = 0;         // films the catalogue refused
    QList<int64_t> filledKeys; // the films completed
    QStringList lines;         // one English line per film skipped, filled, cut or refused
    bool cancelled = false;
};

// The columns a film of `incoming` brings that `existing` has empty.
FilmColumnSet FillableColumns(const Film &existing, const Film &incoming);

// Adds the films of `incoming` in one transaction. A film with the title and
// year of one in the catalogue (or of one added before it), or with the same
// IMDb id on its annotation's last line, is not added: it is counted and
// listed as "skipped: exists", and with `fillEmpty` its empty fields are
// filled. Texts are cut to their columns' widths and each cut is listed.
// `progress(done, total)` returning false cancels. Cancelled or failed, the
// catalogue is as it was.
Status ImportFilms(Database &database, const IncomingFilms &incoming,
                   const ExchangeImportOptions &options, ExchangeSummary &summary,
                   const std::function<bool(int, int)> &progress = {});

// The same matching without a write: how many films exist and could be filled.
Status PreviewImport(Database &database, const IncomingFilms &incoming, ExchangeSummary &summary);
