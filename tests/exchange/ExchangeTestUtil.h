/*
 * Gives the exchange tests their files: plain ones, catalogues made from the template, and zips
 * built by a separate Python process. MakeZip writes its entries to a JSON file with WriteTestFile
 * and hands that to RunPython. Problems are reported by non-fatal checks, so a test runs on after
 * one, possibly with an incomplete file or an empty list.
 */
#pragma once

#include "StatusValues.h"
#include "TestSupport.h"
#include "exchange/ExchangeImport.h"
#include "storage/Database.h"
#include "storage/FilmStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

inline QString WriteTestFile(const QString &name, const QByteArray &bytes)
{
    const QString path = TestPath(name);
    // A name may contain folders, such as "gc/films.gcs", and opening a file for writing does not
    // create them.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    EXPECT_EQ(file.write(bytes), bytes.size());
    return path;
}

// A file that cannot be opened gives the same empty result as an empty file.
inline QByteArray ReadTestFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A fresh catalogue from the template (its blank record first).
inline QString NewCatalog(const QString &name)
{
    const QString path = TestPath(name);
    // A catalogue left by an earlier run under this name must not leak its films into the new one.
    QFile::remove(path);
    EXPECT_TRUE(WriteTemplate(kCatalogTemplate, path));
    return path;
}

// The films of the catalogue with a title, in key order.
inline QList<Film> StoredFilms(const QString &catalog)
{
    QList<Film> films;
    auto db = OpenedDatabase(catalog, true);
    EXPECT_TRUE(db);
    if (!db)
        return films;
    EXPECT_TRUE(WalkFilms(*db, AllFilmColumns(), [&](const Film &film) {
        // Skips the template's blank record, so a fresh catalogue yields an empty list.
        if (!film.MovieName.isEmpty())
            films.append(film);
    }));
    return films;
}

// Returns the first film whose title is exactly equal. Without one it records a failure and
// returns a default Film, so the caller's later checks still run.
inline Film StoredFilm(const QString &catalog, const QString &title)
{
    for (const Film &film : StoredFilms(catalog))
        if (film.MovieName == title)
            return film;
    ADD_FAILURE() << "no film " << title.toStdString();
    return {};
}

// Runs a Python script (the tests' own, independent of the program's code).
inline QByteArray RunPython(const QStringList &args, int *status = nullptr,
                            QByteArray *err = nullptr)
{
    QProcess python;
    python.start(QStringLiteral("python3"), args);
    EXPECT_TRUE(python.waitForFinished(120000));
    if (status)
        *status = python.exitCode();
    // Passing `err` turns off the check of the exit code, leaving it to the caller; passing only
    // `status` does not.
    const QByteArray e = python.readAllStandardError();
    if (err)
        *err = e;
    else
        EXPECT_EQ(python.exitCode(), 0) << e.toStdString();
    return python.readAllStandardOutput();
}

// A zip made by Python's zipfile: entries given as name -> bytes (base64 in JSON).
inline QString MakeZip(const QString &name, const QList<std::pair<QString, QByteArray>> &entries,
                       bool deflate = true)
{
    const QString path = TestPath(name);
    QJsonObject listing;
    QJsonArray list;
    // A list of pairs keeps the order of the entries, which a JSON object would not.
    for (const auto &[entry, bytes] : entries)
        list.append(QJsonArray{entry, QString::fromLatin1(bytes.toBase64())});
    listing.insert(QStringLiteral("entries"), list);
    const QString listingPath =
        WriteTestFile(name + QStringLiteral(".json"), QJsonDocument(listing).toJson());
    // After "-c" the script's own arguments start at sys.argv[1], here the listing, then the zip
    // to write.
    RunPython({QStringLiteral("-c"),
               QStringLiteral("import json,sys,zipfile,base64\n"
                              "listing=json.load(open(sys.argv[1]))\n"
                              "with zipfile.ZipFile(sys.argv[2],'w',zipfile.%1) as z:\n"
                              "  for n,b in listing['entries']: z.writestr(n, base64.b64decode(b))\n")
                   .arg(deflate ? QStringLiteral("ZIP_DEFLATED") : QStringLiteral("ZIP_STORED")),
               listingPath, path});
    return path;
}
