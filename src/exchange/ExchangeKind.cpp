/*
 * Tells from a file's first 4096 bytes which reader it needs, and hands a file to that reader. The
 * guess tries zip, then XML, then the column names of a CSV header, and reports no error: a file
 * that cannot be opened comes out as Csv, and zip or XML it cannot place goes to the Tellico
 * reader. ReadExchangeFile returns an error for Csv, so callers must send that kind elsewhere.
 */
#include "exchange/ExchangeKind.h"

#include "exchange/GcstarFormat.h"
#include "exchange/ListFormats.h"
#include "exchange/TellicoFormat.h"
#include "exchange/ZipArchive.h"

#include <QFile>

ExchangeKind GuessExchangeKind(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ExchangeKind::Csv;
    const QByteArray head = file.read(4096);
    file.close();
    if (LooksLikeZip(head))
    {
        ZipReader zip;
        if (!zip.Open(path))
            return ExchangeKind::Tellico; // its reader says what is wrong with the zip
        for (const char *table : {"watched.csv", "diary.csv", "ratings.csv", "reviews.csv"})
            if (zip.Contains(QString::fromLatin1(table)))
                return ExchangeKind::Letterboxd;
        return ExchangeKind::Tellico;
    }
    if (head.startsWith("<?xml") || head.trimmed().startsWith('<'))
    {
        if (head.contains("<tellico"))
            return ExchangeKind::Tellico;
        if (head.contains("GCfilms") || head.contains("<collection"))
            return ExchangeKind::Gcstar;
        return ExchangeKind::Tellico;
    }
    QByteArray header = head.left(head.indexOf('\n'));
    // Left in place, the UTF-8 byte order mark would stick to the first name and "Const" would not
    // be found.
    if (header.startsWith("\xEF\xBB\xBF"))
        header = header.mid(3);
    const QList<QByteArray> names = header.trimmed().split(',');
    // Quotes, outer blanks and case are ignored, so a quoted "const" matches Const.
    const auto has = [&](const char *name) {
        for (const QByteArray &n : names)
            if (n.trimmed().replace('"', "").compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    if (has("Const") && has("Title"))
        return ExchangeKind::Imdb;
    // Tested after IMDb, so a header that has Const and Title does not get here.
    if (has("LetterboxdURI") || has("Letterboxd URI") || (has("imdbID") && has("Title")) ||
        (has("Name") && has("Year") && has("Date")))
        return ExchangeKind::Letterboxd;
    return ExchangeKind::Csv;
}

Status ReadExchangeFile(ExchangeKind kind, const QString &path, IncomingFilms &films)
{
    switch (kind)
    {
    case ExchangeKind::Tellico:
        return ReadTellico(path, films);
    case ExchangeKind::Gcstar:
        return ReadGcstar(path, films);
    case ExchangeKind::Imdb:
        return ReadImdbCsv(path, films);
    case ExchangeKind::Letterboxd:
        return ReadLetterboxd(path, films);
    case ExchangeKind::Csv:
        break;
    }
    return Status::Error(QStringLiteral("a CSV file is read by the CSV import"));
}
