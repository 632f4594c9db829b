#pragma once

#include "platform/Status.h"

#include <QList>
#include <QString>
#include <cstdint>
#include <functional>

class Database;

struct ExchangeExportSummary
{
    int films = 0;
    int pictures = 0;
    bool cancelled = false;
};

// The films with `keys` (every film when empty; a record without a title is
// no film) as a Tellico zip: `tellico.xml` and the pictures under `images/`.
// Written beside the target and renamed over it whole.
Status ExportTellico(Database &database, const QList<int64_t> &keys, const QString &path,
                     ExchangeExportSummary &summary,
                     const std::function<bool(int, int)> &progress = {});

// The same films as a GCstar collection: the .gcs file and its pictures in
// the hidden folder ".<name>_pictures" beside it.
Status ExportGcstar(Database &database, const QList<int64_t> &keys, const QString &path,
                    ExchangeExportSummary &summary,
                    const std::function<bool(int, int)> &progress = {});

// The keys of every film of the catalogue, in key order.
Status AllFilmKeys(Database &database, QList<int64_t> &keys);

// Width and height of a JPEG from its frame header; false when none is found.
bool JpegSize(const QByteArray &jpeg, int &width, int &height);
