#pragma once

#include "platform/Status.h"

#include <QByteArray>
#include <QList>
#include <QString>

// Makes a catalogue of `films` films for benchmarks and tests: every text
// field filled, four stored JPEG pictures of 15-25 KB per film (a handful of
// generated pictures reused across the rows). Replaces `path`.
Status MakeBenchCatalog(const QString &path, int films);
// The same with the four picture fields left empty when `withPictures` is false.
Status MakeBenchCatalog(const QString &path, int films, bool withPictures);

// The generated pictures: JPEG streams between 15 and 25 KB.
QList<QByteArray> BenchPictures(int count);
