#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// Makes a catalogue of `films` films for benchmarks and tests: every text
// field filled, four stored JPEG pictures of 15-25 KB per film (a handful of
// generated pictures reused across the rows). Replaces `path`.
bool MakeBenchCatalog(const QString &path, int films, QString *error = nullptr);
// The same with the four picture fields left empty when `withPictures` is false.
bool MakeBenchCatalog(const QString &path, int films, bool withPictures, QString *error);

// The generated pictures: JPEG streams between 15 and 25 KB.
QList<QByteArray> BenchPictures(int count);
